/*
 * Turns a text X file into one indexed mesh whose triangles are grouped by material. The Lexer
 * cuts the buffer into tokens, the Parser builds a tree of frames and pending meshes from them,
 * walk() carries the frame matrices down that tree while addMesh() flattens the meshes into a
 * Merge, and readText() sorts and renumbers the result. Material references can be looked up only
 * after the whole parse, because a name may be defined after its use. Failures travel up as false,
 * with the reason placed in the XLoadError by the reading functions. computeNormals() is a
 * separate step for the caller, which replaces whatever normals the mesh holds.
 */
#include "platform/xfile/XMesh.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>

#include "platform/file/OutsideFile.h"
#include "platform/gfx/Matrix4.h"

namespace floeplay::xfile {

namespace {

// ---- Tokens -------------------------------------------------------------------------------------------------

enum class Tok { End, Name, Number, String, Guid, LBrace, RBrace, Comma, Semicolon, Other, Error };

// The text is a view into the file buffer, so a token must not outlive it; anything kept longer is
// copied into a std::string. It stays empty for End and Error, and a String's text leaves out the
// quotes.
struct Token {
  Tok type = Tok::End;
  std::string_view text;
  int line = 1;
};

// Counts the characters between the angle brackets: '>' is accepted at offset 65 from '<' at the
// latest. The bound stops a stray '<' from swallowing the rest of the file.
constexpr size_t kMaxGuidChars = 64;

bool isNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
// Digits, '-' and '.' may follow the first character, so "Body-1.001" is one name rather than a
// name and a number.
bool isNameChar(char c) {
  return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
// Deliberately loose: "1-2" comes out as a single Number token, and number() or integer() then
// rejects it because the conversion does not reach its end.
bool isNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

// Holds one token of lookahead. Once peek() has scanned, p_ already stands behind the peeked
// token, and next() hands that token out before scanning again.
class Lexer {
 public:
  Lexer(const char* begin, const char* end) : p_(begin), end_(end) {}

  Token next() {
    if (hasPeek_) {
      hasPeek_ = false;
      return peeked_;
    }
    return scan();
  }
  const Token& peek() {
    if (!hasPeek_) {
      peeked_ = scan();
      hasPeek_ = true;
    }
    return peeked_;
  }
  // Bytes not yet read; every count in the file is capped by it.
  size_t bytesLeft() const { return static_cast<size_t>(end_ - p_); }
  // With a token peeked this is that token's line; otherwise it is the line the scan has reached,
  // which can be earlier than the line of the token still to come.
  int line() const { return hasPeek_ ? peeked_.line : line_; }

 private:
  Token scan() {
    skipSpaceAndComments();
    Token t;
    t.line = line_;
    // At the end of the buffer the token keeps its default type End, and asking again gives End
    // again.
    if (p_ >= end_) return t;
    const char* start = p_;
    const char c = *p_;
    if (isNameStart(c)) {
      while (p_ < end_ && isNameChar(*p_)) ++p_;
      t.type = Tok::Name;
    } else if ((c >= '0' && c <= '9') || c == '-' || c == '+' ||
               (c == '.' && p_ + 1 < end_ && p_[1] >= '0' && p_[1] <= '9')) {
      while (p_ < end_ && isNumberChar(*p_)) ++p_;
      t.type = Tok::Number;
    } else if (c == '"') {
      ++p_;
      while (p_ < end_ && *p_ != '"') {
        // Strings may span lines, so their newlines are counted here too; otherwise later error
        // messages would name too low a line.
        if (*p_ == '\n') ++line_;
        ++p_;
      }
      if (p_ >= end_) {
        t.type = Tok::Error;
        return t;
      }
      t.type = Tok::String;
      // There are no escapes: a backslash is kept as an ordinary character and the next quote ends
      // the string.
      t.text = std::string_view(start + 1, static_cast<size_t>(p_ - start - 1));
      ++p_;
      return t;
    } else if (c == '<') {
      while (p_ < end_ && *p_ != '>' && static_cast<size_t>(p_ - start) <= kMaxGuidChars) ++p_;
      if (p_ >= end_ || *p_ != '>') {
        t.type = Tok::Error;
        return t;
      }
      ++p_;
      t.type = Tok::Guid;
    } else {
      ++p_;
      // A '.' without a digit after it ends up here as Other, as do brackets such as '[' in
      // template bodies, which skipBody() passes over.
      t.type = c == '{'   ? Tok::LBrace
               : c == '}' ? Tok::RBrace
               : c == ',' ? Tok::Comma
               : c == ';' ? Tok::Semicolon
                          : Tok::Other;
    }
    t.text = std::string_view(start, static_cast<size_t>(p_ - start));
    return t;
  }

  void skipSpaceAndComments() {
    while (p_ < end_) {
      const char c = *p_;
      if (c == '\n') {
        ++line_;
        ++p_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++p_;
      } else if (c == '#' || (c == '/' && p_ + 1 < end_ && p_[1] == '/')) {
        while (p_ < end_ && *p_ != '\n') ++p_;
      } else {
        break;
      }
    }
  }

  const char* p_;
  const char* end_;
  int line_ = 1;
  Token peeked_;
  bool hasPeek_ = false;
};

// ---- What the parse collects --------------------------------------------------------------------------------

struct Vec3f {
  float x = 0, y = 0, z = 0;
};

// A material slot of one mesh: inline, or a reference by name resolved once the whole file is read.
struct MaterialSlot {
  XMaterial material;
  std::string reference;  // empty for inline materials
};

// One Mesh object as read, in its own frame's coordinates. A four-cornered face followed by a
// triangle gives seven corners and faceStart {0, 4, 7}, so face f owns the corners from
// faceStart[f] up to, but not including, faceStart[f + 1].
struct PendingMesh {
  std::vector<Vec3f> positions;
  std::vector<uint32_t> faceStart;  // into corners; faceStart.size() == faces + 1
  std::vector<uint32_t> corners;    // position indices
  std::vector<Vec3f> normals;
  std::vector<uint32_t> normalCorners;  // aligned with corners, when hasNormals
  bool hasNormals = false;
  std::vector<float> texcoords;  // u, v per position, when hasTexcoords
  bool hasTexcoords = false;
  std::vector<uint32_t> faceMaterial;  // per face, into slots
  std::vector<MaterialSlot> slots;

  // Needs the leading 0 that parseMeshBody() pushes before any face; with an empty faceStart the
  // subtraction would wrap.
  uint32_t faceCount() const { return static_cast<uint32_t>(faceStart.size() - 1); }
  uint32_t cornersOf(uint32_t f) const { return faceStart[f + 1] - faceStart[f]; }
};

struct FrameNode;
// One of the two pointers is set and the other is null. Keeping frames and meshes in one list
// preserves their order in the file, which decides the order of the merged slots and vertices.
struct FrameItem {
  std::unique_ptr<FrameNode> frame;
  std::unique_ptr<PendingMesh> mesh;
};
struct FrameNode {
  // Keeps Matrix4's default when the frame has no FrameTransformMatrix, as the root does.
  Matrix4 local;
  std::vector<FrameItem> items;  // in file order
};

// Opaque white, used for a mesh that comes without materials, so that its faces still have a slot
// to point to.
XMaterial defaultMaterial() {
  XMaterial m;
  m.material.diffuse = {1, 1, 1, 1};
  return m;
}

// ---- Parser -------------------------------------------------------------------------------------------------

class Parser {
 public:
  // The buffer is not copied and has to stay in place while the parser runs. The tree, the names
  // and the message own their data.
  Parser(const char* begin, const char* end) : lex_(begin, end) {}

  // Reads top-level objects until the end of the file and hangs frames and meshes under root.
  // Templates and loose references are checked for form and dropped. After false, root may hold a
  // partial tree.
  bool parseFile(FrameNode* root) {
    for (;;) {
      Token t = lex_.next();
      switch (t.type) {
        case Tok::End:
          return true;
        case Tok::Name:
          if (t.text == "template") {
            if (!skipTemplate()) return false;
          } else if (!parseObject(t, root, 0)) {
            return false;
          }
          break;
        case Tok::LBrace:
          if (!skipReference()) return false;
          break;
        case Tok::Comma:
        case Tok::Semicolon:
          break;
        default:
          return fail(t, "unexpected token");
      }
    }
  }

  const std::string& message() const { return message_; }
  // Holds materials defined on their own as well as named ones written inline in a mesh's list,
  // keyed by name. It is complete only after parseFile() has returned true.
  std::map<std::string, XMaterial, std::less<>>& namedMaterials() { return named_; }

 private:
  bool fail(const Token& t, const char* what) { return failAt(t.line, what, t.type == Tok::End); }
  bool failAt(int line, const char* what, bool atEnd = false) {
    // The first failure wins, so a caller further up cannot replace a precise message with a
    // vaguer one.
    if (message_.empty()) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "line %d: %s", line, atEnd ? "file ends too early" : what);
      message_ = buf;
    }
    return false;
  }

