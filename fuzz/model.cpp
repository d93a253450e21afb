// Fuzzes the model reader with a whole file set from one input, then animates and draws whatever it accepts.
// The input is split at every "|MDL|": the main file, the texture file, then group files 1, 2, ... The parts are
// written as files into a folder of this process and read from there as the program reads the model folder, so
// the opening of outside files is fuzzed too: a part that is just "DIR" becomes a folder of that name and one that
// is just "FIFO" a named pipe with no writer.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

std::string gFolder;

std::string partName(int part) {
  return part == 0 ? "f.mdl" : part == 1 ? textureFileName("f.mdl") : groupFileName("f.mdl", part - 1);
}

// Writes one part into the folder: a regular file, or a folder or a named pipe in its place.
void writePart(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = gFolder + "/" + name;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes == "DIR") {
    (void)::mkdir(path.c_str(), 0700);
  } else if (bytes == "FIFO") {
    (void)::mkfifo(path.c_str(), 0600);
  } else if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) (void)std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

void clearFolder() {
  for (int part = 0; part <= mdl::kMaxGroupFiles + 1; ++part) {
    const std::string path = gFolder + "/" + partName(part);
    if (::unlink(path.c_str()) != 0) (void)::rmdir(path.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* shm = "/dev/shm";
  struct stat st;
  std::string t = std::string(::stat(shm, &st) == 0 && S_ISDIR(st.st_mode) ? shm : "/tmp") + "/fuzz-model-XXXXXX";
  if (!::mkdtemp(t.data())) std::abort();
  gFolder = t;
  std::atexit([] {
    clearFolder();
    (void)::rmdir(gFolder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setModelErrorHook(ignoreRefusal);
  clearFolder();
  int part = 0;
  size_t start = 0;
  for (size_t i = 0; i <= size; ++i) {
    bool atEnd = i == size;
    if (!atEnd && (i + kSeparatorSize > size || std::memcmp(data + i, kSeparator, kSeparatorSize) != 0)) continue;
    if (part <= mdl::kMaxGroupFiles + 1) writePart(partName(part), data + start, i - start);
    ++part;
    i += kSeparatorSize - 1;
    start = i + 1;
  }
  FolderModelFiles files(gFolder);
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
