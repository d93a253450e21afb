// Checks of the images, meshes, font and lights that floeplay-mediagen writes into build/media.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace floeplay {
namespace {

namespace fs = std::filesystem;

const fs::path kMedia = fs::path(FLOEPLAY_BUILD_DIR) / "media";

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One mesh stands for the whole generated folder: without it the tests that read the media skip
// instead of failing.
bool haveMedia() {
  return fs::exists(kMedia / "xfiles" / "iceberg.x");
}

// A structural reader of the text X files: tokens split at separators, braces kept.
struct XSummary {
  size_t vertices = 0, faces = 0, normals = 0, normalFaces = 0, texCoords = 0, materials = 0, materialFaces = 0;
  bool indicesInRange = true, materialIndicesInRange = true;
  std::vector<std::string> textures;
};

// Separators end a token and are dropped, so "3;0,1,2;" gives 3, 0, 1, 2. A quote that never
// closes gives an empty list, which summarise then reports as "no Mesh".
std::vector<std::string> xTokens(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) out.push_back(cur);
    cur.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      flush();
      size_t j = text.find('"', i + 1);
      if (j == std::string::npos) return {};
      // The quotes stay on the token, so summarise can tell an image name from a bare word.
      out.push_back(text.substr(i, j - i + 1));
      i = j;
    } else if (c == '{' || c == '}') {
      flush();
      out.push_back(std::string(1, c));
    } else if (c == ';' || c == ',' || std::isspace(static_cast<unsigned char>(c))) {
      flush();
    } else {
      cur += c;
    }
  }
  flush();
  return out;
}

::testing::AssertionResult summarise(const fs::path& file, XSummary& s) {
  // Checks the header and the brace balance over the raw text, then walks the tokens once with the
  // shared position i. Broken structure returns a failure at once, while a bad index only clears a
  // flag in s, so the caller can still check the counts.
  std::string text = readAll(file);
  if (text.rfind("xof 0303txt 0032", 0) != 0) return ::testing::AssertionFailure() << "bad header";
  int depth = 0;
  for (char c : text) {
    if (c == '{') ++depth;
    if (c == '}' && --depth < 0) return ::testing::AssertionFailure() << "unbalanced braces";
  }
  if (depth != 0) return ::testing::AssertionFailure() << "unclosed braces";
  std::vector<std::string> t = xTokens(text.substr(16));
  size_t i = 0;
  // Reads the number at i and steps past it. At a word, a brace or the end it returns -1 and stays
  // put, so a list shorter than its count cannot swallow the section that follows.
  auto num = [&]() -> double {
    if (i >= t.size()) return -1;
    char* end = nullptr;
    double v = std::strtod(t[i].c_str(), &end);
    if (*end != '\0') return -1;
    ++i;
    return v;
  };
  auto faceList = [&](size_t count, size_t limit) {
    for (size_t f = 0; f < count; ++f) {
      // Each face starts with its corner count, which must be 3. A list that runs short fails here
      // too, as num() then gives -1.
      if (num() != 3) return false;
      for (int k = 0; k < 3; ++k) {
        double v = num();
        if (v < 0 || v >= double(limit)) s.indicesInRange = false;
      }
    }
    return true;
  };
  while (i < t.size() && t[i] != "Mesh") ++i;
  // The token must be exactly "Mesh", so "MeshNormals" does not match, and it must be followed by
  // a name and a brace. These are the three tokens skipped before the vertex count.
  if (i + 3 >= t.size() || t[i + 2] != "{") return ::testing::AssertionFailure() << "no Mesh";
  i += 3;
  s.vertices = size_t(num());
  for (size_t k = 0; k < s.vertices * 3; ++k) num();
  s.faces = size_t(num());
  if (!faceList(s.faces, s.vertices)) return ::testing::AssertionFailure() << "face not a triangle";
  // The sections inside the mesh may come in any order. Each keyword is followed directly by its
  // brace, hence the steps of 2; tokens that belong to no known section are passed one at a time.
  while (i < t.size()) {
    const std::string& w = t[i];
    if (w == "MeshNormals") {
      i += 2;
      s.normals = size_t(num());
      for (size_t k = 0; k < s.normals * 3; ++k) num();
      s.normalFaces = size_t(num());
      if (!faceList(s.normalFaces, s.normals)) return ::testing::AssertionFailure() << "bad normal faces";
    } else if (w == "MeshTextureCoords") {
      i += 2;
      s.texCoords = size_t(num());
      for (size_t k = 0; k < s.texCoords * 2; ++k)
        if (num() == -1 && i >= t.size()) return ::testing::AssertionFailure() << "short texture coordinates";
    } else if (w == "MeshMaterialList") {
      i += 2;
      s.materials = size_t(num());
      s.materialFaces = size_t(num());
      // The list holds one material index per face, each below the material count.
      for (size_t k = 0; k < s.materialFaces; ++k) {
        double m = num();
        if (m < 0 || m >= double(s.materials)) s.materialIndicesInRange = false;
      }
    } else if (w == "TextureFilename") {
      i += 2;
      // An empty name is just two quotes and is not added, so the comparison of textures with
      // materials fails for it.
      if (i < t.size() && t[i].size() > 2 && t[i].front() == '"') s.textures.push_back(t[i].substr(1, t[i].size() - 2));
      ++i;
    } else {
      ++i;
    }
  }
  return ::testing::AssertionSuccess();
}

