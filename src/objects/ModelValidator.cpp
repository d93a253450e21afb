/*
 * Checks untrusted model images before other code reads them by offset, and builds companion file
 * names. A Checker walks the tables from the header down: bones, controllers, sequences with their
 * animation streams, textures and skins, then body parts down to single triangle commands. Each
 * stage relies on counts and ranges proved by earlier ones, so the order matters. The first fault
 * stops the walk and is returned with the file it is blamed on; an empty message means the set was
 * accepted. The main file can be checked alone, before its companions are read.
 */
#include "objects/ModelValidator.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace floeplay {

using namespace mdl;

namespace {

// A hostile file can point many channels or meshes at one long stream; the walks below are bounded by this many
// steps in total, far above what any real model needs.
constexpr int64_t kMaxCheckSteps = int64_t{1} << 22;

// Messages longer than 255 characters are cut off, not overrun.
std::string format(const char* fmt, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

// Made for one run: the step count and the result build up in the object and are not reset. Each
// check returns false as soon as a fault is recorded.
class Checker {
 public:
  // mainOnly: only what the main file holds by itself (its companion files are not read yet).
  explicit Checker(const ModelFileSet& set, bool mainOnly = false) : set_(set), mainOnly_(mainOnly) {}

  ModelCheck run();

 private:
  // Held by reference, so the set must outlive the checker. Images are recognised by address, so
  // the checks must be handed members of this set and not copies.
  const ModelFileSet& set_;
  const bool mainOnly_;
  // One budget shared by all streams and meshes of the set, so many small references to the same
  // data add up.
  int64_t steps_ = 0;
  ModelCheck result_;

  // The file of the set that holds img.
  int fileOf(const Image& img) const {
    if (&img == &set_.textureFile) return kTextureFileOfSet;
    for (int k = 1; k <= kMaxGroupFiles; ++k)
      if (&img == &set_.groups[k - 1]) return k;
    return kMainFileOfSet;
  }
  // The first fault found, blamed on the file whose bytes are wrong (the main file unless told).
  bool fail(std::string message) { return fail(std::move(message), set_.main); }
  // Returns false in every case, so a check can report and leave in one statement. A later message
  // does not replace the first.
  bool fail(std::string message, const Image& in) {
    if (result_.why.empty()) {
      result_.why = std::move(message);
      result_.file = fileOf(in);
    }
    return false;
  }
  // count records of size bytes at off lie inside img.
  static bool inside(const Image& img, int64_t off, int64_t count, int64_t size) {
    if (off < 0 || count < 0) return false;
    // off is compared first, so the subtraction cannot go negative, and off is not added to the
    // product, which could overflow. In an image of 1000 bytes, 5 records of 20 at offset 900 just
    // fit (100 <= 100); 6 do not (120 > 100).
    return off <= static_cast<int64_t>(img.size()) && count * size <= static_cast<int64_t>(img.size()) - off;
  }
  // Checks a header count against its limit and the table it describes against the image. The
  // image must already be known to hold a full header. With a count of 0 the offset is not looked
  // at, so callers must not read through it. A limit of INT32_MAX leaves the file size as the real
  // bound.
  bool table(const Image& img, const char* what, int hdrCount, int hdrOffset, int size, int64_t limit) {
    int32_t count = readI32(img, hdrCount);
    if (count < 0 || count > limit)
      return fail(format("%s count %d is outside 0..%lld", what, count, (long long)limit), img);
    if (count > 0 && !inside(img, readI32(img, hdrOffset), count, size))
      return fail(format("%s table lies outside the file", what), img);
    return true;
  }
  bool step() {
    if (++steps_ > kMaxCheckSteps) return fail("too much animation or triangle data to check");
    return true;
  }

  bool bones();
  bool controllers();
  bool sequences();
  bool stream(const Image& img, int64_t start, int64_t frames, int seq, int bone, int channel);
  bool textures();
  bool bodyParts();
  bool submodel(int64_t off, int part, int index);
  bool commands(const Image& img, int64_t off, int vertices, int normals, int* triangles, int part, int sub, int mesh);
};

bool Checker::bones() {
  const Image& m = set_.main;
  if (!table(m, "bone", kHdrBoneCount, kHdrBoneOffset, kBoneSize, kMaxBones)) return false;
  int count = readI32(m, kHdrBoneCount);
  // This count is not checked yet, but it serves only as a bound here; controllers() runs next and
  // refuses a bad one.
  int controllers = readI32(m, kHdrControllerCount);
  int64_t base = readI32(m, kHdrBoneOffset);
  for (int b = 0; b < count; ++b) {
    int64_t at = base + int64_t{b} * kBoneSize;
    int parent = readI32(m, at + kBoneParent);
    // A parent must come before its child, with -1 for a root. This rules out cycles and lets a
    // single pass in table order find each parent already done.
    if (parent < -1 || parent >= b) return fail(format("bone %d has parent %d, which does not precede it", b, parent));
    for (int c = 0; c < kChannels; ++c) {
      int ctl = readI32(m, at + kBoneController + 4 * c);
      // -1 means that no controller drives the channel.
      if (ctl < -1 || ctl >= controllers)
        return fail(format("bone %d channel %d names controller %d of %d", b, c, ctl, controllers));
    }
  }
  return true;
}

bool Checker::controllers() {
  const Image& m = set_.main;
  if (!table(m, "bone controller", kHdrControllerCount, kHdrControllerOffset, kControllerSize, kMaxControllers))
    return false;
  int count = readI32(m, kHdrControllerCount);
  int64_t base = readI32(m, kHdrControllerOffset);
  for (int j = 0; j < count; ++j) {
    int input = readI32(m, base + int64_t{j} * kControllerSize + kCtlInput);
    if (input < 0) return fail(format("bone controller %d has input %d", j, input));
  }
  return true;
}

// Walks one channel's compressed values. Each run is a byte with the number of stored values, a
// byte with the number of frames it covers, and then the stored values at 2 bytes each. For 10
// frames, a run of 3 values for 6 frames (8 bytes) and one of 2 values for 4 frames (6 bytes) are
// enough. Bytes after the last needed run are not examined.
bool Checker::stream(const Image& img, int64_t start, int64_t frames, int seq, int bone, int channel) {
  // Sampling reads frame k and k + 1 for 0 <= k <= max(frames - 2, 0), so the runs must cover one frame more.
  int64_t need = std::max<int64_t>(frames - 2, 0) + 2;
  int64_t covered = 0;
  int64_t pos = start;
  const int64_t size = static_cast<int64_t>(img.size());
  while (covered < need) {
    if (!step()) return false;
    if (pos + 2 > size)
      return fail(
          format("sequence %d bone %d channel %d: animation values run past the end of the file", seq, bone, channel),
          img);
    int valid = img[pos];
    int total = img[pos + 1];
    // With at least one value and no fewer frames than values, each run adds to covered, so the
    // loop moves forward.
    if (valid == 0 || valid > total)
      return fail(
          format("sequence %d bone %d channel %d: a run has %d valid values of %d", seq, bone, channel, valid, total),
          img);
    // The two count bytes were in range, but the values that follow them need their own test.
    if (pos + 2 + 2 * valid > size)
      return fail(
          format("sequence %d bone %d channel %d: animation values run past the end of the file", seq, bone, channel),
          img);
    covered += total;
    pos += 2 + 2 * valid;
  }
  return true;
}

// Runs after bones(), because the bone count sets how many animation records each sequence must
// have. The group table is checked before the sequences that index it.
bool Checker::sequences() {
  const Image& m = set_.main;
  if (!table(m, "sequence group", kHdrGroupCount, kHdrGroupOffset, kGroupSize, kMaxSequenceGroups)) return false;
  if (!table(m, "sequence", kHdrSequenceCount, kHdrSequenceOffset, kSequenceSize, INT32_MAX)) return false;
  int count = readI32(m, kHdrSequenceCount);
  int groups = readI32(m, kHdrGroupCount);
  int bones = readI32(m, kHdrBoneCount);
  int64_t base = readI32(m, kHdrSequenceOffset);
  for (int s = 0; s < count; ++s) {
    int64_t at = base + int64_t{s} * kSequenceSize;
    float fps = readF32(m, at + kSeqFps);
    // A NaN would pass the comparison with 0, so finiteness is tested as well.
    if (!std::isfinite(fps) || fps < 0) return fail(format("sequence %d has %g frames per second", s, fps));
    int frames = readI32(m, at + kSeqFrameCount);
    if (frames < 0) return fail(format("sequence %d has %d frames", s, frames));
    int blends = readI32(m, at + kSeqBlendCount);
    if (blends != 1 && blends != 2 && blends != 4) return fail(format("sequence %d has %d blends", s, blends));
    int flags = readI32(m, at + kSeqMotionFlags);
    int motionBone = readI32(m, at + kSeqMotionBone);
    // The motion bone matters only when one of the low three flag bits is set; otherwise any value
    // is let through.
    if ((flags & 7) != 0 && (motionBone < 0 || motionBone >= bones))
      return fail(format("sequence %d moves bone %d of %d", s, motionBone, bones));
    int group = readI32(m, at + kSeqGroup);
    // This also proves that there is at least one group, so group record 0 can be read below.
    if (group < 0 || group >= groups) return fail(format("sequence %d is in group %d of %d", s, group, groups));
    // The group files are not there yet in the main-only pass; the full pass checks these
    // sequences.
    if (mainOnly_ && group != 0) continue;
    const Image& img = group == 0 ? m : set_.groups[group - 1];
    int64_t records = readI32(m, at + kSeqAnimOffset);
    // In the main file the record offset is relative to the base stored in group record 0; in a
    // group file it counts from the start of the file. The sum is 64-bit, so it cannot wrap.
    if (group == 0) records += readI32(m, readI32(m, kHdrGroupOffset) + kGroupBase);
    // One record per bone for each blend: 2 blends of 30 bones make 60 records or 720 bytes, and
    // record 37 belongs to bone 7. With no bones the loop is skipped, so the remainder by bones is
    // never taken with 0.
    int64_t recordCount = int64_t{blends} * bones;
    if (!inside(img, records, recordCount, kAnimRecordSize))
      return fail(format("sequence %d: its animation records lie outside the file of group %d", s, group), img);
    for (int64_t r = 0; r < recordCount; ++r) {
      int64_t rec = records + r * kAnimRecordSize;
      for (int c = 0; c < kChannels; ++c) {
        uint16_t off = readU16(img, rec + 2 * c);
        // Offset 0 marks a channel without a stream. Other offsets count from the record, not from
        // the start of the file.
        if (off != 0 && !stream(img, rec + off, frames, s, static_cast<int>(r % bones), c)) return false;
      }
    }
  }
  return true;
}

// Checks the texture records and the skin table in whichever image holds them. It must pass before
// the full check of the body parts, which reads the skin counts from the same image.
bool Checker::textures() {
  const Image& t = set_.textures();
  // A separate texture file has not been through the header check, so its length is tested before
  // any field is read.
  if (t.size() < static_cast<size_t>(kHeaderSize)) return fail("the file is shorter than a model header", t);
  if (!table(t, "texture", kHdrTextureCount, kHdrTextureOffset, kTextureSize, INT32_MAX)) return false;
  int count = readI32(t, kHdrTextureCount);
  int64_t base = readI32(t, kHdrTextureOffset);
  for (int i = 0; i < count; ++i) {
    int64_t at = base + int64_t{i} * kTextureSize;
    const char* name = reinterpret_cast<const char*>(t.data() + at + kTexName);
    // The search for the terminator stops at the end of the 64-byte field, so an unterminated name
    // counts as 64 characters and is refused.
    size_t len = strnlen(name, kTexNameSize);
    if (len > static_cast<size_t>(kMaxTextureName))
      return fail(format("texture %d has a name longer than %d characters", i, kMaxTextureName), t);
    if (readI32(t, at + kTexWidth) <= 0 || readI32(t, at + kTexHeight) <= 0)
      return fail(format("texture %d has size %dx%d", i, readI32(t, at + kTexWidth), readI32(t, at + kTexHeight)), t);
  }
  int refs = readI32(t, kHdrSkinRefCount);
  int families = readI32(t, kHdrSkinFamilyCount);
  if (refs < 0 || families < 0) return fail(format("skin table of %d by %d", families, refs), t);
  // Multiplied in 64 bits, since two large 32-bit counts would overflow an int. Even at their
  // maximum, the product times 2 bytes still fits.
  int64_t entries = int64_t{refs} * families;
  if (entries > 0 && !inside(t, readI32(t, kHdrSkinOffset), entries, 2))
    return fail("skin table lies outside the file", t);
  int64_t skin = readI32(t, kHdrSkinOffset);
  for (int64_t e = 0; e < entries; ++e) {
    int tex = readI16(t, skin + 2 * e);
    // Entries are stored row by row, one row per family: with 10 references and 3 families, entry
    // 25 lies in row 2.
    if (tex < 0 || tex >= count)
      return fail(format("skin table row %d names texture %d of %d", static_cast<int>(e / refs), tex, count), t);
  }
  return true;
}

// Walks one mesh's triangle commands up to the terminating 0. A group is a signed 16-bit vertex
// count, whose size is what counts here, followed by that many 8-byte vertices. The triangle total
// is passed in by the caller because the limit applies to the whole submodel, not to one mesh.
bool Checker::commands(const Image& img, int64_t off, int vertices, int normals, int* triangles, int part, int sub,
                       int mesh) {
  const int64_t size = static_cast<int64_t>(img.size());
  for (;;) {
    if (!step()) return false;
    if (off < 0 || off + 2 > size)
      return fail(
          format("body part %d submodel %d mesh %d: triangle commands run past the end of the file", part, sub, mesh));
    int n = readI16(img, off);
    off += 2;
    if (n == 0) return true;
    // Negated as an int, so -32768 becomes 32768 and is then refused by the limit.
    int count = n < 0 ? -n : n;
    if (count > kMaxGroupVertices)
      return fail(format("body part %d submodel %d mesh %d: a group of %d vertices (at most %d)", part, sub, mesh,
                         count, kMaxGroupVertices));
    if (!inside(img, off, count, kCommandVertexSize))
      return fail(
          format("body part %d submodel %d mesh %d: triangle commands run past the end of the file", part, sub, mesh));
    for (int i = 0; i < count; ++i) {
      int v = readI16(img, off + i * kCommandVertexSize);
      int nn = readI16(img, off + i * kCommandVertexSize + 2);
      // Only the two indices are checked; the s and t values that follow them may be anything.
      if (v < 0 || v >= vertices || nn < 0 || nn >= normals)
        return fail(format("body part %d submodel %d mesh %d: vertex %d, normal %d of %d and %d", part, sub, mesh, v,
                           nn, vertices, normals));
    }
    // Vertices are charged to the budget too, since a few large groups cost as much as many small
    // ones. An overrun is noticed at the next step().
    steps_ += count;
    off += int64_t{count} * kCommandVertexSize;
    // A group of 6 vertices makes 4 triangles; groups of 1 or 2 make none.
    if (count >= 3) *triangles += count - 2;
    if (*triangles > kMaxSubmodelTriangles)
      return fail(format("body part %d submodel %d has more than %d triangles", part, sub, kMaxSubmodelTriangles));
  }
}

// Limits the counts first, then proves the arrays lie inside the file, and only then reads them.
// The mesh loop afterwards depends on the vertex and normal counts accepted here.
bool Checker::submodel(int64_t at, int part, int index) {
  const Image& m = set_.main;
  const Image& t = set_.textures();
  int bones = readI32(m, kHdrBoneCount);
  int vertices = readI32(m, at + kSubVertexCount);
  int normals = readI32(m, at + kSubNormalCount);
  if (vertices < 0 || vertices > kMaxSubmodelVertices)
    return fail(
        format("body part %d submodel %d has %d vertices (at most %d)", part, index, vertices, kMaxSubmodelVertices));
  if (normals < 0 || normals > kMaxSubmodelNormals)
    return fail(
        format("body part %d submodel %d has %d normals (at most %d)", part, index, normals, kMaxSubmodelNormals));
  struct Array {
    int offsetField, count, size;
    const char* what;
  };
  const Array arrays[] = {{kSubVertexBoneOffset, vertices, 1, "vertex bone indices"},
                          {kSubVertexOffset, vertices, 12, "vertices"},
                          {kSubNormalBoneOffset, normals, 1, "normal bone indices"},
                          {kSubNormalOffset, normals, 12, "normals"}};
  for (const Array& a : arrays) {
    // An empty array may have any offset, because nothing is read through it.
    if (a.count > 0 && !inside(m, readI32(m, at + a.offsetField), a.count, a.size))
      return fail(format("body part %d submodel %d: its %s lie outside the file", part, index, a.what));
  }
  for (int i = 0; i < vertices; ++i) {
    // With no bones in the model, any vertex is refused here.
    if (readU8(m, readI32(m, at + kSubVertexBoneOffset) + i) >= bones)
      return fail(format("body part %d submodel %d: vertex %d names a bone of %d", part, index, i, bones));
  }
  for (int i = 0; i < normals; ++i) {
    if (readU8(m, readI32(m, at + kSubNormalBoneOffset) + i) >= bones)
      return fail(format("body part %d submodel %d: normal %d names a bone of %d", part, index, i, bones));
  }
  int meshes = readI32(m, at + kSubMeshCount);
  if (meshes < 0 || (meshes > 0 && !inside(m, readI32(m, at + kSubMeshOffset), meshes, kMeshSize)))
    return fail(format("body part %d submodel %d: its mesh table lies outside the file", part, index));
  int refs = readI32(t, kHdrSkinRefCount);
  int families = readI32(t, kHdrSkinFamilyCount);
  int64_t meshBase = readI32(m, at + kSubMeshOffset);
  // The meshes share the submodel's normals: with 100 normals, meshes of 60 and 40 pass, but one
  // more normal is refused. The sum is 64-bit so that it cannot wrap before the test.
  int64_t normalsUsed = 0;
  int triangles = 0;
  for (int k = 0; k < meshes; ++k) {
    int64_t mesh = meshBase + int64_t{k} * kMeshSize;
    int ref = readI32(m, mesh + kMeshSkinRef);
    // Skipped in the main-only pass, because the skin counts may be in a texture file that has not
    // been read.
    if (!mainOnly_ && (ref < 0 || ref >= refs || families < 1))
      return fail(format("body part %d submodel %d mesh %d names skin reference %d of %d", part, index, k, ref, refs));
    int meshNormals = readI32(m, mesh + kMeshNormalCount);
    normalsUsed += meshNormals;
    if (meshNormals < 0 || normalsUsed > normals)
      return fail(
          format("body part %d submodel %d: its meshes take more normals than the %d it has", part, index, normals));
    if (!commands(m, readI32(m, mesh + kMeshCommandOffset), vertices, normals, &triangles, part, index, k))
      return false;
  }
  return true;
}

bool Checker::bodyParts() {
  const Image& m = set_.main;
  if (!table(m, "body part", kHdrBodyPartCount, kHdrBodyPartOffset, kBodyPartSize, INT32_MAX)) return false;
  int count = readI32(m, kHdrBodyPartCount);
  int64_t base = readI32(m, kHdrBodyPartOffset);
  for (int p = 0; p < count; ++p) {
    int64_t at = base + int64_t{p} * kBodyPartSize;
    int submodels = readI32(m, at + kBodySubmodelCount);
    int weight = readI32(m, at + kBodyBase);
    // Each part must offer at least one submodel and have a base of at least 1.
    if (submodels < 1 || weight < 1)
      return fail(format("body part %d has %d submodels and base %d", p, submodels, weight));
    int64_t subs = readI32(m, at + kBodySubmodelOffset);
    // The whole submodel table is proved to be inside the file before submodel() reads fields from
    // it.
    if (!inside(m, subs, submodels, kSubmodelSize))
      return fail(format("body part %d: its submodel table lies outside the file", p));
    for (int s = 0; s < submodels; ++s) {
      if (!submodel(subs + int64_t{s} * kSubmodelSize, p, s)) return false;
    }
  }
  return true;
}

// The header comes first, because later steps read its fields without testing the length. The
// outcome is taken from result_, so the value returned by bodyParts() is not needed.
ModelCheck Checker::run() {
  std::string header = validateModelHeader(set_.main);
  if (!header.empty()) return {header, kMainFileOfSet};
  if (mainOnly_) {
    if (bones() && controllers() && sequences()) bodyParts();
    return result_;
  }
  int groups = readI32(set_.main, kHdrGroupCount);
  for (int k = 1; k < groups; ++k) {
    // An empty image stands for a file that was not supplied. It is reported directly under its
    // group number.
    if (set_.groups[k - 1].empty()) return {format("sequence group file %d is missing", k), k};
  }
  if (bones() && controllers() && sequences() && textures()) bodyParts();
  return result_;
}

}  // namespace

// Covers what must hold before the companion files are chosen: a complete header, a texture count
// that is not negative, and a group count that fits the array of group images.
std::string validateModelHeader(const Image& main) {
  if (main.size() < static_cast<size_t>(kHeaderSize)) return "the file is shorter than a model header";
  int textures = readI32(main, kHdrTextureCount);
  if (textures < 0) return format("texture count %d", textures);
  int groups = readI32(main, kHdrGroupCount);
  if (groups < 0 || groups > kMaxSequenceGroups)
    return format("sequence group count %d is outside 0..%d", groups, kMaxSequenceGroups);
  return {};
}

std::string validateModelMain(const Image& main) {
  ModelFileSet set;
  // The image is copied into a temporary set, because the checker works on sets; its other images
  // stay empty. The message is returned by value, so nothing refers to the set afterwards.
  set.main = main;
  return Checker(set, true).run().why;
}

ModelCheck checkModelSet(const ModelFileSet& set) {
  return Checker(set).run();
}

std::string validateModelSet(const ModelFileSet& set) {
  return checkModelSet(set).why;
}

std::string textureFileName(const std::string& modelName) {
  // The last four characters are dropped whatever they are, so "door.mdl" gives "doorT.mdl".
  return modelName.substr(0, modelName.size() >= 4 ? modelName.size() - 4 : 0) + "T.mdl";
}

std::string groupFileName(const std::string& modelName, int group) {
  // 16 bytes hold the suffix for any int value; group 7 gives "07.mdl", padded to two digits.
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "%02d.mdl", group);
  return modelName.substr(0, modelName.size() >= 4 ? modelName.size() - 4 : 0) + suffix;
}

}  // namespace floeplay