  // Lists in the file separate values with ';' and ','; exporters differ in which they write where, so both are
  // taken as separators and the counts alone decide the structure.
  void skipSeparators() {
    while (lex_.peek().type == Tok::Comma || lex_.peek().type == Tok::Semicolon) lex_.next();
  }

  // On failure *out is left untouched. The token must convert as a whole: "1.5" passes, "1-2"
  // stops after the 1 and is refused, and so is "1e99", which does not fit a float.
  bool number(float* out) {
    skipSeparators();
    Token t = lex_.next();
    if (t.type != Tok::Number) return fail(t, "expected a number");
    const char* first = t.text.data();
    // std::from_chars does not accept a leading '+', so it is stepped over here.
    if (*first == '+') ++first;
    float v = 0;
    auto [ptr, ec] = std::from_chars(first, t.text.data() + t.text.size(), v);
    if (ec != std::errc() || ptr != t.text.data() + t.text.size() || !std::isfinite(v)) {
      return fail(t, "bad number");
    }
    *out = v;
    return true;
  }

  // Stricter than number(): std::from_chars refuses a sign for an unsigned type, "3.0" leaves ".0"
  // unread, and a value above 4294967295 is reported as out of range.
  bool integer(uint32_t* out) {
    skipSeparators();
    Token t = lex_.next();
    if (t.type != Tok::Number) return fail(t, "expected a whole number");
    uint32_t v = 0;
    auto [ptr, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    if (ec != std::errc() || ptr != t.text.data() + t.text.size()) return fail(t, "bad whole number");
    *out = v;
    return true;
  }

  // A count of items that follow: each takes at least one byte, so more items than bytes left is a bad file.
  bool count(uint32_t* out) {
    // Taken before integer() consumes the token, since the lexer may be further on by the time the
    // size is compared.
    const int line = lex_.line();
    if (!integer(out)) return false;
    if (*out > lex_.bytesLeft()) return failAt(line, "count larger than the file");
    return true;
  }

  bool expect(Tok type, const char* what) {
    Token t = lex_.next();
    if (t.type != type) return fail(t, what);
    return true;
  }

  // After a data object's own values: separators, then '}'.
  bool closeObject() {
    skipSeparators();
    return expect(Tok::RBrace, "expected '}'");
  }

  // Skips up to and including the '}' that matches an already read '{'.
  bool skipBody() {
    // Braces inside strings, GUIDs and comments do not count, because the lexer has already
    // absorbed them into other tokens or skipped them.
    int depth = 1;
    while (depth > 0) {
      Token t = lex_.next();
      // At the end of the file fail() swaps this text for "file ends too early", so the wording
      // here appears just for an Error token.
      if (t.type == Tok::End || t.type == Tok::Error) return fail(t, "unterminated string or GUID");
      if (t.type == Tok::LBrace) ++depth;
      if (t.type == Tok::RBrace) --depth;
    }
    return true;
  }

  bool skipTemplate() {
    Token name = lex_.next();
    if (name.type != Tok::Name) return fail(name, "expected a template name");
    if (!expect(Tok::LBrace, "expected '{'")) return false;
    return skipBody();
  }

  // `{ Name }` or `{ Name <guid> }` or `{ <guid> }`, the '{' already read. Returns the name, if any.
  bool reference(std::string* name) {
    // An empty `{ }` also passes and leaves *name as it was; parseMaterialList() therefore checks
    // for an empty name itself.
    Token t = lex_.next();
    if (t.type == Tok::Name) {
      if (name) *name = std::string(t.text);
      t = lex_.next();
    }
    if (t.type == Tok::Guid) t = lex_.next();
    if (t.type != Tok::RBrace) return fail(t, "bad reference");
    return true;
  }
  bool skipReference() { return reference(nullptr); }

  // Reads `[name] [<guid>] {` after the type name; the name goes to *name.
  bool openObject(std::string* name) {
    Token t = lex_.next();
    if (t.type == Tok::Name) {
      if (name) *name = std::string(t.text);
      t = lex_.next();
    }
    if (t.type != Tok::LBrace) return fail(t, "expected '{'");
    // Peeked rather than taken: when it is not a GUID, it is the first token of the object's body
    // and must remain for the caller.
    if (lex_.peek().type == Tok::Guid) lex_.next();
    return true;
  }

  // Handles an object whose type name has just been read. The depth check bounds the recursion
  // here and also in walk(), which descends the same tree. Types not handled below are skipped
  // with everything inside them.
  bool parseObject(const Token& type, FrameNode* parent, int depth) {
    if (depth >= kMaxNesting) return fail(type, "objects nested too deeply");
    std::string name;
    if (!openObject(&name)) return false;
    if (type.text == "Frame") {
      auto frame = std::make_unique<FrameNode>();
      if (!parseFrameBody(frame.get(), depth + 1)) return false;
      // Attached only after its body has parsed, so a failed frame is freed at once and does not
      // appear in the tree.
      parent->items.push_back({std::move(frame), nullptr});
      return true;
    }
    if (type.text == "Mesh") {
      auto mesh = std::make_unique<PendingMesh>();
      if (!parseMeshBody(mesh.get(), depth + 1)) return false;
      parent->items.push_back({nullptr, std::move(mesh)});
      return true;
    }
    if (type.text == "Material") {
      XMaterial m;
      if (!parseMaterialBody(&m, depth + 1)) return false;
      // emplace() keeps the first material of a given name; a later one with the same name is
      // ignored. A material without a name here could not be referred to, so it is dropped.
      if (!name.empty()) named_.emplace(std::move(name), std::move(m));
      return true;
    }
    return skipBody();
  }

  bool parseFrameBody(FrameNode* frame, int depth) {
    for (;;) {
      skipSeparators();
      Token t = lex_.next();
      if (t.type == Tok::RBrace) return true;
      if (t.type == Tok::LBrace) {
        if (!skipReference()) return false;
      } else if (t.type == Tok::Name && t.text == "FrameTransformMatrix") {
        if (!openObject(nullptr)) return false;
        // Read row by row. The last row carries the translation, which is where transformPoint()
        // looks for it. A second matrix in the same frame overwrites the first.
        for (int r = 0; r < 4; ++r) {
          for (int c = 0; c < 4; ++c) {
            if (!number(&frame->local.m[r][c])) return false;
          }
        }
        if (!closeObject()) return false;
      } else if (t.type == Tok::Name) {
        // depth was already raised by the parseObject() call that opened this frame, so it is
        // passed on unchanged.
        if (!parseObject(t, frame, depth)) return false;
      } else {
        return fail(t, "unexpected token in Frame");
      }
    }
  }

  bool vectors(uint32_t n, std::vector<Vec3f>* out) {
    // n has been through count(), so this reserves at most one Vec3f for each byte left in the
    // file, not whatever number the file claims.
    out->reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
      Vec3f v;
      if (!number(&v.x) || !number(&v.y) || !number(&v.z)) return false;
      out->push_back(v);
    }
    return true;
  }