struct TgaInfo {
  int width = 0, height = 0, bits = 0, type = 0;
  size_t size = 0;
};

// Reads the fields from the 18-byte header, with width and height stored low byte first: bytes 0
// and 1 mean 256. A shorter file keeps zeros in all fields but size, which the checks on type and
// dimensions then reject.
TgaInfo tgaInfo(const fs::path& p) {
  std::string b = readAll(p);
  TgaInfo info;
  info.size = b.size();
  if (b.size() < 18) return info;
  // Without the cast to uint8_t a byte such as 0x80 could turn negative where char is signed, and
  // spoil the width or height.
  auto u8 = [&](int k) { return int(uint8_t(b[k])); };
  info.type = u8(2);
  info.width = u8(12) | (u8(13) << 8);
  info.height = u8(14) | (u8(15) << 8);
  info.bits = u8(16);
  return info;
}

TEST(MediaVisual, EveryMeshParsesWithConsistentCountsAndItsTexturesBesideIt) {
  if (!haveMedia()) GTEST_SKIP() << "build/media not generated";
  const char* meshes[] = {"iceberg.x", "tree_snow.x", "tree_1.x",   "tree_2.x",   "tree_3.x",    "tree_gre.x",
                          "toys.x",    "lights_r.x",  "lights_y.x", "gum_ball.x", "champagne.x", "rocket.x",
                          "ice_1.x",   "ice_2.x",     "cessna.x",   "ces_prop.x", "resque.x",    "res_prop.x"};
  for (const char* name : meshes) {
    SCOPED_TRACE(name);
    XSummary s;
    ASSERT_TRUE(summarise(kMedia / "xfiles" / name, s));
    EXPECT_GT(s.faces, 60u);
    EXPECT_LT(s.vertices, 65536u) << "the loaded mesh uses 16-bit indices";
    // Normals and texture coordinates are held per vertex, and the normals' face list runs
    // parallel to the mesh's own.
    EXPECT_EQ(s.normals, s.vertices);
    EXPECT_EQ(s.normalFaces, s.faces);
    EXPECT_EQ(s.texCoords, s.vertices);
    EXPECT_EQ(s.materialFaces, s.faces);
    EXPECT_GE(s.materials, 1u);
    EXPECT_EQ(s.textures.size(), s.materials) << "every material names its image";
    EXPECT_TRUE(s.indicesInRange);
    EXPECT_TRUE(s.materialIndicesInRange);
    // The store keeps names of at most 51 characters; so must every texture name.
    for (const std::string& tex : s.textures) {
      EXPECT_LE(tex.size(), 51u);
      EXPECT_TRUE(fs::exists(kMedia / "xfiles" / tex)) << tex;
    }
  }
}

TEST(MediaVisual, EveryTgaHasAValidUncompressedHeaderAndFullPixelData) {
  if (!haveMedia()) GTEST_SKIP() << "build/media not generated";
  int count = 0;
  for (const char* folder : {"textures", "xfiles"}) {
    for (const auto& e : fs::directory_iterator(kMedia / folder)) {
      if (e.path().extension() != ".tga") continue;
      SCOPED_TRACE(e.path().filename().string());
      TgaInfo t = tgaInfo(e.path());
      EXPECT_EQ(t.type, 2);
      EXPECT_EQ(t.bits, 32);
      EXPECT_GT(t.width, 0);
      EXPECT_GT(t.height, 0);
      // The size must match exactly, leaving no room for an image id, a colour map or a footer: 64
      // x 64 pixels need 18 + 16384 = 16402 bytes.
      EXPECT_EQ(t.size, 18u + size_t(t.width) * t.height * 4);
      ++count;
    }
  }
  // Keeps the test from passing on folders with few or no images, where the loop would check next
  // to nothing.
  EXPECT_GT(count, 60);
}

TEST(MediaVisual, TheSceneNamesEveryImageItLoads) {
  if (!haveMedia()) GTEST_SKIP() << "build/media not generated";
  std::vector<std::string> names = {"star.tga", "feather.tga", "shade.tga",     "snow.tga", "clouds.tga",
                                    "font.tga", "intro.jpg",   "load_line.jpg", "snow.jpg"};
  for (int i = 0; i <= 20; ++i) names.push_back("exp_" + std::to_string(i) + ".tga");
  for (int i = 0; i < 7; ++i) names.push_back("bengal_" + std::to_string(i) + ".tga");
  for (int i = 0; i < 3; ++i) names.push_back("tree_snow_" + std::to_string(i) + ".tga");
  for (int i = 0; i < 20; ++i) names.push_back("water1_" + std::to_string(i) + ".tga");
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(fs::exists(kMedia / "textures" / n));
    if (n.ends_with(".jpg")) {
      std::string b = readAll(kMedia / "textures" / n);
      ASSERT_GT(b.size(), 4u);
      // A JPEG starts with the bytes FF D8 and ends with FF D9, so a file cut off short fails on
      // the last two.
      EXPECT_EQ(uint8_t(b[0]), 0xFF);
      EXPECT_EQ(uint8_t(b[1]), 0xD8);
      EXPECT_EQ(uint8_t(b[b.size() - 2]), 0xFF);
      EXPECT_EQ(uint8_t(b[b.size() - 1]), 0xD9);
    }
  }
  TgaInfo font = tgaInfo(kMedia / "textures" / "font.tga");
  // The font image is a grid of 16 columns and 7 rows, 112 cells, the same number as the widths in
  // font_size.dat.
  EXPECT_EQ(font.width % 16, 0);
  EXPECT_EQ(font.height % 7, 0);
  EXPECT_EQ(font.width / 16, font.height / 7) << "square cells";
}

