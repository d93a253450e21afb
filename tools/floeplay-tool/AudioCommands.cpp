// floeplay-tool wav info FILE, midi info FILE: what our readers make of a WAV or MIDI file, as JSON.
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Commands.h"
#include "audio/WavReader.h"
#include "platform/audio/SmfReader.h"
#include "platform/file/OutsideFile.h"

namespace floeplay::tool {

namespace {

// 67,108,864 bytes; readWholeFile gets this as its limit, and a status other than Ok ends the
// command before any parsing.
constexpr size_t kMaxMidiToolBytes = 64u << 20;

void wavInfo(const std::string& path) {
  WavFile wav;
  std::string error;
  if (!readWavFile(path, wav, &error)) throw ToolError{path + ": " + error};
  // nlohmann::json sorts its keys, so the line prints bits, channels, dataBytes, format, rate, not
  // the order written here.
  const nlohmann::json out = {{"format", wav.format.formatTag},
                              {"channels", wav.format.channels},
                              {"rate", wav.format.samplesPerSec},
                              {"bits", wav.format.bitsPerSample},
                              {"dataBytes", wav.dataBytes}};
  std::printf("%s\n", out.dump().c_str());
}

void midiInfo(const std::string& path) {
  std::vector<uint8_t> bytes;
  // The MIDI reader works on memory, so the file is loaded first. That gives two separate
  // failures, one for the file (described by its status) and one for its contents (described by
  // readSmf), both prefixed with the path.
  const file::ReadStatus status = file::readWholeFile(path, kMaxMidiToolBytes, bytes);
  if (status != file::ReadStatus::Ok) throw ToolError{path + ": " + file::describe(status)};
  audio::SmfInfo info;
  std::string error;
  if (!audio::readSmf(bytes.data(), bytes.size(), info, &error)) throw ToolError{path + ": " + error};
  // Length is derived from the last tick and the division together, since a tick count alone says
  // nothing about duration.
  const nlohmann::json out = {{"division", info.division},
                              {"tracks", info.tracks},
                              {"ticks", info.lastTick},
                              {"length", audio::musicTimeUnits(info.lastTick, info.division)}};
  std::printf("%s\n", out.dump().c_str());
}

}  // namespace

void registerAudioCommands(CLI::App& app) {
  // Both info commands store their FILE in this one string. Parsing happens after this function
  // has returned, so the callbacks share ownership to keep the string alive.
  auto path = std::make_shared<std::string>();

  CLI::App* wav = app.add_subcommand("wav", "WAV sound effects")->require_subcommand(1);
  CLI::App* wi = wav->add_subcommand("info", "Print the format and data size the reader sees");
  wi->add_option("FILE", *path, "WAV file")->required();
  wi->callback([path] { wavInfo(*path); });

  CLI::App* midi = app.add_subcommand("midi", "MIDI music tracks")->require_subcommand(1);
  CLI::App* mi = midi->add_subcommand("info", "Print division, track count, last tick and length");
  mi->add_option("FILE", *path, "MIDI file")->required();
  mi->callback([path] { midiInfo(*path); });
}

}  // namespace floeplay::tool
