/*
 * Runs the music player and its running order against a fake backend, so nothing is heard and each
 * request can be inspected. A test selects a track or advances the running order, the player turns
 * that into open, load, play and volume calls, and the test ends the track by clearing the fake's
 * playing flag. The fixture opens the music before each test body, so one open is already counted.
 * Audio availability, the random source and the fatal error record are global, and SetUp sets them
 * again for each test. The last tests check how playlist text becomes matching lists of names and
 * cue times.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "audio/AudioRandom.h"
#include "audio/MusicPlayer.h"
#include "audio/Playlist.h"
#include "audio/SoundBank.h"
#include "platform/trace/Trace.h"

namespace floeplay {
namespace {

namespace fs = std::filesystem;

// Plays nothing; a track "plays" until the test ends it, and every call is recorded.
class FakeBackend : public MusicBackend {
 public:
  bool open() override {
    ++opens;
    return openOk;
  }
  void close() override {
    ++closes;
    // Closing forgets the track, so a play() after it stays silent until another load succeeds.
    loaded.clear();
    playing = false;
  }
  bool load(const std::string& path) override {
    // The path is recorded before loadOk is looked at, so failed attempts show up too. An empty
    // list therefore proves that the player never asked for a load.
    loads.push_back(path);
    if (!loadOk) return false;
    loaded = path;
    return true;
  }
  void play() override {
    ++plays;
    // A call with nothing loaded still raises the count but starts no track.
    playing = !loaded.empty();
  }
  void stop() override { playing = false; }
  bool isPlaying() override { return playing; }
  float position() override { return pos; }
  float length() override { return len; }
  void setMasterVolume(int v) override { volumes.push_back(v); }

  bool openOk = true;
  bool loadOk = true;
  bool playing = false;
  float pos = 0, len = 0;
  int opens = 0, closes = 0, plays = 0;
  std::string loaded;
  std::vector<std::string> loads;
  std::vector<int> volumes;
};

// The hook is a plain function without an object, so it records into globals. SetUp resets only
// the count, and the texts keep their last values.
int gFatalCalls = 0;
std::string gFatalText, gFatalCaption;
void recordFatal(const char* text, const char* caption) {
  ++gFatalCalls;
  gFatalText = text;
  gFatalCaption = caption;
}

// A generator with the C library's recurrence, seeded per test, so the draws are reproducible.
uint32_t gState = 1;
// Returns a value from lo up to but not including hi, so hi must be greater than lo or the
// remainder divides by zero. From the seed 12345 the state becomes 2644521496 and its masked upper
// bits 7584, so the range 0 to 7 gives 7584 % 7 = 3.
int lcgRange(int lo, int hi) {
  gState = gState * 214013u + 2531011u;
  return lo + int((gState >> 16) & 0x7FFF) % (hi - lo);
}

// Provides thirteen tracks, 0 to 12, whose file names carry their index, so a test can tell from a
// loaded path which track was chosen.
class MusicPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setAudioAvailable(true);
    gFatalCalls = 0;
    gState = 12345;
    setAudioRandom(&lcgRange);
    player_.setFatalErrorHook(&recordFatal);
    player_.setProgramFolder("/install");
    for (int i = 0; i < 13; ++i) {
      player_.names.push_back("track" + std::to_string(i) + ".mid");
      player_.cueTimes.push_back(float(i));
    }
    player_.openMusic();
  }
  // The random source is global, so the test's generator is taken out again.
  void TearDown() override { setAudioRandom(nullptr); }

  // Skips the five letters of "track" and lets atoi stop at the dot, so
  // "/install/midi/track12.mid" gives 12. The path must contain "track".
  int trackOf(const std::string& path) {
    const size_t at = path.find("track");
    return std::atoi(path.c_str() + at + 5);
  }

  // Declared before the player, which holds a pointer to it, so it is built first and destroyed
  // last.
  FakeBackend backend_;
  MusicPlayer player_{&backend_};
};

TEST_F(MusicPlayerTest, RunningOrderPlaysThreeHarpZeroThenThePoolWithoutRepeats) {
  int step = 0;
  const MusicSettings settings{true, 100};
  std::vector<int> order;
  std::vector<RunningOrderStep> kinds;
  for (int tick = 0; tick < 200; ++tick) {
    const RunningOrderStep kind = advanceRunningOrder(player_, step, settings);
    if (kind == RunningOrderStep::None) continue;
    order.push_back(player_.currentTrack);
    kinds.push_back(kind);
    EXPECT_EQ(trackOf(backend_.loads.back()), player_.currentTrack);
    // A track still playing holds the running order.
    EXPECT_EQ(advanceRunningOrder(player_, step, settings), RunningOrderStep::None);
    // Without this the next tick would return None, and fewer than 200 tracks would be started.
    backend_.playing = false;  // the track ends
  }
  ASSERT_EQ(order.size(), 200u);
  EXPECT_EQ(order[0], 3);
  EXPECT_EQ(order[1], 8);
  EXPECT_EQ(order[2], 0);
  EXPECT_EQ(kinds[1], RunningOrderStep::Harp);
  EXPECT_EQ(kinds[0], RunningOrderStep::Track);
  const std::set<int> pool = {7, 10, 2, 5, 4, 11, 12};
  std::set<int> seen;
  // Starts at the first pool pick, whose predecessor is track 0. The 197 picks must stay in the
  // pool, never repeat the track just before and reach all seven.
  for (size_t i = 3; i < order.size(); ++i) {
    EXPECT_TRUE(pool.count(order[i])) << order[i];
    EXPECT_NE(order[i], order[i - 1]) << "at " << i;
    seen.insert(order[i]);
  }
  EXPECT_EQ(seen, pool);
  // The step goes up by one for each track started and does not wrap when the pool is reached.
  EXPECT_EQ(step, 2 + 198);
  EXPECT_EQ(backend_.loads[0], "/install/midi/track3.mid");
}

TEST_F(MusicPlayerTest, RunningOrderVolumes) {
  struct Case {
    MusicSettings settings;
    // The level times 50, less 5000: a level of 50 gives 2500 - 5000 = -2500. Music switched off
    // gives the same result as level 0.
    int expected;  // master volume after each track but the harp
  } cases[] = {{{true, 100}, 0}, {{true, 50}, -2500}, {{true, 0}, -5000}, {{false, 100}, -5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    int step = 0;
    // Six steps cover track 3, the harp, track 0 and three picks from the pool.
    for (int t = 0; t < 6; ++t) {
      backend_.volumes.clear();
      advanceRunningOrder(player_, step, c.settings);
      backend_.playing = false;
      // Starting a track must set the volume exactly once, so the list is cleared before each
      // step.
      ASSERT_EQ(backend_.volumes.size(), 1u);
      // The harp track starts at setVolume(0) whatever the settings.
      EXPECT_EQ(backend_.volumes[0], t == 1 ? -5000 : c.expected);
    }
  }
}

TEST_F(MusicPlayerTest, RunningOrderWaitsWhileNotReadyOrAudioUnavailable) {
  int step = 0;
  // The two conditions are tried one at a time. The step must stay at 0, or the opening track
  // would be passed over once music becomes possible.
  player_.ready = false;
  EXPECT_EQ(advanceRunningOrder(player_, step, {}), RunningOrderStep::None);
  player_.ready = true;
  setAudioAvailable(false);
  EXPECT_EQ(advanceRunningOrder(player_, step, {}), RunningOrderStep::None);
  setAudioAvailable(true);
  EXPECT_EQ(step, 0);
  EXPECT_TRUE(backend_.loads.empty());
}

TEST_F(MusicPlayerTest, SelectGivesEveryTrackAFreshStart) {
  player_.select(5);
  player_.select(6);
  // With two selections made, both fields hold the track that was current before the second.
  EXPECT_EQ(player_.previousTrack, 5);
  EXPECT_EQ(player_.previousTrack2, 5);
  EXPECT_EQ(player_.currentTrack, 6);
  // Each selection closes the backend and opens it again: 1 + 2 = 3 opens and 2 closes.
  EXPECT_EQ(backend_.opens, 3);  // openMusic at set-up and once per track
  EXPECT_EQ(backend_.closes, 2);
  EXPECT_EQ(gFatalCalls, 0);
  // With thirteen names, 13 is the first index past the end. Neither call may change the current
  // track or reach the backend's load.
  player_.select(13);  // no name for it: skipped
  player_.select(-1);
  EXPECT_EQ(player_.currentTrack, 6);
  EXPECT_EQ(backend_.loads.size(), 2u);
}

// The track events the trace hears.
struct TrackTrace : TraceSink {
  void anim(const char*, const char*) override {}
  void sound(const char*) override {}
  void track(int index) override { tracks.push_back(index); }
  void listChange(bool, const char*, const char*) override {}
  std::vector<int> tracks;
};

TEST_F(MusicPlayerTest, AShortPlaylistPlaysNothingForTheEntriesItLacks) {
  // Five entries: the harp (8) and every pick above 4 have no name.
  player_.names.resize(5);
  // Names and cue times belong together by index, so both lists are cut to the same length.
  player_.cueTimes.resize(5);
  TrackTrace trace;
  setTraceSink(&trace);
  int step = 0;
  const MusicSettings settings{true, 100};
  std::vector<std::string> heard;  // what plays at each tick of the running order
  for (int tick = 0; tick < 40; ++tick) {
    if (advanceRunningOrder(player_, step, settings) == RunningOrderStep::None) continue;
    // The step is 2 right after the harp's turn. At 50 of 100 the harp action is past the point
    // where it restarts its track, which must start nothing here, not even the track played
    // before.
    if (step == 2) {
      // The harp action plays the harp track over once the bear lifts the harp.
      int started = 0;
      followHarp(player_, 50, 100, started, 100);
    }
    heard.push_back(backend_.playing ? backend_.loaded : "");
    backend_.playing = false;  // the track ends
  }
  // Cleared before the first ASSERT, which can leave the test early and would otherwise leave the
  // global sink pointing at a destroyed local.
  setTraceSink(nullptr);
  ASSERT_GE(heard.size(), 4u);
  EXPECT_EQ(heard[0], "/install/midi/track3.mid");
  EXPECT_EQ(heard[1], "") << "the harp has no entry, yet something played";
  EXPECT_EQ(heard[2], "/install/midi/track0.mid");
  std::vector<int> loaded;
  for (size_t i = 0; i < heard.size(); ++i) {
    if (heard[i].empty()) continue;
    EXPECT_LE(trackOf(heard[i]), 4) << "tick " << i;
    loaded.push_back(trackOf(heard[i]));
  }
  // One track event per track really loaded, none for a skipped entry.
  EXPECT_EQ(trace.tracks, loaded);
  // Equal counts show that no load was even tried for an entry without a name.
  EXPECT_EQ(backend_.loads.size(), loaded.size());
}

TEST_F(MusicPlayerTest, ATrackThatCannotBeLoadedIsFatal) {
  backend_.loadOk = false;
  player_.select(2);
  // The recording hook returns instead of ending the program, so this also checks that the error
  // is reported only once.
  EXPECT_EQ(gFatalCalls, 1);
  EXPECT_EQ(gFatalText,
            "Media not found: a music track that midi/musiclist.txt names is missing or cannot be read, Floeplay will "
            "now quit");
  EXPECT_EQ(gFatalCaption, "Floeplay music");
}

TEST_F(MusicPlayerTest, NamesReachingOutsideTheMusicFolderAreRefusedLikeMissingTracks) {
  using namespace std::string_literals;
  // The s suffix keeps the full length of the last name. As a plain C string it would end at the
  // zero byte and repeat the ".." case.
  for (const std::string& name :
       {"../secret.mid"s, "sub/track.mid"s, "a\\b.mid"s, ".."s, "."s, "/etc/track.mid"s, "..\0.mid"s}) {
    SCOPED_TRACE(name);
    gFatalCalls = 0;
    player_.names[4] = name;
    player_.select(4);
    EXPECT_EQ(gFatalCalls, 1);
  }
  // The fake records a path even when loading fails, so an empty list shows that the names were
  // refused before the backend was asked.
  EXPECT_TRUE(backend_.loads.empty());
}

// The counterpart of the refusals above: two dots within a longer name do not lead out of the
// folder, so such names must still load.
TEST_F(MusicPlayerTest, DotsInsideANameAreAnOrdinaryTrackName) {
  for (const char* name : {"x..mid", "..mid", "a...b.mid", ".hidden.mid", "end.."}) {
    SCOPED_TRACE(name);
    player_.names[4] = name;
    player_.select(4);
    EXPECT_EQ(gFatalCalls, 0);
    ASSERT_FALSE(backend_.loads.empty());
    EXPECT_EQ(backend_.loads.back(), std::string("/install/midi/") + name);
  }
}

TEST_F(MusicPlayerTest, EndsWithinWhileNothingPlays) {
  backend_.len = 50;
  backend_.pos = 10;
  // The backend reports 50, but without a playing track the length is 0 and the end counts as
  // reached.
  EXPECT_EQ(player_.length(), 0.0f);
  EXPECT_TRUE(player_.endsWithin(0.5f));
  player_.select(3);
  player_.play();
  // At position 10 of 50 there are 40 left, so the end is not within 20 but is within 41.
  EXPECT_FALSE(player_.endsWithin(20.0f));
  EXPECT_EQ(player_.storedLength, 50.0f);
  EXPECT_TRUE(player_.endsWithin(41.0f));
  backend_.playing = false;
  EXPECT_EQ(player_.length(), 0.0f);
  EXPECT_EQ(player_.storedLength, 50.0f);  // left as it was
}

// Maps the player's range of 0 to 5000 onto the backend's -5000 to 0, where 0 is the loudest value
// used here.
TEST_F(MusicPlayerTest, SetVolumeOffsetsByFiveThousand) {
  for (int v : {5000, 2500, 0}) player_.setVolume(v);
  EXPECT_EQ(backend_.volumes, (std::vector<int>{0, -2500, -5000}));
}

TEST_F(MusicPlayerTest, HarpTrackVolumeSteps) {
  player_.select(kHarpTrack);
  player_.play();
  const float n = 100;
  // followHarp sets this to 1 when it restarts the track. The caller keeps it between calls, so
  // the steps from 50 onwards do not start the track again.
  int started = 0;
  struct Step {
    float f;
    int plays;  // plays after the step (one already from the running order)
    int lastVolume;
    int started;
  } steps[] = {
      {0, 1, -5000, 0},   {15, 1, -5000, 0},  // silent up to 0.15 n
      {16, 2, -2000, 1},                      // starts over at the music volume (60 x 50 - 5000)
      {50, 2, -2000, 1},  {95, 2, -5000, 1},  // silenced again from 0.95 n
      {100, 2, -5000, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.f);
    followHarp(player_, s.f, n, started, 60);
    EXPECT_EQ(backend_.plays, s.plays);
    ASSERT_FALSE(backend_.volumes.empty());
    EXPECT_EQ(backend_.volumes.back(), s.lastVolume);
    EXPECT_EQ(started, s.started);
  }
  // Another track is left alone at the end of the harp.
  player_.currentTrack = 0;
  const size_t calls = backend_.volumes.size();
  followHarp(player_, 97, n, started, 60);
  EXPECT_EQ(backend_.volumes.size(), calls);
}

struct PlaylistCase {
  const char* name;
  const char* text;
  std::vector<std::string> names;
  std::vector<float> cues;
};

// The text is read as pairs of a name and a number split by any white space, so line breaks have
// no special meaning. The first incomplete pair ends the list: in "a.mid 1 b.mid x c.mid 3" the x
// is no number, so both b.mid and c.mid are left out.
TEST(Playlist, Parses) {
  const PlaylistCase cases[] = {
      {"one pair per line", "a.mid 1.5\nb.mid 20\n", {"a.mid", "b.mid"}, {1.5f, 20}},
      {"no final line break", "a.mid 1.5\nb.mid 20", {"a.mid", "b.mid"}, {1.5f, 20}},
      {"tabs, blanks and CRLF", "\t a.mid\t\t3 \r\n\r\n  b.mid   4\r\n   \n", {"a.mid", "b.mid"}, {3, 4}},
      {"a name without a number adds nothing", "a.mid 1 b.mid", {"a.mid"}, {1}},
      {"a word where the number goes ends the list", "a.mid 1 b.mid x c.mid 3", {"a.mid"}, {1}},
      {"negative and exponent numbers", "a -2 b 1e2", {"a", "b"}, {-2, 100}},
      {"empty", "", {}, {}},
      {"white space only", " \n\t ", {}, {}},
  };
  for (const PlaylistCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Playlist list = parsePlaylist(c.text);
    EXPECT_EQ(list.names, c.names);
    EXPECT_EQ(list.cueTimes, c.cues);
  }
}

TEST(Playlist, LoadPlaylistReadsTheFileAndKeepsTheListsWhenItIsMissing) {
  FakeBackend backend;
  MusicPlayer player(&backend);
  const fs::path file = fs::temp_directory_path() / ("floeplay_list_" + std::to_string(::getpid()) + ".txt");
  {
    // The stream closes at the end of this block, so the text is in the file before loadPlaylist
    // reads it.
    std::ofstream out(file);
    out << "intro.mid 12\nharp.mid 3.25\n";
  }
  player.loadPlaylist(file.string());
  EXPECT_EQ(player.names, (std::vector<std::string>{"intro.mid", "harp.mid"}));
  EXPECT_EQ(player.cueTimes, (std::vector<float>{12, 3.25f}));
  // A missing file must leave the two entries from the first load in place.
  player.loadPlaylist("/nonexistent/musiclist.txt");
  EXPECT_EQ(player.names.size(), 2u);
  fs::remove(file);
}

TEST(Playlist, AFolderOrANamedPipeInPlaceOfTheFileIsNoPlaylist) {
  const fs::path dir = fs::temp_directory_path() / ("floeplay_lists_" + std::to_string(::getpid()));
  fs::create_directories(dir / "folder.txt");
  ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
  Playlist list;
  // An entry put in beforehand shows that a refused read leaves the caller's list untouched and
  // does not empty it.
  list.names = {"kept.mid"};
  // A pipe with no writer would block an ordinary open for ever.
  EXPECT_FALSE(readPlaylistFile((dir / "pipe.txt").string(), list));
  EXPECT_FALSE(readPlaylistFile((dir / "folder.txt").string(), list));
  EXPECT_EQ(list.names, std::vector<std::string>{"kept.mid"});
  fs::remove_all(dir);
}

}  // namespace
}  // namespace floeplay