  // Positions and faces come first and in that order; the child objects after them may come in any
  // order, as each is checked against the faces or positions already read. If a kind of child is
  // repeated, the later one replaces the earlier.
  bool parseMeshBody(PendingMesh* mesh, int depth) {
    uint32_t vertexCount = 0, faceCount = 0;
    if (!count(&vertexCount) || !vectors(vertexCount, &mesh->positions)) return false;
    if (!count(&faceCount)) return false;
    mesh->faceStart.reserve(size_t(faceCount) + 1);
    mesh->faceStart.push_back(0);
    for (uint32_t f = 0; f < faceCount; ++f) {
      uint32_t n = 0;
      const int line = lex_.line();
      if (!count(&n)) return false;
      // Fewer than three corners make no triangle. Refusing them here means each face yields at
      // least one in addMesh().
      if (n < 3) return failAt(line, "face with fewer than three corners");
      for (uint32_t i = 0; i < n; ++i) {
        uint32_t index = 0;
        const int at = lex_.line();
        if (!integer(&index)) return false;
        // This check is what lets addMesh() index positions, and texcoords, without testing again.
        if (index >= vertexCount) return failAt(at, "vertex index out of range");
        mesh->corners.push_back(index);
      }
      mesh->faceStart.push_back(static_cast<uint32_t>(mesh->corners.size()));
    }
    for (;;) {
      skipSeparators();
      Token t = lex_.next();
      if (t.type == Tok::RBrace) return true;
      if (t.type == Tok::LBrace) {
        if (!skipReference()) return false;
        continue;
      }
      if (t.type != Tok::Name) return fail(t, "unexpected token in Mesh");
      if (depth >= kMaxNesting) return fail(t, "objects nested too deeply");
      if (t.text == "MeshNormals") {
        if (!openObject(nullptr) || !parseNormals(mesh)) return false;
      } else if (t.text == "MeshTextureCoords") {
        if (!openObject(nullptr) || !parseTexcoords(mesh)) return false;
      } else if (t.text == "MeshMaterialList") {
        if (!openObject(nullptr) || !parseMaterialList(mesh, depth + 1)) return false;
      } else {
        if (!openObject(nullptr) || !skipBody()) return false;
      }
    }
  }

