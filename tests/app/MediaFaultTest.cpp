// The whole program on broken installation folders: floeplay-capture runs a copy of a complete small folder with
// one file missing, cut short or overwritten with noise, for every file in turn. A missing or unreadable X file,
// model file or lighting file ends the program with its message and exit code 1; everything else (images, sounds,
// glyph widths, options) lets the show carry on. Nothing ever ends on a signal. Also a playlist that names
// tracks that are not there, and an installation folder that does not exist.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "InstallFixture.h"

namespace floeplay {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

struct RunResult {
  bool exited = false;  // false: ended on a signal
  int code = -1;
  std::string output;  // standard output and standard error together
};

// floeplay-capture in folder for the given scene time.
RunResult runCapture(const fs::path& folder, const std::string& env = "", double seconds = 1) {
  static int runs = 0;
  const fs::path out =
      fs::temp_directory_path() / ("floeplay-fault-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
  const std::string cmd = env + " '" + std::string(FLOEPLAY_BUILD_DIR) + "/floeplay-capture' --folder '" +
                          folder.string() + "' --fps 10 --size 320x240 --seed 7 --seconds " + std::to_string(seconds) +
                          " >'" + out.string() + "' 2>&1";
  const int status = std::system(cmd.c_str());
  RunResult r;
  r.exited = WIFEXITED(status);
  r.code = r.exited ? WEXITSTATUS(status) : -1;
  r.output = readFile(out);
  fs::remove(out);
  return r;
}

// The complete folder, made once per test in a temporary folder of its own.
class BrokenFolder : public ::testing::Test {
 protected:
  BrokenFolder()
      : work_(fs::path(folder_.root()).parent_path() / (fs::path(folder_.root()).filename().string() + "-copy")) {}
  ~BrokenFolder() override { fs::remove_all(work_); }
  fs::path original() const { return folder_.root(); }
  // A fresh copy of the complete folder.
  fs::path copy() {
    fs::remove_all(work_);
    fs::copy(original(), work_, fs::copy_options::recursive);
    return work_;
  }

  testing::InstallFixture folder_;
  fs::path work_;
};

// Every file of the complete folder, and what its loss or damage does.
enum class Outcome { Carries, Ends };
struct MediaCase {
  std::string path;  // relative to the installation folder
  Outcome missing, damaged;
  std::string message;  // what the program says when it ends ("" when it carries on)
};

void PrintTo(const MediaCase& c, std::ostream* os) {
  *os << c.path;
}

std::vector<MediaCase> mediaCases() {
  std::vector<MediaCase> cases;
  for (const char* x : testing::kFixtureXFiles)
    cases.push_back(
        {std::string("xfiles/") + x, Outcome::Ends, Outcome::Ends, std::string("Error: Error read X file   ") + x});
  for (const char* m : {"bear.mdl", "albatros.mdl", "gull1.mdl"})
    cases.push_back({std::string("model/") + m, Outcome::Ends, Outcome::Ends, m});
  cases.push_back({"lights1.txt", Outcome::Ends, Outcome::Carries, "Error: lights file not found"});
  for (const char* s : kEffectFiles)
    cases.push_back({std::string("sound/") + s, Outcome::Carries, Outcome::Carries, ""});
  for (const char* t : {"textures/font.tga", "textures/clouds.tga", "font_size.dat", "options.dat"})
    cases.push_back({t, Outcome::Carries, Outcome::Carries, ""});
  return cases;
}

std::string caseName(const ::testing::TestParamInfo<MediaCase>& info) {
  std::string n;
  for (char c : info.param.path) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
}

TEST_F(BrokenFolder, TheCasesCoverEveryFileOfTheFolder) {
  std::set<std::string> listed;
  for (const MediaCase& c : mediaCases()) listed.insert(c.path);
  for (const auto& e : fs::recursive_directory_iterator(original())) {
    if (!e.is_regular_file()) continue;
    const std::string rel = fs::relative(e.path(), original()).string();
    EXPECT_TRUE(listed.count(rel)) << rel << " has no fault case";
  }
  // The complete folder itself runs to the end.
  const RunResult r = runCapture(copy());
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.code, 0) << r.output;
}

class MediaFault : public BrokenFolder, public ::testing::WithParamInterface<MediaCase> {
 protected:
  void expectOutcome(const RunResult& r, Outcome outcome, const char* what) {
    const MediaCase& c = GetParam();
    SCOPED_TRACE(std::string(what) + " " + c.path);
    ASSERT_TRUE(r.exited) << "ended on a signal:\n" << r.output;
    if (outcome == Outcome::Ends) {
      EXPECT_EQ(r.code, 1) << r.output;
      EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    } else {
      EXPECT_EQ(r.code, 0) << r.output;
    }
  }
};

TEST_P(MediaFault, MissingCutShortOrNoise) {
  const MediaCase& c = GetParam();
  const std::string bytes = readFile(original() / c.path);
  ASSERT_FALSE(bytes.empty()) << c.path;

  fs::path dir = copy();
  fs::remove(dir / c.path);
  expectOutcome(runCapture(dir), c.missing, "missing");

  dir = copy();
  writeFile(dir / c.path, bytes.substr(0, bytes.size() / 2));
  expectOutcome(runCapture(dir), c.damaged, "first half only");

  // The first bytes stay (the format's signature), the rest is noise of the same length.
  std::string noise = bytes;
  uint32_t x = 2463534242u;
  for (size_t i = std::min<size_t>(8, noise.size()); i < noise.size(); ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    noise[i] = static_cast<char>(x);
  }
  dir = copy();
  writeFile(dir / c.path, noise);
  expectOutcome(runCapture(dir), c.damaged, "noise");
}

INSTANTIATE_TEST_SUITE_P(EveryFile, MediaFault, ::testing::ValuesIn(mediaCases()), caseName);

std::string soundfont() {
  for (const char* p : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"})
    if (fs::exists(p)) return p;
  return "";
}

TEST_F(BrokenFolder, APlaylistOfMissingTracksEndsWithTheMusicMessage) {
  if (soundfont().empty()) GTEST_SKIP() << "no soundfont: the music system is never ready";
  const fs::path dir = copy();
  fs::create_directories(dir / "midi");
  std::string list;
  for (int i = 0; i < 13; ++i) list += "track" + std::to_string(i) + ".mid " + std::to_string(10 * i) + "\n";
  writeFile(dir / "midi" / "musiclist.txt", list);
  const RunResult r = runCapture(dir, "FLOEPLAY_SOUNDFONT='" + soundfont() + "'", 12);
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("Floeplay music: Media not found: a music track that midi/musiclist.txt names is missing or "
                          "cannot be read, Floeplay will now quit"),
            std::string::npos)
      << r.output;
}

TEST_F(BrokenFolder, WithoutAPlaylistOrSoundfontTheShowGoesOnSilently) {
  const fs::path dir = copy();
  const RunResult none = runCapture(dir, "", 6);
  EXPECT_TRUE(none.exited);
  EXPECT_EQ(none.code, 0) << none.output;
  const RunResult noFont = runCapture(dir, "FLOEPLAY_SOUNDFONT=/nonexistent/none.sf2", 6);
  EXPECT_TRUE(noFont.exited);
  EXPECT_EQ(noFont.code, 0) << noFont.output;
  // Said once, naming the soundfont that was tried.
  const std::string told =
      "the soundfont /nonexistent/none.sf2 (FLOEPLAY_SOUNDFONT) cannot be loaded: the music is off";
  const size_t at = noFont.output.find(told);
  EXPECT_NE(at, std::string::npos) << noFont.output;
  if (at != std::string::npos) {
    EXPECT_EQ(noFont.output.find(told, at + 1), std::string::npos) << noFont.output;
  }
}

TEST(InstallationFolder, AFolderThatIsNotThereIsRefusedByTheCapture) {
  const RunResult r = runCapture("/nonexistent/floeplay-install");
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("no installation folder"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace floeplay
