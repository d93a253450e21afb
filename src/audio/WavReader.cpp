#include "audio/WavReader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/file/OutsideFile.h"

namespace floeplay {

namespace {

constexpr size_t kChunkHeader = 8;
constexpr size_t kPcmFormatBytes = 16;
constexpr uint16_t kPcmTag = 1;
constexpr uint64_t kMaxWavFileBytes = uint64_t{kMaxWavDataBytes} + (1u << 20);

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

bool fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

struct Chunk {
  size_t body = 0;     // offset of the chunk's contents
  uint32_t size = 0;   // its size as written
  size_t present = 0;  // how much of it the form really holds
};

// Finds the first sub-chunk with the given id in [begin, end), chunks padded to even sizes.
bool findChunk(const uint8_t* bytes, size_t begin, size_t end, const char* id, Chunk& out) {
  size_t at = begin;
  while (end - at >= kChunkHeader) {
    const uint32_t size = le32(bytes + at + 4);
    const size_t body = at + kChunkHeader;
    if (std::memcmp(bytes + at, id, 4) == 0) {
      out.body = body;
      out.size = size;
      out.present = std::min<size_t>(size, end - body);
      return true;
    }
    const uint64_t next = uint64_t{body} + size + (size & 1u);
    if (next >= end) return false;
    at = static_cast<size_t>(next);
  }
  return false;
}

}  // namespace

bool readWav(const uint8_t* bytes, size_t size, WavFile& out, std::string* error) {
  out = WavFile{};
  if (bytes == nullptr || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
    return fail(error, "not a RIFF WAVE file");
  }
  // The form's contents follow the form type; a RIFF size larger than the file is cut to the file.
  const size_t formBegin = 12;
  const size_t formEnd = static_cast<size_t>(std::min<uint64_t>(uint64_t{le32(bytes + 4)} + kChunkHeader, size));
  if (formEnd < formBegin) return fail(error, "RIFF form too short");

  Chunk fmt;
  if (!findChunk(bytes, formBegin, formEnd, "fmt ", fmt)) return fail(error, "no fmt chunk");
  if (fmt.size < kPcmFormatBytes || fmt.present < kPcmFormatBytes) return fail(error, "fmt chunk too short");
  const uint8_t* f = bytes + fmt.body;
  WavFormat format;
  format.formatTag = le16(f);
  format.channels = le16(f + 2);
  format.samplesPerSec = le32(f + 4);
  format.avgBytesPerSec = le32(f + 8);
  format.blockAlign = le16(f + 12);
  format.bitsPerSample = le16(f + 14);
  if (format.formatTag != kPcmTag) {
    // Other formats carry a 16-bit count of extra bytes, and the extra bytes, inside the chunk.
    if (fmt.present < kPcmFormatBytes + 2) return fail(error, "fmt chunk lacks its extra-bytes count");
    format.extraBytes = le16(f + 16);
    if (fmt.present < kPcmFormatBytes + 2 + format.extraBytes) return fail(error, "fmt chunk lacks its extra bytes");
  }

  // "data" is searched from the start of the form, wherever "fmt " was.
  Chunk data;
  if (!findChunk(bytes, formBegin, formEnd, "data", data)) return fail(error, "no data chunk");
  if (data.size == 0) return fail(error, "data chunk is empty");
  // A data chunk that claims more than the file holds is cut to what is there: a truncated file plays what it
  // has instead of making a buffer of a size written by chance.
  if (data.present == 0) return fail(error, "data chunk is empty");
  if (data.present > kMaxWavDataBytes) return fail(error, "data chunk too large");

  out.format = format;
  out.dataBytes = static_cast<uint32_t>(data.present);
  out.data.assign(bytes + data.body, bytes + data.body + data.present);
  return true;
}

bool readWavFile(const std::string& path, WavFile& out, std::string* error) {
  out = WavFile{};
  std::vector<uint8_t> bytes;
  const file::ReadStatus status = file::readWholeFile(path, kMaxWavFileBytes, bytes);
  if (status != file::ReadStatus::Ok) return fail(error, file::describe(status));
  try {
    return readWav(bytes.data(), bytes.size(), out, error);
  } catch (const std::bad_alloc&) {
    out = WavFile{};
    return fail(error, "out of memory");
  }
}

}  // namespace floeplay
