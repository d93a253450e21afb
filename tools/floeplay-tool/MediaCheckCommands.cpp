// floeplay-tool media check [FOLDER]: every file the program will open from an installation folder, loaded with
// the program's own readers. One line for each file that is missing or fails; exit 1 when any does.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Commands.h"
#include "app/ScreensaverApp.h"
#include "audio/Playlist.h"
#include "audio/WavReader.h"
#include "objects/ModelError.h"
#include "objects/ModelStore.h"
#include "platform/audio/SmfReader.h"
#include "platform/file/OutsideFile.h"
#include "platform/image/Image.h"
#include "platform/xfile/XMesh.h"
#include "render/BitmapFont.h"
#include "scene/Scene.h"
#include "scene/SceneLights.h"

namespace floeplay::tool {

namespace fs = std::filesystem;

namespace {

// The images the program names itself, all in "textures".
std::vector<std::string> textureNames() {
  // The loop bounds are inclusive: 21 exp, 7 bengal, 3 tree_snow and 20 water1 names, plus the 8
  // single ones, make 59. A changed bound must match the highest numbered file, because each name
  // listed here is reported when it is absent.
  std::vector<std::string> names;
  for (int i = 0; i <= 20; ++i) names.push_back("exp_" + std::to_string(i) + ".tga");
  for (int i = 0; i <= 6; ++i) names.push_back("bengal_" + std::to_string(i) + ".tga");
  for (int i = 0; i <= 2; ++i) names.push_back("tree_snow_" + std::to_string(i) + ".tga");
  for (int i = 0; i <= 19; ++i) names.push_back("water1_" + std::to_string(i) + ".tga");
  for (const char* n :
       {"star.tga", "feather.tga", "shade.tga", "snow.tga", "clouds.tga", "font.tga", "intro.jpg", "load_line.jpg"})
    names.emplace_back(n);
  return names;
}

const char* const kModels[] = {"bear.mdl", "gull1.mdl", "albatros.mdl"};

// Runs the checks for one folder. Methods take names relative to root or to a fixed subfolder of
// it, report through fail() and return, so one bad file does not stop the rest. The callback
// passes an absolute root, which model() relies on when it changes the current folder.
struct Checker {
  fs::path root;
  int failures = 0;

  // The lines go to standard output as they are found; the count decides at the end whether the
  // command fails.
  void fail(const std::string& file, const std::string& why) {
    std::printf("%s: %s\n", file.c_str(), why.c_str());
    ++failures;
  }
  // Reports the missing file itself, so a caller only has to return on false and must not call
  // fail() again.
  bool exists(const std::string& rel) {
    if (fs::exists(root / rel)) return true;
    fail(rel, "missing");
    return false;
  }
  // A failed read is recorded here and the string is still returned, so callers carry on without
  // testing for an error.
  std::string read(const std::string& rel) {
    std::string text;
    constexpr size_t kMaxCheckedBytes = size_t{16} << 20;  // the largest file the program reads whole: a track
    if (const file::ReadStatus status = file::readWholeFile((root / rel).string(), kMaxCheckedBytes, text);
        status != file::ReadStatus::Ok)
      fail(rel, file::describe(status));
    return text;
  }

  void image(const std::string& rel) {
    if (!exists(rel)) return;
    image::Image img;
    std::string error;
    // The fallback text keeps a reason on the line even when the loader refuses a file without
    // giving one.
    if (!image::loadImage((root / rel).string(), &img, &error)) fail(rel, error.empty() ? "unreadable image" : error);
  }

  void mesh(const std::string& name) {
    const std::string rel = "xfiles/" + name;
    if (!exists(rel)) return;
    xfile::XMesh m;
    xfile::XLoadError error;
    if (!xfile::loadXFile((root / rel).string(), &m, &error)) {
      fail(rel, error.message);
      return;
    }
    // Texture names in a mesh are looked up beside it in "xfiles", not in "textures". A material
    // without a texture is normal and is skipped.
    for (const xfile::XMaterial& mat : m.materials)
      if (!mat.texture.empty()) image("xfiles/" + mat.texture);
  }