  // Normals have their own index list, which must run parallel to corners because addMesh() reads
  // both with the same position c. That is why the face count and the corner count of each face
  // have to match the mesh exactly.
  bool parseNormals(PendingMesh* mesh) {
    uint32_t n = 0, faces = 0;
    mesh->normals.clear();
    mesh->normalCorners.clear();
    if (!count(&n) || !vectors(n, &mesh->normals)) return false;
    int line = lex_.line();
    if (!count(&faces)) return false;
    if (faces != mesh->faceCount()) return failAt(line, "normal faces do not match the mesh faces");
    mesh->normalCorners.reserve(mesh->corners.size());
    for (uint32_t f = 0; f < faces; ++f) {
      uint32_t corners = 0;
      line = lex_.line();
      if (!count(&corners)) return false;
      if (corners != mesh->cornersOf(f)) return failAt(line, "normal face corners do not match the mesh face");
      for (uint32_t i = 0; i < corners; ++i) {
        uint32_t index = 0;
        line = lex_.line();
        if (!integer(&index)) return false;
        if (index >= n) return failAt(line, "normal index out of range");
        mesh->normalCorners.push_back(index);
      }
    }
    // Set last, when the indices are complete, because addMesh() trusts the flag and does no size
    // check.
    mesh->hasNormals = true;
    return skipRest();
  }

