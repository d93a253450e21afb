// Looking at the media without the real renderer: contact sheets of the images and software renders of the meshes,
// read back from the written files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "visual/FontFace.h"
#include "visual/Image.h"
#include "visual/Mesh.h"
#include "visual/VisualMedia.h"

#include <jpeglib.h>

namespace floeplay::mediagen {

namespace {

// Accepts just uncompressed true-colour TGA with 32 bits per pixel. Anything else, or a file cut
// short, gives an empty image, which callers recognise by its zero width.
Image readTga(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char h[18];
  if (!in.read(reinterpret_cast<char*>(h), 18) || h[2] != 2 || h[16] != 32) return {};
  // Sizes are stored low byte first: 0x00 followed by 0x02 is 512.
  int w = h[12] | (h[13] << 8), hh = h[14] | (h[15] << 8);
  // h[0] is the length of the optional ID text between the header and the pixels.
  in.seekg(18 + h[0]);
  std::vector<unsigned char> px(size_t(w) * hh * 4);
  if (!in.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()))) return {};
  // This descriptor bit says the first stored row is the top one. Without it the rows run bottom
  // up, and y is flipped when reading.
  bool top = (h[17] & 0x20) != 0;
  Image img(w, hh);
  for (int y = 0; y < hh; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = &px[(size_t(top ? y : hh - 1 - y) * w + x) * 4];
      // TGA stores blue, green, red, alpha, so the first and third bytes swap places.
      img.at(x, y) = rgba(p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f);
    }
  return img;
}