  void model(const std::string& name) {
    const std::string rel = "model/" + name;
    if (!exists(rel)) return;
    // The store reports a refused file through its hook; catch the line instead of ending the process.
    struct Refused {
      std::string line;
    };
    const ModelErrorHook old = setModelErrorHook([](const std::string& line) { throw Refused{line}; });
    // The current folder and the error hook belong to the whole process. Both are saved here and
    // put back after the try block, so the checks that follow see them unchanged.
    const fs::path here = fs::current_path();
    try {
      // attachModel gets the bare file name, so the current folder is what ties the lookup to the
      // installation being checked.
      fs::current_path(root);
      modelStore().release();
      modelStore().create();
      modelStore().attachModel(name);
    } catch (const Refused& r) {
      // The hook's exception has left attachModel at the point of refusal; the store is released
      // below on this path as well as after a good load.
      fail(rel, r.line);
    }
    fs::current_path(here);
    modelStore().release();
    setModelErrorHook(old);
  }

  void sound(const std::string& name) {
    const std::string rel = "sound/" + name;
    if (!exists(rel)) return;
    WavFile wav;
    std::string error;
    if (!readWavFile((root / rel).string(), wav, &error)) fail(rel, error.empty() ? "unreadable WAV" : error);
  }

  void music() {
    const std::string list = "midi/musiclist.txt";
    if (!exists(list)) return;
    const Playlist p = parsePlaylist(read(list));
    // An empty list is reported, but blank entries inside a list are passed over without a
    // failure.
    if (p.names.empty()) fail(list, "names no tracks");
    for (const std::string& n : p.names) {
      if (n.empty()) continue;
      const std::string rel = "midi/" + n;
      // The name is tested before it is used to look on disk, so an entry that is not a plain file
      // name is reported without being opened.
      if (!isPlainTrackName(n)) {
        fail(rel, "not a plain file name");
        continue;
      }
      if (!exists(rel)) continue;
      const std::string bytes = read(rel);
      audio::SmfInfo info;
      std::string error;
      // readSmf takes bytes while read() returns a string, hence the cast; the string must outlive
      // the call.
      if (!audio::readSmf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), info, &error))
        fail(rel, error.empty() ? "unreadable MIDI" : error);
    }
  }

  void fontWidths() {
    if (!exists("font_size.dat")) return;
    BitmapFont font;
    font.parseWidths(read("font_size.dat"));
    // Cells 0 to 102 need a width above zero, except cell 95, which may have none. The loop stops
    // at the first bad cell, so a damaged table gives one line and not a hundred.
    for (int k = 0; k <= 102; ++k)
      if (k != 95 && font.widthOf(k) <= 0) {
        fail("font_size.dat", "no width for cell " + std::to_string(k));
        return;
      }
  }

  void lights() {
    if (!exists("lights1.txt")) return;
    SceneLights l;
    parseLights(read("lights1.txt"), l, nullptr);
    // The check asks only that at least one light came out of the parse; it does not judge the
    // values.
    if (l.lights().empty()) fail("lights1.txt", "holds no light");
  }
};

}  // namespace

void registerMediaCheckCommands(CLI::App& app) {
  CLI::App* media = app.add_subcommand("media", "Installation folders");
  media->require_subcommand(1);
  CLI::App* check = media->add_subcommand("check", "Load every file the program opens; list what fails");
  // Static because the callback captures nothing and runs during parsing, after this function has
  // returned.
  static std::string folder = ".";
  check->add_option("folder", folder, "the installation folder (default: the current folder)");
  check->callback([] {
    // Made absolute before any check runs, because model() moves the current folder and a relative
    // root such as "." would then point elsewhere.
    Checker c{fs::absolute(folder)};
    if (!fs::is_directory(c.root)) throw ToolError{"media check: no folder " + folder};
    for (const std::string& t : textureNames()) c.image("textures/" + t);
    c.image("textures/snow.jpg");
    c.fontWidths();
    c.lights();
    for (const char* m : kFloeGroupFiles) c.mesh(m);
    for (const char* m : {kChampagneFile, kRocketFile}) c.mesh(m);
    for (const char* m : kSpawnedMeshFiles) c.mesh(m);
    for (const char* m : kModels) c.model(m);
    for (const char* s : kEffectFiles) c.sound(s);
    c.music();
    // Thrown only after all the checks have run, so the list above it is complete and the exit
    // code is still 1.
    if (c.failures) throw ToolError{"media check: " + std::to_string(c.failures) + " file(s) missing or failing"};
    std::printf("all files load\n");
  });
}

}  // namespace floeplay::tool