  bool parseTexcoords(PendingMesh* mesh) {
    uint32_t n = 0;
    const int line = lex_.line();
    if (!count(&n)) return false;
    if (n != mesh->positions.size()) return failAt(line, "texture coordinates do not match the vertices");
    mesh->texcoords.clear();
    mesh->texcoords.reserve(size_t(n) * 2);
    // Two numbers per position, so position p has u at 2p and v at 2p + 1.
    for (uint32_t i = 0; i < n * 2; ++i) {
      float v = 0;
      if (!number(&v)) return false;
      mesh->texcoords.push_back(v);
    }
    mesh->hasTexcoords = true;
    return skipRest();
  }

  // Nested objects a reader of ours does not use, then the closing '}'.
  bool skipRest() {
    for (;;) {
      skipSeparators();
      Token t = lex_.next();
      if (t.type == Tok::RBrace) return true;
      if (t.type == Tok::LBrace) {
        if (!skipReference()) return false;
      } else if (t.type == Tok::Name) {
        if (!openObject(nullptr) || !skipBody()) return false;
      } else {
        return fail(t, "unexpected token");
      }
    }
  }

  // Reads how many materials there are, a material index per face, then the materials themselves.
  // On success faceMaterial has one entry per face and each entry is a valid index into slots.
  bool parseMaterialList(PendingMesh* mesh, int depth) {
    uint32_t materials = 0, indexCount = 0;
    if (!count(&materials)) return false;
    int line = lex_.line();
    if (!count(&indexCount)) return false;
    const uint32_t faces = mesh->faceCount();
    if (indexCount > faces) return failAt(line, "more material indices than faces");
    mesh->faceMaterial.clear();
    mesh->faceMaterial.reserve(faces);
    for (uint32_t i = 0; i < indexCount; ++i) {
      uint32_t index = 0;
      line = lex_.line();
      if (!integer(&index)) return false;
      if (index >= materials) return failAt(line, "material index out of range");
      mesh->faceMaterial.push_back(index);
    }
    // Faces past the listed ones keep the last listed material.
    const uint32_t last = indexCount > 0 ? mesh->faceMaterial.back() : 0;
    // With four faces and the indices 0, 1 the result is {0, 1, 1, 1}. A single index thus covers
    // the whole mesh, and no index at all means slot 0.
    mesh->faceMaterial.resize(faces, last);
    mesh->slots.clear();
    for (;;) {
      skipSeparators();
      Token t = lex_.next();
      if (t.type == Tok::RBrace) break;
      if (t.type == Tok::LBrace) {
        MaterialSlot slot;
        const int at = t.line;
        if (!reference(&slot.reference)) return false;
        if (slot.reference.empty()) return failAt(at, "material reference without a name");
        // Only the name is stored; readText() fills in the material once the entire file is known.
        mesh->slots.push_back(std::move(slot));
      } else if (t.type == Tok::Name && t.text == "Material") {
        if (depth >= kMaxNesting) return fail(t, "objects nested too deeply");
        std::string name;
        MaterialSlot slot;
        if (!openObject(&name) || !parseMaterialBody(&slot.material, depth + 1)) return false;
        // Copied, not moved, because the slot below still needs it. Registering it lets other
        // meshes refer to a material that was written inline here.
        if (!name.empty()) named_.emplace(std::move(name), slot.material);
        mesh->slots.push_back(std::move(slot));
      } else if (t.type == Tok::Name) {
        if (!openObject(nullptr) || !skipBody()) return false;
      } else {
        return fail(t, "unexpected token in MeshMaterialList");
      }
    }
    // The indices were checked against the announced count, so they are valid for slots only if
    // exactly that many materials followed.
    if (mesh->slots.size() != materials) return failAt(lex_.line(), "material count does not match the materials");
    // With no materials no index could pass the range check, so the faces all hold 0 and need one
    // slot there.
    if (materials == 0 && faces > 0) mesh->slots.push_back({defaultMaterial(), {}});
    return true;
  }

  // The eleven numbers have a fixed order: diffuse with alpha, power, specular, emissive. The last
  // two have no alpha in the file and are given 1.
  bool parseMaterialBody(XMaterial* m, int /*depth*/) {
    gfx::Material& mat = m->material;
    if (!number(&mat.diffuse.r) || !number(&mat.diffuse.g) || !number(&mat.diffuse.b) || !number(&mat.diffuse.a) ||
        !number(&mat.power) || !number(&mat.specular.r) || !number(&mat.specular.g) || !number(&mat.specular.b) ||
        !number(&mat.emissive.r) || !number(&mat.emissive.g) || !number(&mat.emissive.b)) {
      return false;
    }
    mat.specular.a = 1;
    mat.emissive.a = 1;
    for (;;) {
      skipSeparators();
      Token t = lex_.next();
      if (t.type == Tok::RBrace) return true;
      if (t.type == Tok::LBrace) {
        if (!skipReference()) return false;
      } else if (t.type == Tok::Name && t.text == "TextureFilename") {
        if (!openObject(nullptr)) return false;
        skipSeparators();
        Token s = lex_.next();
        if (s.type != Tok::String) return fail(s, "expected a texture file name");
        // Copied out of the file buffer. If there are several TextureFilename objects, the last
        // one stays.
        m->texture = std::string(s.text);
        if (!closeObject()) return false;
      } else if (t.type == Tok::Name) {
        if (!openObject(nullptr) || !skipBody()) return false;
      } else {
        return fail(t, "unexpected token in Material");
      }
    }
  }