Image readJpeg(const std::filesystem::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  // This has to sit between reading the header, which sets the default output space, and starting
  // decompression, which fixes it. The 3-byte row stride below relies on it.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  Image img(int(cinfo.output_width), int(cinfo.output_height));
  std::vector<unsigned char> row(cinfo.output_width * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    int y = int(cinfo.output_scanline);
    JSAMPROW r = row.data();
    jpeg_read_scanlines(&cinfo, &r, 1);
    for (int x = 0; x < img.width(); ++x)
      img.at(x, y) = rgba(row[x * 3] / 255.0f, row[x * 3 + 1] / 255.0f, row[x * 3 + 2] / 255.0f, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(f);
  return img;
}

Image readImage(const std::filesystem::path& path) {
  return path.extension() == ".jpg" ? readJpeg(path) : readTga(path);
}

// --- a minimal reader of the X files we write ----------------------------------------------------------------

struct LoadedMesh {
  // A triangle's material number is used directly as an index into textures.
  Mesh mesh;
  std::vector<Image> textures;
};

// Splits the text into words, braces and quoted strings. Semicolons, commas and white space merely
// separate, so "3; 0.5;-1;2;," becomes 3, 0.5, -1, 2 and the reader needs no knowledge of the X
// punctuation.
std::vector<std::string> tokens(const std::string& text) {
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
      // The quotes stay on the token, which keeps a quoted name distinct from a keyword; readXFile
      // strips them.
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

// Walks the token list once with a single cursor i: positions and faces come first, then the
// optional sections in whatever order they appear. It returns false on a wrong header, a face that
// is not a triangle, an index out of range or counts that disagree. The out mesh may be partly
// filled by then.
bool readXFile(const std::filesystem::path& path, LoadedMesh& out) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  if (text.rfind("xof 0303txt 0032", 0) != 0) return false;
  // The header checked above is exactly 16 characters long.
  std::vector<std::string> t = tokens(text.substr(16));
  size_t i = 0;
  // Past the end this yields 0 instead of reading outside the list, so a file that stops inside
  // the face list fails the corner count test below.
  auto num = [&]() { return i < t.size() ? std::stod(t[i++]) : 0.0; };
  while (i < t.size() && t[i] != "Mesh") ++i;
  if (i >= t.size()) return false;
  i += 3;  // Mesh name {
  Mesh& m = out.mesh;
  size_t nv = size_t(num());
  m.vertices.resize(nv);
  for (auto& v : m.vertices) {
    v.p.x = float(num());
    v.p.y = float(num());
    v.p.z = float(num());
  }
  size_t nf = size_t(num());
  for (size_t f = 0; f < nf; ++f) {
    // A face begins with its corner count, and the rest of the code handles just triangles.
    if (num() != 3) return false;
    uint32_t a = uint32_t(num()), b = uint32_t(num()), c = uint32_t(num());
    if (a >= nv || b >= nv || c >= nv) return false;
    m.triangles.push_back({a, b, c});
  }
  // Material 0 is the default for a mesh without a material list.
  m.triangleMaterial.assign(nf, 0);
  std::vector<std::string> textureNames;
  // Unknown tokens are stepped over one at a time, so sections are found at whatever nesting depth
  // they sit.
  while (i < t.size()) {
    if (t[i] == "MeshTextureCoords") {
      // Skips the keyword and its opening brace; this section has no name, unlike Mesh above.
      i += 2;
      if (size_t(num()) != nv) return false;
      for (auto& v : m.vertices) {
        v.u = float(num());
        v.v = float(num());
      }
    } else if (t[i] == "MeshMaterialList") {
      i += 2;
      // The number of materials comes first, then the number of face entries, which must match the
      // faces already read.
      size_t nm = size_t(num()), n = size_t(num());
      if (n != nf) return false;
      for (size_t f = 0; f < nf; ++f) {
        m.triangleMaterial[f] = uint32_t(num());
        if (m.triangleMaterial[f] >= nm) return false;
      }
    } else if (t[i] == "TextureFilename") {
      i += 2;
      textureNames.push_back(t[i].substr(1, t[i].size() - 2));
      ++i;
    } else {
      ++i;
    }
  }
  // Names are kept in file order, so texture k serves material k provided the materials each name
  // one texture. An unreadable texture still adds an empty image, which keeps the later indices in
  // step.
  for (const std::string& name : textureNames) out.textures.push_back(readTga(path.parent_path() / name));
  m.computeNormals();  // as the loader does
  return true;
}

// --- a small z-buffered rasterizer with the scene's lights -------------------------------------------------------

struct Light {
  V3 dir;  // the way the light travels
  Rgba diffuse, ambient;
};

struct Lights {
  Rgba ambient;
  std::vector<Light> lights;
};

// Reads a text file in which a label word stands before each value or group of values. Labels are
// thrown away, so the order of the fields is what counts. A file that cannot be opened gives black
// ambient and no lights.
Lights readLights(const std::filesystem::path& file) {
  Lights L;
  std::ifstream in(file);
  std::string label;
  unsigned long amb = 0;
  in >> label >> amb;
  // The ambient colour is one decimal number packed as 0xRRGGBB: 4210752 is 0x404040, about 0.25
  // in each channel.
  L.ambient = rgba(((amb >> 16) & 255) / 255.0f, ((amb >> 8) & 255) / 255.0f, (amb & 255) / 255.0f);
  while (true) {
    int type;
    float d[4], s[4], a[4], pos[3], dir[3], rest[6];
    // The regular end of the list: no further label and type to read.
    if (!(in >> label >> type)) break;
    in >> label >> d[0] >> d[1] >> d[2] >> d[3] >> label >> s[0] >> s[1] >> s[2] >> s[3] >> label >> a[0] >> a[1] >>
        a[2] >> a[3] >> label >> pos[0] >> pos[1] >> pos[2] >> label >> dir[0] >> dir[1] >> dir[2];
    // These values, like type, specular and position, are read to move the stream on to the next
    // light and are not used for shading.
    for (float& r : rest) in >> label >> r;
    float ph;
    in >> label >> ph;
    // A record cut off halfway is dropped rather than added with unset numbers.
    if (!in) break;
    L.lights.push_back({normalized({dir[0], dir[1], dir[2]}), rgba(d[0], d[1], d[2]), rgba(a[0], a[1], a[2])});
  }
  return L;
}

struct Camera {
  V3 eye, at;
  // The full vertical angle in radians, 45 degrees.
  float fov = 0.785398f;
};

// Holds one picture with its depth buffer and a fixed camera. Call sky first, then draw for opaque
// meshes, then draw for translucent ones, and take the result from image. Depth is the plain
// distance along the view axis and starts at 1e30, so the first surface on a pixel passes the
// test.
class Raster {
 public:
  Raster(int w, int h, const Camera& cam) : img_(w, h), z_(size_t(w) * h, 1e30f), cam_(cam) {
    // Builds a left-handed view basis: looking along +z gives x to the right and y up. The view
    // must not point straight up or down, because the cross product with the world's up would then
    // be zero.
    zA_ = normalized(cam.at - cam.eye);
    xA_ = normalized(cross({0, 1, 0}, zA_));
    yA_ = cross(zA_, xA_);
    // Distance to the image plane in pixels: a height of 600 at 45 degrees gives about 724. The
    // width follows from square pixels.
    f_ = (h * 0.5f) / std::tan(cam.fov * 0.5f);
  }
  Image& image() { return img_; }

  // Background: a winter sky down to the horizon and a dark sea below.
  void sky() {
    // Overwrites the whole picture but leaves the depths alone, so it belongs before the first
    // draw.
    for (int y = 0; y < img_.height(); ++y)
      for (int x = 0; x < img_.width(); ++x) {
        V3 d = normalized(xA_ * (x - img_.width() * 0.5f) + yA_ * (img_.height() * 0.5f - y) + zA_ * f_);
        // The blend starts at 0.1 on the horizon and is complete once d.y reaches 0.3.
        float k = clamp01(d.y * 3 + 0.1f);
        img_.at(x, y) =
            d.y > 0 ? mix(rgba(0.62f, 0.70f, 0.82f), rgba(0.28f, 0.40f, 0.62f), k) : rgba(0.05f, 0.14f, 0.20f);
        img_.at(x, y).a = 1;
      }
  }

  // Draws the mesh as the scene would: turned half a turn about y, scaled, then oriented (right, up, forward).
  void draw(const LoadedMesh& lm, V3 pos, V3 scale, V3 forward, V3 up, const Lights& L, float opacity = 1) {
    // up may lean towards forward, since it is rebuilt at right angles here, but the two must not
    // be parallel. forward is used as given and has to be of unit length.
    V3 right = normalized(cross(up, forward));
    up = cross(forward, right);
    // 3.14 falls just short of half a turn: c is practically -1 and s about 0.0016, so x and z
    // change sign with a tiny skew.
    const float c = std::cos(3.14f), s = std::sin(3.14f);
    auto toWorld = [&](V3 p, bool isNormal) {
      V3 q{p.x * c - p.z * s, p.y, p.x * s + p.z * c};  // the loader's turn (row vector · rotation about y)
      // Normals take the turn and the orientation but neither scale nor position, and are brought
      // back to unit length below.
      if (!isNormal) q = {q.x * scale.x, q.y * scale.y, q.z * scale.z};
      V3 w = right * q.x + up * q.y + forward * q.z;
      return isNormal ? normalized(w) : w + pos;
    };
    const Mesh& m = lm.mesh;
    // Vertices are transformed once up front because triangles share them.
    std::vector<V3> wp(m.vertices.size()), wn(m.vertices.size());
    for (size_t i = 0; i < m.vertices.size(); ++i) {
      wp[i] = toWorld(m.vertices[i].p, false);
      wn[i] = toWorld(m.vertices[i].n, true);
    }
    for (size_t t = 0; t < m.triangles.size(); ++t) {
      // A material without a texture gives a null pointer, which fill paints plain white. The mesh
      // must have one triangleMaterial entry per triangle.
      const Image* tex = m.triangleMaterial[t] < lm.textures.size() ? &lm.textures[m.triangleMaterial[t]] : nullptr;
      const auto& tri = m.triangles[t];
      Vert v[3];
      bool behind = false;
      for (int k = 0; k < 3; ++k) {
        const Vertex& src = m.vertices[tri[k]];
        V3 d = wp[tri[k]] - cam_.eye;
        float vz = dot(d, zA_);
        // One corner closer than 5 units drops the whole triangle; there is no clipping. This also
        // keeps zero or negative depths away from the projected coordinates that fill uses.
        if (vz < 5) behind = true;
        // With f_ = 724 in an 800 pixel wide picture, a point 100 to the right at depth 1000 lands
        // at 400 + 72.4. The y line subtracts because rows count downwards.
        v[k].x = img_.width() * 0.5f + dot(d, xA_) / vz * f_;
        v[k].y = img_.height() * 0.5f - dot(d, yA_) / vz * f_;
        // Unlike depth itself, its reciprocal varies linearly across the screen, so fill can
        // interpolate it.
        v[k].iw = 1.0f / vz;
        v[k].u = src.u;
        v[k].v = src.v;
        v[k].light = shade(wn[tri[k]], L);
      }
      if (!behind) fill(v, tex, opacity);
    }
  }

 private:
  struct Vert {
    float x, y, iw, u, v;
    Rgba light;
  };

  // Lights one vertex; fill then blends the corner results. Ambient terms count whatever the
  // normal, diffuse ones just where the surface faces the light. Everything is halved: ambient
  // 0.25 plus a head-on diffuse of 1 gives 0.125 + 0.5 = 0.625.
  static Rgba shade(V3 n, const Lights& L) {
    Rgba c = rgba(L.ambient.r * 0.5f, L.ambient.g * 0.5f, L.ambient.b * 0.5f);
    for (const Light& l : L.lights) {
      // dir points away from the light, so a surface facing it has a negative dot product.
      float k = std::max(0.0f, -dot(n, l.dir)) * 0.5f;
      c.r += l.diffuse.r * k + l.ambient.r * 0.5f;
      c.g += l.diffuse.g * k + l.ambient.g * 0.5f;
      c.b += l.diffuse.b * k + l.ambient.b * 0.5f;
    }
    return rgba(clamp01(c.r), clamp01(c.g), clamp01(c.b));
  }

  // Folds a texture coordinate into 0..1 by reflecting at whole numbers: 1.25 becomes 0.75, 2.25
  // becomes 0.25 and -0.25 becomes 0.25.
  static float mirror(float u) {
    float m = std::fmod(std::fabs(u), 2.0f);
    return m > 1 ? 2 - m : m;
  }

  void fill(const Vert* v, const Image* tex, float opacity) {
    // Twice the signed area. With rows counting downwards, positive means clockwise on screen.
    // Zero is turned away as well, before it can become a divisor.
    float area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
    if (area <= 0) return;  // counter-clockwise on screen: a back face
    // The box is cut to the picture. For a triangle wholly outside, the start passes the end and
    // the loops do nothing.
    int x0 = std::max(0, int(std::floor(std::min({v[0].x, v[1].x, v[2].x}))));
    int x1 = std::min(img_.width() - 1, int(std::ceil(std::max({v[0].x, v[1].x, v[2].x}))));
    int y0 = std::max(0, int(std::floor(std::min({v[0].y, v[1].y, v[2].y}))));
    int y1 = std::min(img_.height() - 1, int(std::ceil(std::max({v[0].y, v[1].y, v[2].y}))));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        float px = x + 0.5f, py = y + 0.5f;
        // Each weight is the share of the area opposite its corner, taken at the pixel centre. The
        // three add up to 1, and a negative one means the centre lies outside.
        float w0 = ((v[1].x - px) * (v[2].y - py) - (v[2].x - px) * (v[1].y - py)) / area;
        float w1 = ((v[2].x - px) * (v[0].y - py) - (v[0].x - px) * (v[2].y - py)) / area;
        float w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        float iw = w0 * v[0].iw + w1 * v[1].iw + w2 * v[2].iw;
        float depth = 1.0f / iw;
        float& zb = z_[size_t(y) * img_.width() + x];
        // On equal depth the surface drawn first stays.
        if (depth >= zb) continue;
        // Coordinates are weighted by reciprocal depth to correct for perspective. Halfway on
        // screen between u = 0 at depth 10 and u = 1 at depth 30, the result is 0.25, not 0.5.
        float u = (w0 * v[0].u * v[0].iw + w1 * v[1].u * v[1].iw + w2 * v[2].u * v[2].iw) / iw;
        float vv = (w0 * v[0].v * v[0].iw + w1 * v[1].v * v[1].iw + w2 * v[2].v * v[2].iw) / iw;
        // Two mixes amount to weighting the corners by w0, w1 and w2. The small floor avoids
        // dividing by zero at corner 2, where w0 + w1 vanishes.
        Rgba l = mix(mix(v[0].light, v[1].light, w1 / std::max(w0 + w1, 1e-6f)), v[2].light, w2);
        Rgba t = rgba(1, 1, 1);
        if (tex && tex->width() > 0) t = tex->sampleClamp(mirror(u), mirror(vv));
        Rgba c = rgba(t.r * l.r, t.g * l.g, t.b * l.b, 1);
        // Translucent pixels are tested against the depths but do not write their own. Opaque
        // meshes must therefore be drawn first, and translucent ones blend in call order.
        if (opacity < 1) {
          img_.at(x, y) = mix(img_.at(x, y), c, opacity);
        } else {
          zb = depth;
          img_.at(x, y) = c;
        }
      }
  }

  Image img_;
  std::vector<float> z_;
  Camera cam_;
  V3 xA_, yA_, zA_;
  float f_;
};

// Draws the text into a separate mask and uses the mask's alpha to blend pale yellow over the
// picture. If the font cannot be opened, the picture simply stays without a label.
void label(Image& img, const std::string& text, int x, int y) {
  FontFace face;
  if (!face.open(dejaVuPath("DejaVuSans.ttf"), 12)) return;
  Image mask(img.width(), img.height());
  // Widening byte by byte makes one character of one byte, which suits plain ASCII names.
  face.drawString(mask, std::u32string(text.begin(), text.end()), x, y);
  // Just the rows from 14 above y to 4 below it are blended, so text outside that band would be
  // lost.
  for (int yy = std::max(0, y - 14); yy < std::min(img.height(), y + 5); ++yy)
    for (int xx = 0; xx < img.width(); ++xx)
      img.at(xx, yy) = mix(img.at(xx, yy), rgba(1, 1, 0.6f, 1), mask.at(xx, yy).a);
}

// Lays the images out in rows of eight, in the order given. An unreadable file leaves its cell
// empty and unlabelled but still takes up the place.
bool contactSheet(const std::vector<std::filesystem::path>& files, const std::filesystem::path& out) {
  constexpr int kCell = 160, kCols = 8;
  // Rounds up: 9 files need (9 + 7) / 8 = 2 rows.
  int rows = int((files.size() + kCols - 1) / kCols);
  Image sheet(kCols * kCell, rows * kCell, rgba(0.2f, 0.2f, 0.2f, 1));
  for (size_t i = 0; i < files.size(); ++i) {
    Image img = readImage(files[i]);
    int cx = int(i % kCols) * kCell, cy = int(i / kCols) * kCell;
    if (img.width() == 0) continue;
    // The longer side is fitted to 136 pixels, enlarging small images too: 512 × 256 becomes 136 ×
    // 68. The height left over in the cell holds the label.
    float scale = float(kCell - 24) / std::max(img.width(), img.height());
    // A very thin image would otherwise round to nothing.
    int w = std::max(1, int(img.width() * scale)), h = std::max(1, int(img.height() * scale));
    int ox = cx + (kCell - w) / 2, oy = cy + 4;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Squares of 8 pixels in two greys make transparent areas visible.
        bool check = ((x / 8) + (y / 8)) % 2 == 0;
        Rgba bg = check ? rgba(0.55f, 0.55f, 0.58f, 1) : rgba(0.3f, 0.3f, 0.33f, 1);
        Rgba c = img.sampleClamp((x + 0.5f) / w, (y + 0.5f) / h);
        sheet.at(ox + x, oy + y) = mix(bg, rgba(c.r, c.g, c.b, 1), clamp01(c.a));
      }
    label(sheet, files[i].filename().string(), cx + 4, cy + kCell - 6);
  }
  return writePng(out, sheet, false);
}

