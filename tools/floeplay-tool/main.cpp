// floeplay-tool: inspects and edits the options file, the installation folder, X files, models, WAV and MIDI
// files, checks an installation folder and renders meshes and models to PNG.
#include <cstdio>
#include <exception>

#include "Commands.h"

namespace floeplay::tool {
// Registration of each command group (one source each).
void registerOptionsCommands(CLI::App& app);
void registerXfileCommands(CLI::App& app);
void registerModelCommands(CLI::App& app);
void registerAudioCommands(CLI::App& app);
void registerMediaCheckCommands(CLI::App& app);
}  // namespace floeplay::tool

int main(int argc, char** argv) {
  using namespace floeplay::tool;
  CLI::App app{"Inspect and edit Floeplay's files"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "floeplay-tool " FLOEPLAY_VERSION, "show the version and end");
  registerOptionsCommands(app);
  registerXfileCommands(app);
  registerModelCommands(app);
  registerAudioCommands(app);
  registerMediaCheckCommands(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  } catch (const ToolError& e) {
    std::fprintf(stderr, "%s\n", e.message.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