  Lexer lex_;
  std::string message_;
  std::map<std::string, XMaterial, std::less<>> named_;
};

// ---- Merging into one mesh ----------------------------------------------------------------------------------

struct Merge {
  std::vector<gfx::MeshVertex> vertices;  // before compaction, one per distinct (position, normal) of a mesh
  std::vector<uint32_t> triangles;        // three vertex indices each
  // One entry per triangle: entry t belongs to triangles[3t] to triangles[3t + 2]. It indexes the
  // merged slots, not those of a single mesh.
  std::vector<uint32_t> triangleMaterial;
  std::vector<MaterialSlot> slots;
};

// Treats p as a row vector with a fourth component of 1, so row 3 is added as the translation. The
// fourth column is ignored.
Vec3f transformPoint(const Matrix4& m, const Vec3f& p) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

// Normals go through the inverse transpose, so a scaled frame keeps them perpendicular to their faces.
Vec3f transformNormal(const Matrix4& inverse, const Vec3f& n) {
  // Swapping row and column in the lookup applies the transpose without building it. With x scaled
  // by 2 the inverse holds 0.5 there, so (1, 1, 0) becomes (0.5, 1, 0) before it is normalised.
  Vec3f r{n.x * inverse.m[0][0] + n.y * inverse.m[0][1] + n.z * inverse.m[0][2],
          n.x * inverse.m[1][0] + n.y * inverse.m[1][1] + n.z * inverse.m[1][2],
          n.x * inverse.m[2][0] + n.y * inverse.m[2][1] + n.z * inverse.m[2][2]};
  const float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  // A zero or non-finite length would make the division produce useless values, so such a vector
  // is returned unscaled.
  if (len > 0 && std::isfinite(len)) {
    r.x /= len;
    r.y /= len;
    r.z /= len;
  }
  return r;
}

// False when the merged mesh would pass kMaxMeshVertices.
bool addMesh(const PendingMesh& mesh, const Matrix4& world, Merge* merge) {
  Matrix4 inverse;
  if (!matrixInverse(world, &inverse)) {
    // A flattening frame: the normals keep their direction through the plain matrix instead.
    inverse = Matrix4{};
    // Stored transposed because transformNormal() transposes again; the two cancel out and the
    // normal is multiplied by the upper 3x3 part of world.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) inverse.m[c][r] = world.m[r][c];
  }
  // Moves this mesh's slot numbers behind those already merged: if earlier meshes brought two
  // slots, material 1 of this mesh becomes slot 3.
  const uint32_t slotBase = static_cast<uint32_t>(merge->slots.size());
  if (mesh.slots.empty()) {
    merge->slots.push_back({defaultMaterial(), {}});
  } else {
    merge->slots.insert(merge->slots.end(), mesh.slots.begin(), mesh.slots.end());
  }
  // The vertex made of each (position, normal) pair so far.
  std::unordered_map<uint64_t, uint32_t> made;
  std::vector<uint32_t> face;
  for (uint32_t f = 0; f < mesh.faceCount(); ++f) {
    face.clear();
    for (uint32_t c = mesh.faceStart[f]; c < mesh.faceStart[f + 1]; ++c) {
      const uint32_t p = mesh.corners[c];
      const uint32_t n = mesh.hasNormals ? mesh.normalCorners[c] : 0;
      // Position in the upper 32 bits, normal in the lower, so no two pairs share a key. The value
      // offered is the index the vertex will get if it is new. Without normals the lower half is
      // 0, giving one vertex per used position. The map belongs to a single call because both
      // indices are local to the mesh.
      auto [it, fresh] = made.try_emplace(uint64_t(p) << 32 | n, static_cast<uint32_t>(merge->vertices.size()));
      const uint32_t vertex = it->second;
      if (fresh) {
        // Every vertex made is used by a face, so going past the limit here is final.
        if (merge->vertices.size() >= kMaxMeshVertices) return false;
        gfx::MeshVertex v{};
        const Vec3f pos = transformPoint(world, mesh.positions[p]);
        v.x = pos.x;
        v.y = pos.y;
        v.z = pos.z;
        if (mesh.hasNormals) {
          const Vec3f nn = transformNormal(inverse, mesh.normals[n]);
          v.nx = nn.x;
          v.ny = nn.y;
          v.nz = nn.z;
        }
        // Texture coordinates belong to the position, so they need no part in the key.
        if (mesh.hasTexcoords) {
          v.u = mesh.texcoords[size_t(p) * 2];
          v.v = mesh.texcoords[size_t(p) * 2 + 1];
        }
        merge->vertices.push_back(v);
      }
      face.push_back(vertex);
    }
    // A fan around the first corner keeps the face's winding.
    const uint32_t material = slotBase + (mesh.slots.empty()          ? 0
                                          : mesh.faceMaterial.empty() ? 0
                                                                      : mesh.faceMaterial[f]);
    // A face of n corners gives n - 2 triangles: corners a, b, c, d become (a, b, c) and (a, c,
    // d). The triangles share one material entry value.
    for (size_t i = 1; i + 1 < face.size(); ++i) {
      merge->triangles.push_back(face[0]);
      merge->triangles.push_back(face[i]);
      merge->triangles.push_back(face[i + 1]);
      merge->triangleMaterial.push_back(material);
    }
  }
  return true;
}

// Depth first and in file order. False means that addMesh() reached the vertex limit, which is how
// readText() can give a fixed message for it.
bool walk(const FrameNode& node, const Matrix4& parent, Merge* merge) {
  // Row vectors: a child's points go through its own matrix first, then its parent's.
  const Matrix4 world = matrixMultiply(node.local, parent);
  for (const FrameItem& item : node.items) {
    if (item.mesh && !addMesh(*item.mesh, world, merge)) return false;
    if (item.frame && !walk(*item.frame, world, merge)) return false;
  }
  return true;
}

// Returns false so that callers can report and leave in one statement; error may be null.
bool failWith(XLoadError* error, XFileError kind, std::string message) {
  if (error) {
    error->kind = kind;
    error->message = std::move(message);
  }
  return false;
}

}  // namespace

