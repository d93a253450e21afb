// The per-format readers behind loadImage. Each decodes a whole file held in memory into RGBA8, rejects any
// width or height above maxSize, and reports a failure with a short message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image/Image.h"

namespace floeplay::image::detail {

bool readPng(const uint8_t* data, size_t size, int maxSize, Image* out, std::string* error);
bool readJpeg(const uint8_t* data, size_t size, int maxSize, Image* out, std::string* error);
bool readTga(const uint8_t* data, size_t size, int maxSize, Image* out, std::string* error);
bool readBmp(const uint8_t* data, size_t size, int maxSize, Image* out, std::string* error);

inline bool fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

}  // namespace floeplay::image::detail
