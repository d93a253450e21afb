// The playlist file "midi/musiclist.txt": white-space separated pairs of a track file name (one word) and its cue
// time (a decimal number, in the music player's position units). The pairs' order gives the playlist indexes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace floeplay {

constexpr size_t kMaxPlaylistBytes = 1u << 20;  // a larger file is read only this far

struct Playlist {
  std::vector<std::string> names;
  std::vector<float> cueTimes;
};

// Reads pairs until the text ends; a name without a number after it ends the list and adds nothing.
Playlist parsePlaylist(std::string_view text);

// Reads the playlist file (its first kMaxPlaylistBytes) into out. False when there is no file to read: missing,
// unreadable, or not a regular file (a folder, a named pipe); out is then left as it was.
bool readPlaylistFile(const std::string& path, Playlist& out);

// True when a track name can be used inside the music folder: no path separator, and neither "." nor "..".
bool isPlainTrackName(std::string_view name);

}  // namespace floeplay