namespace {

// *out is emptied first and filled in the last step, so a failure leaves an empty mesh rather than
// half of one.
bool readText(const char* data, size_t size, XMesh* out, XLoadError* error) {
  *out = XMesh{};
  if (error) *error = XLoadError{};
  constexpr size_t kHeaderBytes = 16;
  // The size is tested before any byte is read, and it also covers the three four-byte fields
  // taken from the header below.
  if (size < kHeaderBytes || std::memcmp(data, "xof ", 4) != 0) {
    return failWith(error, XFileError::Malformed, "not an X file");
  }
  const std::string_view version(data + 4, 4), format(data + 8, 4), floatSize(data + 12, 4);
  // Tested before the general header check so that these formats are reported as Unsupported
  // instead of Malformed.
  if (format == "bin " || format == "tzip" || format == "bzip") {
    return failWith(error, XFileError::Unsupported, "binary and compressed X files are not supported");
  }
  if ((version != "0302" && version != "0303") || format != "txt " || (floatSize != "0032" && floatSize != "0064")) {
    return failWith(error, XFileError::Malformed, "not a text X file of a known version");
  }

  FrameNode root;
  // The header's 16 bytes are skipped, but the rest of its line is still read, so line numbers in
  // messages match the file.
  Parser parser(data + kHeaderBytes, data + size);
  if (!parser.parseFile(&root)) return failWith(error, XFileError::Malformed, parser.message());

  Merge merge;
  if (!walk(root, Matrix4{}, &merge)) return failWith(error, XFileError::Malformed, "more than 65535 vertices");
  if (merge.triangles.empty()) return failWith(error, XFileError::Malformed, "no faces in the file");
  for (MaterialSlot& slot : merge.slots) {
    if (slot.reference.empty()) continue;
    auto it = parser.namedMaterials().find(slot.reference);
    if (it == parser.namedMaterials().end()) {
      return failWith(error, XFileError::Malformed, "unknown material \"" + slot.reference + "\"");
    }
    // Copied, since several slots may refer to the same material.
    slot.material = it->second;
  }

  // Faces grouped by material (stable, so each group keeps file order), vertices renumbered in order of first
  // use so each subset's vertices lie together.
  const size_t materialCount = merge.slots.size();
  // A counting sort. For triangle materials {1, 0, 1} and two slots the counts are {0, 1, 2} and
  // the running sums {0, 1, 3}: slot 0 has face 0, slot 1 has faces 1 and 2.
  std::vector<uint32_t> firstFace(materialCount + 1, 0);
  for (uint32_t m : merge.triangleMaterial) ++firstFace[m + 1];
  for (size_t m = 0; m < materialCount; ++m) firstFace[m + 1] += firstFace[m];
  const size_t triangleCount = merge.triangleMaterial.size();
  std::vector<uint32_t> order(triangleCount);
  {
    // A separate cursor per material, so firstFace keeps the group starts needed below. In the
    // example above, order becomes {1, 0, 2}.
    std::vector<uint32_t> next(firstFace.begin(), firstFace.end() - 1);
    for (uint32_t t = 0; t < triangleCount; ++t) order[next[merge.triangleMaterial[t]]++] = t;
  }
  // UINT32_MAX marks a vertex that has no new number yet.
  std::vector<uint32_t> renumber(merge.vertices.size(), UINT32_MAX);
  XMesh mesh;
  mesh.indices.reserve(triangleCount * 3);
  mesh.subsets.resize(materialCount);
  for (size_t m = 0; m < materialCount; ++m) {
    XSubset& subset = mesh.subsets[m];
    subset.faceStart = firstFace[m];
    subset.faceCount = firstFace[m + 1] - firstFace[m];
    uint32_t low = UINT32_MAX, high = 0;
    for (uint32_t i = firstFace[m]; i < firstFace[m + 1]; ++i) {
      for (int c = 0; c < 3; ++c) {
        const uint32_t old = merge.triangles[size_t(order[i]) * 3 + c];
        if (renumber[old] == UINT32_MAX) {
          if (mesh.vertices.size() >= kMaxMeshVertices) {
            return failWith(error, XFileError::Malformed, "more than 65535 vertices");
          }
          renumber[old] = static_cast<uint32_t>(mesh.vertices.size());
          mesh.vertices.push_back(merge.vertices[old]);
        }
        const uint32_t v = renumber[old];
        // The range is measured because a vertex shared with an earlier material keeps the number
        // it got there. A subset using vertices 2, 5 and 6 gets start 2 and count 5, including
        // numbers it does not use.
        low = std::min(low, v);
        high = std::max(high, v);
        // The narrowing relies on kMaxMeshVertices being no more than 65536.
        mesh.indices.push_back(static_cast<uint16_t>(v));
      }
    }
    // For a slot without faces, low and high keep their starting values and high - low + 1 would
    // wrap to 2, so its vertex range is left at the defaults.
    if (subset.faceCount > 0) {
      subset.vertexStart = low;
      subset.vertexCount = high - low + 1;
    }
  }
  mesh.materials.reserve(materialCount);
  // One material per slot in the same order as the subsets, including slots without faces, so
  // subset m goes with material m.
  for (MaterialSlot& slot : merge.slots) mesh.materials.push_back(std::move(slot.material));
  *out = std::move(mesh);
  return true;
}

}  // namespace