// Particle images as the sprites draw them: colour and alpha multiplied by the texture operations' factor and the
// sprite's own alpha, over a dusky sky, at the quad's shape.
struct AsDrawn {
  const char* file;
  float colourScale, alphaScale, spriteAlpha, aspect;  // aspect = quad width / height
};

// Shows the listed images six to a row, with the same file repeated where it is drawn at different
// strengths.
bool asDrawnSheet(const std::filesystem::path& textures, const std::filesystem::path& out) {
  const AsDrawn list[] = {{"star.tga", 2, 4, 1, 1},
                          {"star.tga", 2, 2, 1, 1},
                          {"tree_snow_0.tga", 2, 4, 0.39f, 1},
                          {"tree_snow_1.tga", 2, 4, 0.25f, 1},
                          {"tree_snow_2.tga", 2, 4, 0.12f, 1},
                          {"snow.tga", 2, 4, 0.61f, 1},
                          {"shade.tga", 2, 4, 0.31f, 1},
                          {"feather.tga", 1, 1, 1, 15.0f / 7.0f},
                          {"bengal_0.tga", 1, 2, 1, 1.0f / 3.0f},
                          {"bengal_3.tga", 1, 2, 1, 1.0f / 3.0f},
                          {"exp_2.tga", 1, 1, 1, 1},
                          {"exp_10.tga", 1, 1, 0.8f, 1}};
  constexpr int kCell = 220;
  const int n = int(sizeof list / sizeof list[0]);
  Image sheet(6 * kCell, ((n + 5) / 6) * kCell, rgba(0, 0, 0, 1));
  for (int i = 0; i < n; ++i) {
    Image img = readTga(textures / list[i].file);
    if (img.width() == 0) continue;
    int cx = (i % 6) * kCell, cy = (i / 6) * kCell;
    int h = kCell - 30, w = int(h * list[i].aspect);
    // A quad wider than its cell is limited by width instead: at 15:7 a height of 190 would need
    // 407 pixels, so it becomes 210 wide and about 98 high.
    if (w > kCell - 10) {
      w = kCell - 10;
      h = int(w / list[i].aspect);
    }
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x)
        sheet.at(cx + x, cy + y) = mix(rgba(0.10f, 0.14f, 0.30f, 1), rgba(0.30f, 0.38f, 0.55f, 1), y / float(kCell));
    int ox = cx + (kCell - w) / 2, oy = cy + 5;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Rgba c = img.sampleClamp((x + 0.5f) / w, (y + 0.5f) / h);
        // The product is clamped last, so faint alpha can saturate: 0.25 × 4 × 1 is already
        // opaque, while with a sprite alpha of 0.39 it stays at 0.39.
        float a = clamp01(c.a * list[i].alphaScale * list[i].spriteAlpha);
        Rgba col = rgba(clamp01(c.r * list[i].colourScale), clamp01(c.g * list[i].colourScale),
                        clamp01(c.b * list[i].colourScale), 1);
        sheet.at(ox + x, oy + y) = mix(sheet.at(ox + x, oy + y), col, a);
      }
    label(sheet, list[i].file, cx + 4, cy + kCell - 8);
  }
  return writePng(out, sheet, false);
}

