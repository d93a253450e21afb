// The thirteen tracks of the playlist, in playlist order, each a traditional tune written out as data.
#pragma once

#include <string>
#include <vector>

#include "audio/Arranger.h"

namespace floeplay::mediagen {

struct PlaylistTrack {
  TuneSpec tune;
  std::string source;  // where the melody comes from (all in the public domain)
  std::string action;  // what the bear does to it
};

std::vector<PlaylistTrack> playlistTracks();

}  // namespace floeplay::mediagen