TEST(MediaVisual, FontSizesCoverEveryReachableCell) {
  if (!haveMedia()) GTEST_SKIP() << "build/media not generated";
  std::ifstream in(kMedia / "font_size.dat");
  std::vector<float> widths;
  float w;
  while (in >> w) widths.push_back(w);
  ASSERT_EQ(widths.size(), 112u);
  for (size_t k = 0; k < widths.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_GE(widths[k], 0.0f);
    EXPECT_LE(widths[k], 1.0f);
    // Cells 95 and 103 to 111 need only a width from 0 to 1; the others must be wider than 0.1, so
    // none of them collapses.
    bool drawn = k <= 102 && k != 95;
    if (drawn) {
      EXPECT_GT(widths[k], 0.1f);
    }
  }
  // 'A' is cell 33, its character code 65 less 32, so 'W' is cell 55 and 'I' is cell 41.
  EXPECT_GT(widths[33 + 22], widths[33 + 8]) << "'W' is wider than 'I'";
}

TEST(MediaVisual, LightsFileHasAHeaderAndWholeRecords) {
  if (!haveMedia()) GTEST_SKIP() << "build/media not generated";
  std::ifstream in(kMedia / "lights1.txt");
  std::string label;
  unsigned long ambient = 0;
  ASSERT_TRUE(in >> label >> ambient);
  // The colour is read as a decimal number and its top byte must be full: 4278190080 is
  // 0xFF000000, and shifted by 24 it gives 255.
  EXPECT_EQ(ambient >> 24, 0xFFu);
  int lights = 0;
  int type;
  while (in >> label >> type) {
    EXPECT_GE(type, 1);
    EXPECT_LE(type, 3);
    int floats = 0;
    for (int group : {4, 4, 4, 3, 3, 1, 1, 1, 1, 1, 1, 1}) {
      ASSERT_TRUE(in >> label) << "label before a value";
      // A value where a label belongs means the group before it had too many numbers, so the
      // record is out of step.
      EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(label[0])) || label[0] == '-') << label;
      for (int k = 0; k < group; ++k, ++floats) {
        float v;
        ASSERT_TRUE(in >> v);
      }
    }
    // Four-component colours, position, direction and seven single values.
    EXPECT_EQ(floats, 25);
    ++lights;
  }
  // A type that is not a number also ends the loop, but before the end of the file, so this tells
  // the two apart.
  EXPECT_TRUE(in.eof()) << "nothing but whole records after the header";
  EXPECT_GE(lights, 2);
}

TEST(MediaVisual, GeneratorWritesTheSameBytesOnEveryRun) {
  const fs::path tool = fs::path(FLOEPLAY_BUILD_DIR) / "floeplay-mediagen";
  if (!fs::exists(tool)) GTEST_SKIP() << "floeplay-mediagen not built";
  // Folders of this run's own, so runs side by side never share them.
  char ta[] = "/tmp/floeplay-media-a-XXXXXX", tb[] = "/tmp/floeplay-media-b-XXXXXX";
  // mkdtemp writes the unique name into the array it is given, so the arrays must be writable and
  // the paths are built only after the calls.
  ASSERT_TRUE(::mkdtemp(ta) && ::mkdtemp(tb));
  const fs::path a = ta, b = tb;
  ASSERT_EQ(std::system((tool.string() + " --out " + a.string() + " > /dev/null").c_str()), 0);
  ASSERT_EQ(std::system((tool.string() + " --out " + b.string() + " > /dev/null").c_str()), 0);
  int compared = 0;
  for (const auto& e : fs::recursive_directory_iterator(a)) {
    if (!e.is_regular_file()) continue;
    fs::path rel = fs::relative(e.path(), a);
    SCOPED_TRACE(rel.string());
    ASSERT_TRUE(fs::exists(b / rel));
    // Compared as a plain truth value, so a mismatch does not print two whole binary files; the
    // trace names the file.
    EXPECT_TRUE(readAll(e.path()) == readAll(b / rel));
    ++compared;
  }
  // Two runs that wrote almost nothing would agree as well, so a minimum number of files is
  // required.
  EXPECT_GT(compared, 90);
  fs::remove_all(a);
  fs::remove_all(b);
}

}  // namespace
}  // namespace floeplay
