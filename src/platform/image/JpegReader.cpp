// JPEG through libjpeg(-turbo). The library reports errors by calling a handler that must not return; ours
// jumps back here, so a bad file is a failed load and never ends the process.
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>

#include <jpeglib.h>

#include "platform/image/ImageReaders_local.h"

namespace floeplay::image::detail {

namespace {

struct ErrorManager {
  jpeg_error_mgr base;  // first, so the library's pointer is ours
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onError(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  manager->base.format_message(info, manager->message);
  std::longjmp(manager->jump, 1);
}

// Warnings (corrupt or missing data) fail the load too: a truncated file would otherwise decode as grey.
void onMessage(j_common_ptr info, int level) {
  if (level < 0) onError(info);
}

void silent(j_common_ptr) {}

}  // namespace

bool readJpeg(const uint8_t* data, size_t size, int maxSize, Image* out, std::string* error) {
  // Nothing local changes between setjmp and a jump back: the image lives on the heap behind a fixed pointer.
  jpeg_decompress_struct info;
  ErrorManager manager;
  const auto holder = std::make_unique<Image>();
  Image& image = *holder;
  info.err = jpeg_std_error(&manager.base);
  manager.base.error_exit = onError;
  manager.base.emit_message = onMessage;
  manager.base.output_message = silent;
  manager.message[0] = '\0';
  jpeg_create_decompress(&info);
  if (setjmp(manager.jump)) {
    jpeg_destroy_decompress(&info);
    if (error) *error = std::string("JPEG: ") + manager.message;
    return false;
  }
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > JDIMENSION(maxSize) ||
      info.image_height > JDIMENSION(maxSize)) {
    jpeg_destroy_decompress(&info);
    return fail(error, "JPEG size out of range");
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  if (info.output_width != info.image_width || info.output_height != info.image_height || info.output_components != 4) {
    jpeg_destroy_decompress(&info);
    return fail(error, "JPEG output not as asked");
  }
  image.width = static_cast<int>(info.output_width);
  image.height = static_cast<int>(info.output_height);
  try {
    image.pixels.resize(size_t(image.width) * image.height * 4);
  } catch (const std::bad_alloc&) {
    jpeg_destroy_decompress(&info);
    return fail(error, "out of memory");
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.pixels.data() + size_t(info.output_scanline) * image.width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (cmyk) {
    // Adobe writes CMYK inverted; the colour is each channel scaled by K.
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
      uint8_t* p = &image.pixels[i];
      const unsigned k = p[3];
      p[0] = static_cast<uint8_t>(p[0] * k / 255);
      p[1] = static_cast<uint8_t>(p[1] * k / 255);
      p[2] = static_cast<uint8_t>(p[2] * k / 255);
      p[3] = 255;
    }
  }
  image.hasAlpha = false;
  *out = std::move(image);
  return true;
}

}  // namespace floeplay::image::detail
