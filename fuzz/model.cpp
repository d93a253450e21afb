// Fuzzes the model reader with a whole file set from one input, then animates and draws whatever it accepts.
// The input is split at every "|MDL|": the main file, the texture file, then group files 1, 2, ...
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "objects/ModelError.h"
#include "objects/ModelFiles.h"
#include "objects/ModelStore.h"
#include "objects/SkinnedModel.h"
#include "platform/gfx/RecordingDevice.h"

namespace {

using namespace floeplay;

void ignoreRefusal(const std::string&) {}

constexpr char kSeparator[] = "|MDL|";
constexpr size_t kSeparatorSize = sizeof kSeparator - 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setModelErrorHook(ignoreRefusal);
  MemoryModelFiles files;
  int part = 0;
  size_t start = 0;
  for (size_t i = 0; i <= size; ++i) {
    bool atEnd = i == size;
    if (!atEnd && (i + kSeparatorSize > size || std::memcmp(data + i, kSeparator, kSeparatorSize) != 0)) continue;
    mdl::Image image(data + start, data + i);
    std::string name = part == 0 ? "f.mdl" : part == 1 ? textureFileName("f.mdl") : groupFileName("f.mdl", part - 1);
    if (part <= mdl::kMaxGroupFiles + 1) files.add(name, std::move(image));
    ++part;
    i += kSeparatorSize - 1;
    start = i + 1;
  }
  modelStore().release();
  modelStore().create();
  modelStore().setFiles(&files);
  gfx::RecordingDevice device;
  SimpleModelTextureCache textures("", nullptr);
  {
    SkinnedModel model("f.mdl", {0, 0, 0}, &device);
    if (model.loaded()) {
      const mdl::Image& main = modelStore().entry(0)->files.main;
      int sequences = mdl::readI32(main, mdl::kHdrSequenceCount);
      for (int s = 0; s < sequences && s < 4; ++s) {
        char name[mdl::kSeqNameSize + 1] = {};
        std::memcpy(name, main.data() + mdl::readI32(main, mdl::kHdrSequenceOffset) + s * mdl::kSequenceSize,
                    mdl::kSeqNameSize);
        model.play(name);
        for (int i = 0; i < 3; ++i) {
          model.setBoneControl(i, 37.0f * i - 20);
          model.setMouthControl(20.0f * i);
          model.setBlendControl(i % 2, 15.0f * i);
          model.selectSubmodel(i, i);
          model.selectSkinFamily(i);
          model.advance(0.07f);
          model.draw(device, textures);
          device.clearRecord();
        }
      }
      model.advance(-0.5f);
      model.draw(device, textures);
    }
  }
  modelStore().setFiles(nullptr);
  modelStore().release();
  return 0;
}