// Turns an allocation failure anywhere in the reading into an ordinary error result. Other
// exceptions pass through.
bool readXFile(const char* data, size_t size, XMesh* out, XLoadError* error) {
  try {
    return readText(data, size, out, error);
  } catch (const std::bad_alloc&) {
    *out = XMesh{};
    return failWith(error, XFileError::Malformed, "out of memory");
  }
}

bool loadXFile(const std::string& path, XMesh* out, XLoadError* error) {
  *out = XMesh{};
  std::vector<char> bytes;
  // A file above the limit counts as Malformed; the other read failures become CannotRead with the
  // file layer's own description.
  switch (const file::ReadStatus status = file::readWholeFile(path, kMaxXFileBytes, bytes)) {
    case file::ReadStatus::Ok:
      break;
    case file::ReadStatus::TooLarge:
      return failWith(error, XFileError::Malformed, "file too large for an X file");
    default:
      return failWith(error, XFileError::CannotRead, file::describe(status));
  }
  return readXFile(bytes.data(), bytes.size(), out, error);
}

// Gives smooth normals: a vertex shared by several triangles gets the area-weighted mean of their
// directions, while vertices that merely lie at the same place are treated separately.
void computeNormals(XMesh& mesh) {
  for (gfx::MeshVertex& v : mesh.vertices) v.nx = v.ny = v.nz = 0;
  const size_t n = mesh.vertices.size();
  // The bound leaves out one or two trailing indices that do not make a whole triangle.
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const uint16_t ia = mesh.indices[i], ib = mesh.indices[i + 1], ic = mesh.indices[i + 2];
    if (ia >= n || ib >= n || ic >= n) continue;
    gfx::MeshVertex& a = mesh.vertices[ia];
    gfx::MeshVertex& b = mesh.vertices[ib];
    gfx::MeshVertex& c = mesh.vertices[ic];
    // For a = (0, 0, 0), b = (1, 0, 0), c = (0, 1, 0) the edges give the sum (0, 0, 1). Reversing
    // the triangle's winding turns the normal round.
    const float e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
    const float e2x = c.x - a.x, e2y = c.y - a.y, e2z = c.z - a.z;
    // The cross product's length is twice the face's area, which is the weight.
    const float nx = e1y * e2z - e1z * e2y;
    const float ny = e1z * e2x - e1x * e2z;
    const float nz = e1x * e2y - e1y * e2x;
    for (gfx::MeshVertex* v : {&a, &b, &c}) {
      v->nx += nx;
      v->ny += ny;
      v->nz += nz;
    }
  }
  for (gfx::MeshVertex& v : mesh.vertices) {
    const float len = std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz);
    if (len > 0 && std::isfinite(len)) {
      v.nx /= len;
      v.ny /= len;
      v.nz /= len;
    } else {
      // Reached by vertices that no triangle uses, by those with just zero-area triangles, and
      // where the contributions cancel out.
      v.nx = v.ny = v.nz = 0;
    }
  }
}

}  // namespace floeplay::xfile