// Lists the .tga and .jpg files of one directory whose names start with prefix; an empty prefix
// matches everything. The sort is needed because directory iteration has no defined order.
std::vector<std::filesystem::path> imagesIn(const std::filesystem::path& dir, const std::string& prefix = "") {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    auto ext = e.path().extension();
    if ((ext == ".tga" || ext == ".jpg") && e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  }
  // Numbered frames in their numeric order.
  auto key = [](const std::filesystem::path& p) {
    std::string n = p.stem().string();
    // Splits off the trailing digits, so water1_2 sorts before water1_10. A name without digits
    // gets -1 and precedes the numbered ones of the same stem. For a name made of digits alone, d
    // + 1 wraps to 0 and the stem part is empty.
    size_t d = n.find_last_not_of("0123456789");
    std::string digits = n.substr(d + 1);
    return std::make_pair(n.substr(0, d + 1), digits.empty() ? -1 : std::stoi(digits));
  };
  std::sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  return out;
}

}  // namespace

// Writes the image sheets first, then reads the lights and meshes back and renders them singly and
// as scenes. A failure is remembered in ok while the remaining pictures are still attempted.
bool writePreview(const std::filesystem::path& media, const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  bool ok = true;
  std::vector<std::filesystem::path> sprites, water;
  for (auto& p : imagesIn(media / "textures"))
    (p.filename().string().rfind("water1_", 0) == 0 ? water : sprites).push_back(p);
  // The call stands left of && so that it runs even when ok is already false.
  ok = contactSheet(sprites, dir / "sheet_textures.png") && ok;
  ok = asDrawnSheet(media / "textures", dir / "sheet_as_drawn.png") && ok;
  ok = contactSheet(water, dir / "sheet_water.png") && ok;
  ok = contactSheet(imagesIn(media / "xfiles"), dir / "sheet_mesh_textures.png") && ok;
  // The tiling images repeated 2 × 2, to look at their seams.
  for (const char* name : {"clouds.tga", "water1_0.tga"}) {
    Image img = readTga(media / "textures" / name);
    Image tiled(img.width() * 2, img.height() * 2);
    for (int y = 0; y < tiled.height(); ++y)
      for (int x = 0; x < tiled.width(); ++x) {
        // The remainder starts the image again at its own width and height, which puts the seams
        // in the middle of the picture. An empty image has no pixels to visit, so the division by
        // zero is not reached.
        Rgba c = img.at(x % img.width(), y % img.height());
        tiled.at(x, y) = mix(rgba(0.1f, 0.15f, 0.3f, 1), rgba(c.r, c.g, c.b, 1), c.a);
      }
    ok = writePng(dir / (std::string("tiled_") + name + ".png"), tiled, false) && ok;
  }
  for (const char* name : {"intro.jpg", "font.tga"}) {
    Image img = readImage(media / "textures" / name);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        Rgba c = img.at(x, y);
        // Flattens the alpha onto a dark ground so that the glyphs can be seen; JPEG pixels have
        // alpha 1 and stay as they are.
        img.at(x, y) = mix(rgba(0.15f, 0.15f, 0.2f, 1), rgba(c.r, c.g, c.b, 1), c.a);
      }
    ok = writePng(dir / (std::string(name) + ".png"), img, false) && ok;
  }

  Lights L = readLights(media / "lights1.txt");
  std::map<std::string, LoadedMesh> meshes;
  for (const auto& e : std::filesystem::directory_iterator(media / "xfiles")) {
    if (e.path().extension() != ".x") continue;
    LoadedMesh lm;
    // A mesh that cannot be read is reported and left out, and the others are still rendered.
    if (!readXFile(e.path(), lm)) {
      std::fprintf(stderr, "preview: cannot read back %s\n", e.path().c_str());
      ok = false;
      continue;
    }
    meshes[e.path().filename().string()] = std::move(lm);
  }
  // Every mesh from two sides, framed on its bounds.
  for (auto& [name, lm] : meshes) {
    V3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const Vertex& v : lm.mesh.vertices) {
      // Repeats the half turn that draw applies, so the bounds match the mesh as it will stand in
      // the picture.
      V3 p{-v.p.x, v.p.y, -v.p.z};
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    V3 centre = (lo + hi) * 0.5f;
    float radius = length(hi - lo) * 0.5f;
    Image both(640, 300);
    for (int side = 0; side < 2; ++side) {
      // Angles in radians about the vertical, 0 being a view along +z. The two lie 2.8 apart,
      // about 160 degrees, and so show nearly opposite sides.
      float a = side == 0 ? -0.5f : 2.3f;
      V3 eye = centre + V3{std::sin(a), 0.35f, -std::cos(a)} * (radius * 2.4f);
      // A new raster for each side starts with clear depths; the result is copied into its half of
      // the shared picture.
      Raster r(320, 300, {eye, centre});
      r.sky();
      r.draw(lm, {0, 0, 0}, {1, 1, 1}, {0, 0, 1}, {0, 1, 0}, L);
      for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 320; ++x) both.at(side * 320 + x, y) = r.image().at(x, y);
    }
    label(both, name + "  " + std::to_string(lm.mesh.triangles.size()) + " triangles", 6, 16);
    ok = writePng(dir / ("mesh_" + name + ".png"), both, false) && ok;
  }
  // The scene from the camera: bear at (0, −185, 500), floe group at scale 2.3, far icebergs, a plane overhead.
  auto sceneShot = [&](const std::vector<const char*>& group, const std::string& file) {
    const V3 bear{0, -185, 500};
    Raster r(800, 600, {bear + V3{0, 45, -400}, bear + V3{0, 55, 0}});
    r.sky();
    r.draw(meshes["ice_1.x"], {-1500, -70, 3500}, {2, 1.9f, 2}, {0, 0, 1}, {0, 1, 0}, L);
    r.draw(meshes["ice_2.x"], {1800, -70, 5200}, {2, 1.9f, 2}, normalized({0.4f, 0, 1}), {0, 1, 0}, L);
    r.draw(meshes["ice_2.x"], {-300, -70, 8000}, {2.3f, 1.9f, 2.2f}, normalized({-0.3f, 0, 1}), {0, 1, 0}, L);
    r.draw(meshes["cessna.x"], {-900, 50, 2600}, {8, 8, 8}, normalized({0.3f, 0, -1}), {0, 1, 0}, L);
    V3 fwd = normalized({0.3f, 0, -1});
    // The propeller shares the plane's heading and sits 55 units along it, so changing fwd moves
    // both the nose and the propeller. The body's own heading above has to be changed to match.
    r.draw(meshes["ces_prop.x"], V3{-900, 50, 2600} + fwd * 55 + V3{0, -3, 0}, {8, 8, 8}, fwd, {0, 1, 0}, L);
    r.draw(meshes["resque.x"], {1300, 120, 2200}, {7, 7, 7}, {0, 0, -1}, {0, 1, 0}, L);
    r.draw(meshes["res_prop.x"], V3{1300, 120, 2200} + V3{0, 12, -10}, {7, 7, 7}, {0, 0, -1}, {0, 1, 0}, L);
    // The group shares one position, scale and heading, which keeps its parts aligned with each
    // other.
    for (const char* g : group) r.draw(meshes[g], bear, {2.3f, 2.3f, 2.3f}, {0, 0, 1}, {0, 1, 0}, L);
    // A stand-in for the bear (a pale ellipsoid about a hundred units tall) and markers where the puffs start.
    LoadedMesh proxy;
    // The half height of 50 matches the lift of 50 in the draw call, so the ellipsoid stands with
    // its lowest point at the bear's position.
    proxy.mesh = blob(16, 12, {22, 50, 18}, nullptr);
    proxy.mesh.computeNormals();
    r.draw(proxy, bear + V3{0, 50, 0}, {1, 1, 1}, {0, 0, 1}, {0, 1, 0}, L);
    LoadedMesh marker;
    marker.mesh = blob(8, 6, {3, 3, 3}, nullptr);
    marker.mesh.computeNormals();
    for (V3 off : {V3{85, 70, 50}, V3{85, 70, -10}, V3{-3, 87, -80}})
      r.draw(marker, bear + off, {1, 1, 1}, {0, 0, 1}, {0, 1, 0}, L);
    // The translucent sea at −200.
    LoadedMesh sea;
    sea.mesh.vertices = {{{-6000, -200, -2000}, {0, 1, 0}, 0, 0},
                         {{6000, -200, -2000}, {0, 1, 0}, 1, 0},
                         {{-6000, -200, 10000}, {0, 1, 0}, 0, 1},
                         {{6000, -200, 10000}, {0, 1, 0}, 1, 1}};
    for (auto& v : sea.mesh.vertices) v.p = {-v.p.x, v.p.y, -v.p.z};  // undo the turn
    sea.mesh.triangles = {{0, 2, 1}, {1, 2, 3}};
    sea.mesh.triangleMaterial = {0, 0};
    Image seaTex(1, 1, rgba(0.06f, 0.2f, 0.28f, 1));
    sea.textures.push_back(seaTex);
    Lights flat{rgba(2, 2, 2), {}};
    r.draw(sea, {0, 0, 0}, {1, 1, 1}, {0, 0, 1}, {0, 1, 0}, flat, 0.78f);
    return writePng(dir / file, r.image(), false);
  };
  // The three scenes differ just in the group around the bear; backdrop, camera and lights are the
  // same.
  ok = sceneShot({"iceberg.x", "tree_snow.x"}, "scene_start.png") && ok;
  ok = sceneShot({"iceberg.x", "tree_gre.x", "toys.x", "lights_r.x"}, "scene_green.png") && ok;
  ok = sceneShot({"iceberg.x", "tree_2.x"}, "scene_stage2.png") && ok;
  if (!ok) std::fprintf(stderr, "preview: some pictures were not written\n");
  return ok;
}

}  // namespace floeplay::mediagen
