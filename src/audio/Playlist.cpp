#include "audio/Playlist.h"

#include <cstdlib>

#include "platform/file/OutsideFile.h"

namespace floeplay {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view nextWord(std::string_view text, size_t& at) {
  while (at < text.size() && isSpace(text[at])) ++at;
  const size_t begin = at;
  while (at < text.size() && !isSpace(text[at])) ++at;
  return text.substr(begin, at - begin);
}

}  // namespace

Playlist parsePlaylist(std::string_view text) {
  if (text.size() > kMaxPlaylistBytes) text = text.substr(0, kMaxPlaylistBytes);
  Playlist list;
  size_t at = 0;
  for (;;) {
    const std::string_view name = nextWord(text, at);
    if (name.empty()) break;  // only white space was left
    const std::string number(nextWord(text, at));
    if (number.empty()) break;
    char* end = nullptr;
    const float cue = std::strtof(number.c_str(), &end);
    if (end == number.c_str()) break;  // not a number: the list ends here
    list.names.emplace_back(name);
    list.cueTimes.push_back(cue);
  }
  return list;
}

bool readPlaylistFile(const std::string& path, Playlist& out) {
  std::string text;
  if (file::readFileStart(path, kMaxPlaylistBytes, text) != file::ReadStatus::Ok) return false;
  out = parsePlaylist(text);
  return true;
}

bool isPlainTrackName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A NUL would end the path early and open another name than the one listed.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace floeplay
