/*
 * Builds the byte images of a skeletal model from a plain description and can put them on disk.
 * Each table's space is appended to a growing buffer first, and its fields are filled in by
 * position once the data they point to has been written. writeModel lays out header, bones,
 * controllers, sequence and group tables, animation data, textures and body parts in that order,
 * sending some animation and texture data to buffers of their own. Most stored offsets count from
 * the start of the file that holds them; those of group 0's animation count from that group's
 * base, and those of value streams from their own record.
 */
#include "objects/ModelWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "objects/ModelFileSet.h"

namespace floeplay {

using namespace mdl;

namespace {

// Places in the buffer are passed around as byte positions, not pointers, because each append may
// move the storage. The put functions check no bounds: the bytes they write must have been
// reserved before.
class Buffer {
 public:
  Image bytes;

  int64_t size() const { return static_cast<int64_t>(bytes.size()); }
  // Grows the buffer itself, unlike a vector's reserve, and returns where the new bytes start: at
  // size 10, reserve(4) returns 10 and leaves size 14. The new bytes are zero, which is what a
  // field that is not filled in later keeps.
  int64_t reserve(int64_t n) {
    int64_t at = size();
    bytes.resize(static_cast<size_t>(at + n));
    return at;
  }
  // Pads with zeros to the next multiple of four: 13 becomes 16, and 16 stays 16.
  void align() { bytes.resize((bytes.size() + 3) & ~size_t{3}); }
  void put32(int64_t at, int32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
  void putF(int64_t at, float v) { std::memcpy(bytes.data() + at, &v, 4); }
  void put16(int64_t at, int16_t v) { std::memcpy(bytes.data() + at, &v, 2); }
  // Copies at most size - 1 characters, so a longer text is cut and the field's last byte keeps
  // the zero it was reserved with. A 64-byte field holds 63 characters.
  void putText(int64_t at, const std::string& s, int size) {
    std::memcpy(bytes.data() + at, s.data(), std::min<size_t>(s.size(), static_cast<size_t>(size - 1)));
  }
  void append16(int16_t v) { put16(reserve(2), v); }
  void append8(uint8_t v) { bytes.push_back(v); }
};

// Run-length encoding: runs of at most 255 frames; a run's repeated tail is stored once. The stream covers at
// least two frames, as the reader may look one frame ahead.
void encodeStream(Buffer& b, std::vector<int16_t> frames, int frameCount) {
  // frames must not be empty, since the padding repeats its last value; writeAnimation skips such
  // channels. Frames beyond frameCount are still written.
  size_t cover = static_cast<size_t>(std::max(frameCount, 2));
  if (frames.size() < cover) frames.resize(cover, frames.back());
  size_t i = 0;
  while (i < frames.size()) {
    // Both counts are stored in one byte, hence the limit: 300 frames become a run of 255 and one
    // of 45.
    size_t total = std::min<size_t>(255, frames.size() - i);
    // Drops equal values from the end of the run, keeping at least one. Frames 5, 7, 7, 7 give
    // valid 2 and total 4, stored as the bytes 2 and 4 followed by the values 5 and 7.
    size_t valid = total;
    while (valid > 1 && frames[i + valid - 1] == frames[i + valid - 2]) --valid;
    b.append8(static_cast<uint8_t>(valid));
    b.append8(static_cast<uint8_t>(total));
    for (size_t k = 0; k < valid; ++k) b.append16(frames[i + k]);
    i += total;
  }
}

// Writes the animation records and streams of a sequence at the end of b; returns where the records start.
int64_t writeAnimation(Buffer& b, const ModelDesc::Sequence& s, int bones) {
  b.align();
  // One record for each bone in each blend, all in one block ahead of the streams, so a record's
  // place follows from its index alone.
  int64_t records = b.reserve(int64_t{s.blendCount} * bones * kAnimRecordSize);
  for (int r = 0; r < s.blendCount * bones; ++r) {
    for (int c = 0; c < kChannels; ++c) {
      // The same order as Sequence::channel uses: r is blend * bones + bone, so with 10 bones,
      // bone 3 of blend 1 is record 13.
      size_t i = static_cast<size_t>(r) * kChannels + c;
      if (i >= s.channels.size()) continue;
      const ModelDesc::Channel& ch = s.channels[i];
      // A channel skipped here keeps offset 0 in its record, which no written stream can have
      // because streams lie after the records.
      if (ch.frames.empty() && ch.raw.empty()) continue;
      int64_t rec = records + int64_t{r} * kAnimRecordSize;
      // Measured from this bone's own record, not from the start of the block. The field has 16
      // unsigned bits, so a stream may start at most 65535 bytes past its record; long sequences
      // with many bones reach that first.
      int64_t off = b.size() - rec;
      if (off > 0xFFFF) throw std::runtime_error("sequence " + s.name + ": animation data too far from its records");
      uint16_t u = static_cast<uint16_t>(off);
      std::memcpy(b.bytes.data() + rec + 2 * c, &u, 2);
      // Raw bytes win when a channel has both, and are copied without any check of their run
      // counts.
      if (!ch.raw.empty())
        b.bytes.insert(b.bytes.end(), ch.raw.begin(), ch.raw.end());
      else
        encodeStream(b, ch.frames, s.frames);
    }
  }
  return records;
}

void writeTextures(Buffer& b, const ModelDesc& d) {
  // Works on whichever file b is, and sets that file's own header fields. When the textures go to
  // a separate file, the main header's texture and skin fields therefore stay zero.
  b.align();
  int64_t tex = b.reserve(int64_t(d.textures.size()) * kTextureSize);
  for (size_t i = 0; i < d.textures.size(); ++i) {
    int64_t at = tex + int64_t(i) * kTextureSize;
    b.putText(at + kTexName, d.textures[i].name, kTexNameSize);
    b.put32(at + kTexFlags, d.textures[i].flags);
    b.put32(at + kTexWidth, d.textures[i].width);
    b.put32(at + kTexHeight, d.textures[i].height);
  }
  std::vector<std::vector<int16_t>> rows = d.skinFamilies;
  // Without given families, three textures yield the single row 0, 1, 2, so each skin reference
  // names the texture of the same number.
  if (rows.empty()) {
    rows.emplace_back();
    for (size_t i = 0; i < d.textures.size(); ++i) rows.back().push_back(static_cast<int16_t>(i));
  }
  size_t refs = rows[0].size();
  b.align();
  int64_t skin = b.reserve(int64_t(rows.size() * refs) * 2);
  for (size_t f = 0; f < rows.size(); ++f) {
    // The table has one common row length and is addressed as f * refs + r, so a row of another
    // length would shift or overrun its neighbours.
    if (rows[f].size() != refs) throw std::runtime_error("skin families of different lengths");
    for (size_t r = 0; r < refs; ++r) b.put16(skin + int64_t(f * refs + r) * 2, rows[f][r]);
  }
  b.put32(kHdrTextureCount, static_cast<int32_t>(d.textures.size()));
  b.put32(kHdrTextureOffset, d.textures.empty() ? 0 : static_cast<int32_t>(tex));
  b.put32(kHdrSkinRefCount, static_cast<int32_t>(refs));
  b.put32(kHdrSkinFamilyCount, static_cast<int32_t>(rows.size()));
  b.put32(kHdrSkinOffset, static_cast<int32_t>(skin));
}

void writeSubmodel(Buffer& b, int64_t at, const ModelDesc::Submodel& s) {
  b.putText(at, s.name, 64);
  // Writes one bone byte for each entry, pads to four bytes, then writes twelve bytes of
  // coordinates for each. Five entries starting on a multiple of four take 5 bone bytes, 3 of
  // padding and 60 of coordinates. The submodel record at position at must already be reserved.
  auto vertexArrays = [&](const std::vector<ModelDesc::Vertex>& v, int countField, int boneField, int dataField) {
    b.put32(at + countField, static_cast<int32_t>(v.size()));
    int64_t bones = b.reserve(int64_t(v.size()));
    for (size_t i = 0; i < v.size(); ++i) b.bytes[bones + i] = static_cast<uint8_t>(v[i].bone);
    b.align();
    int64_t data = b.reserve(int64_t(v.size()) * 12);
    for (size_t i = 0; i < v.size(); ++i) {
      b.putF(data + int64_t(i) * 12, v[i].x);
      b.putF(data + int64_t(i) * 12 + 4, v[i].y);
      b.putF(data + int64_t(i) * 12 + 8, v[i].z);
    }
    b.put32(at + boneField, static_cast<int32_t>(bones));
    b.put32(at + dataField, static_cast<int32_t>(data));
  };
  vertexArrays(s.vertices, kSubVertexCount, kSubVertexBoneOffset, kSubVertexOffset);
  vertexArrays(s.normals, kSubNormalCount, kSubNormalBoneOffset, kSubNormalOffset);
  b.align();
  // All mesh records of the submodel come first, as one block, and each mesh's commands are
  // appended behind them.
  int64_t meshes = b.reserve(int64_t(s.meshes.size()) * kMeshSize);
  b.put32(at + kSubMeshCount, static_cast<int32_t>(s.meshes.size()));
  b.put32(at + kSubMeshOffset, static_cast<int32_t>(meshes));
  for (size_t k = 0; k < s.meshes.size(); ++k) {
    const ModelDesc::Mesh& m = s.meshes[k];
    int64_t mesh = meshes + int64_t(k) * kMeshSize;
    int triangles = 0;
    int64_t cmd = b.size();
    for (const ModelDesc::Group& g : m.groups) {
      int n = static_cast<int>(g.vertices.size());
      if (n == 0) continue;  // a zero count would end the commands
      // The sign tells the two kinds apart: a fan of five vertices is stored as -5, a strip of
      // five as 5.
      b.append16(static_cast<int16_t>(g.fan ? -n : n));
      for (const ModelDesc::CommandVertex& v : g.vertices) {
        b.append16(static_cast<int16_t>(v.vertex));
        b.append16(static_cast<int16_t>(v.normal));
        b.append16(static_cast<int16_t>(v.s));
        b.append16(static_cast<int16_t>(v.t));
      }
      // A strip or fan of n vertices makes n - 2 triangles, so four give two; groups of one or two
      // are written but add none.
      triangles += std::max(n - 2, 0);
    }
    // Ends the command list; a mesh without groups consists of this zero alone.
    b.append16(0);
    b.put32(mesh + kMeshTriangleCount, triangles);
    b.put32(mesh + kMeshCommandOffset, static_cast<int32_t>(cmd));
    b.put32(mesh + kMeshSkinRef, m.skinRef);
    b.put32(mesh + kMeshNormalCount, m.normalCount);
  }
}

}  // namespace

std::vector<std::pair<std::string, Image>> writeModel(const ModelDesc& d, const std::string& name) {
  const int bones = static_cast<int>(d.bones.size());
  if (bones > kMaxBones || d.controllers.size() > static_cast<size_t>(kMaxControllers))
    throw std::runtime_error("too many bones or controllers");
  // Group 0 exists even without sequences. The count follows the highest group used, so sequences
  // in groups 0 and 3 give four groups, and groups 1 and 2 get files too.
  int groups = 1;
  for (const ModelDesc::Sequence& s : d.sequences) groups = std::max(groups, s.group + 1);
  groups += d.extraGroups;
  if (groups > kMaxSequenceGroups) throw std::runtime_error("too many sequence groups");

  Buffer b;
  // The header comes first so that its fields, at fixed positions from 0, can be set as each
  // table's place becomes known.
  b.reserve(kHeaderSize);
  b.putText(0, name, 64);

  b.align();
  int64_t boneAt = b.reserve(int64_t{bones} * kBoneSize);
  for (int i = 0; i < bones; ++i) {
    const ModelDesc::Bone& bone = d.bones[i];
    int64_t at = boneAt + int64_t{i} * kBoneSize;
    b.putText(at + kBoneName, bone.name, 32);
    b.put32(at + kBoneParent, bone.parent);
    for (int c = 0; c < kChannels; ++c) {
      b.put32(at + kBoneController + 4 * c, bone.controller[c]);
      b.putF(at + kBoneValue + 4 * c, bone.value[c]);
      b.putF(at + kBoneScale + 4 * c, bone.scale[c]);
    }
  }
  b.put32(kHdrBoneCount, bones);
  b.put32(kHdrBoneOffset, static_cast<int32_t>(boneAt));

  int64_t ctlAt = b.reserve(int64_t(d.controllers.size()) * kControllerSize);
  for (size_t j = 0; j < d.controllers.size(); ++j) {
    const ModelDesc::Controller& c = d.controllers[j];
    int64_t at = ctlAt + int64_t(j) * kControllerSize;
    b.put32(at + kCtlBone, c.bone);
    b.put32(at + kCtlKind, c.kind);
    b.putF(at + kCtlStart, c.start);
    b.putF(at + kCtlEnd, c.end);
    b.put32(at + kCtlInput, c.input);
  }
  b.put32(kHdrControllerCount, static_cast<int32_t>(d.controllers.size()));
  b.put32(kHdrControllerOffset, static_cast<int32_t>(ctlAt));

  // Both tables are reserved before any animation data, so their records stay together while the
  // loop below appends streams behind them.
  int64_t seqAt = b.reserve(int64_t(d.sequences.size()) * kSequenceSize);
  b.put32(kHdrSequenceCount, static_cast<int32_t>(d.sequences.size()));
  b.put32(kHdrSequenceOffset, static_cast<int32_t>(seqAt));
  int64_t groupAt = b.reserve(int64_t{groups} * kGroupSize);
  b.put32(kHdrGroupCount, groups);
  b.put32(kHdrGroupOffset, static_cast<int32_t>(groupAt));
  for (int g = 0; g < groups; ++g) {
    b.putText(groupAt + int64_t{g} * kGroupSize, g == 0 ? "default" : groupFileName(name, g), 64);
  }

  // Group 0's animation data follows in the main file; its base is where that data starts.
  b.align();
  // Only group 0 gets a base. The other group records keep 0, as their sequences' offsets count
  // from the start of the group file.
  int64_t base = b.size();
  b.put32(groupAt + kGroupBase, static_cast<int32_t>(base));
  // Indexed by group number; entry 0 stays empty because group 0 lives in b.
  std::vector<Buffer> groupFiles(static_cast<size_t>(groups));
  for (size_t g = 1; g < groupFiles.size(); ++g) {
    groupFiles[g].reserve(kHeaderSize);
    groupFiles[g].putText(0, groupFileName(name, static_cast<int>(g)), 64);
  }
  for (size_t i = 0; i < d.sequences.size(); ++i) {
    const ModelDesc::Sequence& s = d.sequences[i];
    // The group count above takes a maximum and so hides a negative group; it must be stopped
    // here, before it is used as an index.
    if (s.group < 0) throw std::runtime_error("sequence " + s.name + " in a negative group");
    int64_t at = seqAt + int64_t(i) * kSequenceSize;
    b.putText(at + kSeqName, s.name, kSeqNameSize);
    b.putF(at + kSeqFps, s.fps);
    b.put32(at + kSeqFrameCount, s.frames);
    b.put32(at + kSeqMotionFlags, s.motionFlags);
    b.put32(at + kSeqMotionBone, s.motionBone);
    b.put32(at + kSeqBlendCount, s.blendCount);
    for (int k = 0; k < 2; ++k) {
      b.put32(at + kSeqBlendKind + 4 * k, s.blendKind[k]);
      b.putF(at + kSeqBlendStart + 4 * k, s.blendStart[k]);
      b.putF(at + kSeqBlendEnd + 4 * k, s.blendEnd[k]);
    }
    b.put32(at + kSeqGroup, s.group);
    if (s.group == 0) {
      // Relative to the base: with base 1000, records at 1400 are stored as 400. writeAnimation
      // may move b's storage, but it has finished before put32 looks up the address.
      b.put32(at + kSeqAnimOffset, static_cast<int32_t>(writeAnimation(b, s, bones) - base));
    } else {
      b.put32(at + kSeqAnimOffset, static_cast<int32_t>(writeAnimation(groupFiles[s.group], s, bones)));
    }
  }

  Buffer texFile;
  if (d.separateTextureFile) {
    texFile.reserve(kHeaderSize);
    texFile.putText(0, textureFileName(name), 64);
    writeTextures(texFile, d);
  } else {
    writeTextures(b, d);
  }

  b.align();
  int64_t partAt = b.reserve(int64_t(d.bodyParts.size()) * kBodyPartSize);
  b.put32(kHdrBodyPartCount, static_cast<int32_t>(d.bodyParts.size()));
  b.put32(kHdrBodyPartOffset, static_cast<int32_t>(partAt));
  for (size_t p = 0; p < d.bodyParts.size(); ++p) {
    const ModelDesc::BodyPart& part = d.bodyParts[p];
    int64_t at = partAt + int64_t(p) * kBodyPartSize;
    b.putText(at, part.name, 64);
    b.put32(at + kBodySubmodelCount, static_cast<int32_t>(part.submodels.size()));
    b.put32(at + kBodyBase, part.base);
    b.align();
    // A part's submodels are found through one offset and a count, so their records are reserved
    // together before writeSubmodel appends any of their data.
    int64_t subAt = b.reserve(int64_t(part.submodels.size()) * kSubmodelSize);
    b.put32(at + kBodySubmodelOffset, static_cast<int32_t>(subAt));
    for (size_t s = 0; s < part.submodels.size(); ++s)
      writeSubmodel(b, subAt + int64_t(s) * kSubmodelSize, part.submodels[s]);
  }

  std::vector<std::pair<std::string, Image>> out;
  // The images are moved out, so b and the other buffers must not be used after this.
  out.emplace_back(name, std::move(b.bytes));
  if (d.separateTextureFile) out.emplace_back(textureFileName(name), std::move(texFile.bytes));
  for (size_t g = 1; g < groupFiles.size(); ++g)
    out.emplace_back(groupFileName(name, static_cast<int>(g)), std::move(groupFiles[g].bytes));
  return out;
}

bool writeModelFiles(const ModelDesc& desc, const std::string& folder, const std::string& name) {
  // The whole set is built before the first file is opened, so a description that throws leaves
  // the disk untouched. A failed write returns at once and leaves the files already written in
  // place.
  for (const auto& [file, bytes] : writeModel(desc, name)) {
    std::string path = folder.empty() ? file : folder + "/" + file;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so the file is closed even after a short write; it also reports errors
    // that appear only when buffered data is flushed.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) return false;
  }
  return true;
}

}  // namespace floeplay
