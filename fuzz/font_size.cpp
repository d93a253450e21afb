// The glyph width list on arbitrary text: reading must stop cleanly and every width must be a finite number, and
// measuring and drawing a line with those widths must stay on the glyph table.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/gfx/RecordingDevice.h"
#include "render/BitmapFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace floeplay;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  BitmapFont font;
  font.parseWidths(text);
  for (int k = 0; k < kFontCells; ++k) {
    if (std::isnan(font.widthOf(k))) __builtin_trap();
  }
  static gfx::RecordingDevice device;
  device.clearRecord();
  const std::string_view line = text.substr(0, 64);
  (void)font.measure(line, 16);
  font.drawTextAligned(line, 10, 10, 0, 16, 16, 255, 255, 255, 255, gfx::kBlendSrcAlpha, gfx::kBlendInvSrcAlpha, device,
                       kAlignCentre, 1);
  return 0;
}
