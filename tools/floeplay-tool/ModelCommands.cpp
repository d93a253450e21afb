// floeplay-tool mdl ...: skeletal model files. `mdl info` prints what the reader sees; `render FILE.mdl` draws a
// model posed at a frame (or a sheet of frames) into a PNG.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Commands.h"
#include "MeshRender.h"
#include "ModelRender.h"
#include "objects/ModelError.h"
#include "objects/ModelFormat.h"
#include "objects/ModelStore.h"
#include "objects/ModelWriter.h"
#include "objects/SkinnedModel.h"
#include "platform/gfx/GlDevice.h"
#include "platform/gfx/PngWriter.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/image/Image.h"
#include "platform/window/Window.h"

namespace floeplay::tool {

namespace {

using namespace mdl;

std::string textAt(const Image& img, int64_t at, int size) {
  // Name fields have a fixed size and may fill it without a terminating zero. strnlen stops at
  // whichever comes first, so the text never runs on into the next field.
  const char* p = reinterpret_cast<const char*>(img.data() + at);
  return std::string(p, strnlen(p, static_cast<size_t>(size)));
}

// The store's line for a file it cannot open or refuses becomes the command's one line on standard error.
[[noreturn]] void throwModelError(const std::string& line) {
  // Only the text up to the first line break is kept; without one, find returns npos and substr
  // keeps it all. Throwing from the hook also unwinds out of the store's attachModel.
  throw ToolError{line.substr(0, line.find('\n'))};
}

// Reads the model through the store, with its companion files beside it. A refused model ends the command.
const ModelEntry& attach(const std::string& path, FolderModelFiles& files) {
  std::filesystem::path p(path);
  // A bare "bear.mdl" has no parent path, so "." stands in for the folder to search.
  files = FolderModelFiles(p.has_parent_path() ? p.parent_path().string() : std::string("."));
  modelStore().create();
  // The store is given the address of the caller's object, which is why files is a parameter and
  // not a local: it must live as long as the caller works with the store.
  modelStore().setFiles(&files);
  // Must be installed before attachModel, or a refusal would go to the hook set earlier. It stays
  // installed afterwards.
  setModelErrorHook(&throwModelError);
  const ModelEntry* e = modelStore().attachModel(p.filename().string());
  if (!e) throw ToolError{"cannot read " + path};
  return *e;
}

void printInfo(const std::string& path) {
  FolderModelFiles files;
  const ModelEntry& e = attach(path, files);
  const Image& m = e.files.main;
  // The texture table and the skin counts are read from this image and the rest from main. An
  // offset found in one must not be used in the other.
  const Image& t = e.files.textures();
  // The ordered type keeps the keys in the order they are added here.
  nlohmann::ordered_json j;
  j["bones"] = readI32(m, kHdrBoneCount);
  j["controllers"] = readI32(m, kHdrControllerCount);
  j["sequences"] = nlohmann::ordered_json::array();
  for (int s = 0; s < readI32(m, kHdrSequenceCount); ++s) {
    // Tables are a start offset plus fixed-size records, so sequence 2 begins at the start plus 2
    // * kSequenceSize. The index is widened first, so the multiplication is done in 64 bits; the
    // loops below do the same.
    int64_t at = readI32(m, kHdrSequenceOffset) + int64_t{s} * kSequenceSize;
    nlohmann::ordered_json q;
    q["name"] = textAt(m, at + kSeqName, kSeqNameSize);
    q["fps"] = readF32(m, at + kSeqFps);
    q["frames"] = readI32(m, at + kSeqFrameCount);
    q["blends"] = readI32(m, at + kSeqBlendCount);
    q["group"] = readI32(m, at + kSeqGroup);
    j["sequences"].push_back(q);
  }
  j["bodyparts"] = nlohmann::ordered_json::array();
  for (int p = 0; p < readI32(m, kHdrBodyPartCount); ++p) {
    int64_t at = readI32(m, kHdrBodyPartOffset) + int64_t{p} * kBodyPartSize;
    nlohmann::ordered_json b;
    b["name"] = textAt(m, at + kBodyName, kBodyNameSize);
    b["base"] = readI32(m, at + kBodyBase);
    b["submodels"] = readI32(m, at + kBodySubmodelCount);
    j["bodyparts"].push_back(b);
  }
  j["textures"] = nlohmann::ordered_json::array();
  for (int i = 0; i < readI32(t, kHdrTextureCount); ++i) {
    int64_t at = readI32(t, kHdrTextureOffset) + int64_t{i} * kTextureSize;
    nlohmann::ordered_json x;
    x["name"] = textAt(t, at + kTexName, kTexNameSize);
    x["width"] = readI32(t, at + kTexWidth);
    x["height"] = readI32(t, at + kTexHeight);
    x["flags"] = readI32(t, at + kTexFlags);
    j["textures"].push_back(x);
  }
  j["skinFamilies"] = readI32(t, kHdrSkinFamilyCount);
  j["skinRefs"] = readI32(t, kHdrSkinRefCount);
  // Names are raw bytes and need not be valid UTF-8. The default handler would throw on them;
  // replace prints a substitute character instead. The indent of -1 keeps the output on one line.
  std::printf("%s\n", j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
}

std::unique_ptr<gfx::Texture> loadTexture(gfx::GraphicsDevice& device, const std::string& path) {
  image::Image img;
  // An image that cannot be loaded gives a null texture and not an error, so the texture cache
  // that calls this gets the null and the command goes on.
  if (!image::loadImage(path, &img)) return nullptr;
  image::MipChain chain = image::buildMipChain(img, 0);
  return device.createTexture(chain.levels.data(), static_cast<int>(chain.levels.size()));
}

// The box around what the model draws in world space at its current pose.
struct Bounds {
  // Starts inside out, so the first point sets both ends. add() updates the three axes together,
  // which lets empty() look at the first one alone.
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  void add(const float p[3]) {
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], p[i]);
      hi[i] = std::max(hi[i], p[i]);
    }
  }
  bool empty() const { return lo[0] > hi[0]; }
};

// Draws the current pose into a recording device and reads the vertices back, so the box comes
// from the same draw code as the picture. The vertex buffer made here belongs to that local
// device, so the caller must create one on the real device before drawing.
void addDrawnBounds(SkinnedModel& model, const ModelTextureCache& textures, Bounds& b) {
  gfx::RecordingDevice rec;
  model.createVertexBuffer(rec);
  model.draw(rec, textures);
  Matrix4 w = model.worldMatrix();
  for (const gfx::DrawRecord& d : rec.draws()) {
    for (uint32_t i = 0; i < d.vertexCount(); ++i) {
      gfx::WorldVertex v = d.vertex<gfx::WorldVertex>(i);
      float p[3];
      // Recorded vertices are in model space. Points are row vectors with the translation in row
      // 3, so (1, 2, 3) under an unrotated matrix moved by (10, 0, 0) becomes (11, 2, 3).
      for (int k = 0; k < 3; ++k) p[k] = v.x * w.m[0][k] + v.y * w.m[1][k] + v.z * w.m[2][k] + w.m[3][k];
      b.add(p);
    }
  }
}

}  // namespace

// Works in two passes over the same frames: the first measures what they draw, the second draws
// them with one camera fitted to the total and copies each picture into its cell. A single frame
// is a sheet of one cell.
void renderModelToPng(const ModelRenderOptions& o) {
  if (o.width < 16 || o.height < 16 || o.width > 4096 || o.height > 4096)
    throw ToolError{"render: the size must be between 16x16 and 4096x4096"};
  FolderModelFiles files;
  attach(o.model, files);
  std::string name = std::filesystem::path(o.model).filename().string();
  // Built by name after attach() has put the model in the store, and placed at the origin.
  SkinnedModel model(name, {0, 0, 0});
  if (!o.animation.empty()) {
    model.play(o.animation.c_str());
    // Nothing from play() is tested, so an unknown name shows only by the model not having taken
    // it. Without this comparison the picture would show another animation.
    if (model.animationName() != o.animation) throw ToolError{"render: the model has no animation " + o.animation};
  }
  model.selectSkinFamily(o.skin);
  for (int p = 0; p < readI32(modelStore().entry(0)->files.main, kHdrBodyPartCount); ++p) {
    // Spread the body number over the parts the same way the model weighs them.
    int64_t at = readI32(modelStore().entry(0)->files.main, kHdrBodyPartOffset) + int64_t{p} * kBodyPartSize;
    int base = readI32(modelStore().entry(0)->files.main, at + kBodyBase);
    int count = readI32(modelStore().entry(0)->files.main, at + kBodySubmodelCount);
    // Each part reads its own digit of the body number. With bases 1 and 3 and counts 3 and 2,
    // body 5 gives part 0 submodel 5 % 3 = 2 and part 1 submodel (5 / 3) % 2 = 1.
    model.selectSubmodel(p, (o.body / base) % count);
  }

  std::vector<float> frames;
  if (o.sheet) {
    // At most 16 frames, evenly spaced from 0. An animation of 33 frames has span 32 and n 16,
    // giving 0, 2, 4 up to 30; one of 5 frames gives 0, 1, 2, 3. The lower limit of 1 leaves frame
    // 0 for a single-frame animation.
    float span = std::max(model.frameCount() - 1, 1.0f);
    int n = static_cast<int>(std::clamp(model.frameCount() - 1, 1.0f, 16.0f));
    for (int i = 0; i < n; ++i) frames.push_back(span * static_cast<float>(i) / static_cast<float>(n));
  } else {
    frames.push_back(o.frame);
  }

  std::string error;
  win::WindowOptions wo;
  wo.kind = win::WindowKind::Hidden;
  wo.width = o.width;
  wo.height = o.height;
  wo.swapInterval = 0;
  auto window = win::Window::create(wo, &error);
  if (!window) throw ToolError{"render: no window: " + error};
  auto device = gfx::GlDevice::create(*window, o.width, o.height, &error);
  if (!device) throw ToolError{"render: no OpenGL device: " + error};
  std::string folder = files.folder();
  // The loader captures the device by reference, so the cache is declared after it and destroyed
  // before it.
  SimpleModelTextureCache textures(folder, [&](const std::string& path) { return loadTexture(*device, path); });
  modelStore().setTextures(&textures);
  // Comes after setTextures, so that the reload goes through the new cache and the textures are
  // made on this device.
  modelStore().reloadTextures();

  // Frame the camera on everything the chosen frames draw.
  Bounds bounds;
  // One box for all frames keeps the camera still across a sheet, so differences between cells are
  // the model's own movement.
  for (float f : frames) {
    model.setCurrentFrame(f);
    addDrawnBounds(model, textures, bounds);
  }
  if (bounds.empty()) throw ToolError{"render: the model draws nothing"};
  float centre[3], radius = 1;
  for (int i = 0; i < 3; ++i) {
    centre[i] = (bounds.lo[i] + bounds.hi[i]) / 2;
    radius = std::max(radius, (bounds.hi[i] - bounds.lo[i]) / 2);
  }
  // The eye is on the -z side here, unlike the mesh picture. A box of 4x10x6 gives radius 5, an
  // eye offset of (3, 2, -13), near 0.25 and far 100.
  float eye[3] = {centre[0] + radius * 0.6f, centre[1] + radius * 0.4f, centre[2] - radius * 2.6f};
  float up[3] = {0, 1, 0};
  // Needed after the measuring pass, which left the model with a buffer from a recording device.
  model.createVertexBuffer(*device);

  // The smallest near-square grid that holds them all: 16 frames make 4x4, 5 frames make 3 columns
  // and 2 rows.
  int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(frames.size()))));
  int rows = static_cast<int>((frames.size() + cols - 1) / cols);
  // Four bytes a pixel, all zero, so cells without a frame stay fully transparent.
  std::vector<uint8_t> sheet(static_cast<size_t>(cols * o.width) * rows * o.height * 4, 0);
  std::vector<uint8_t> pixels;
  for (size_t i = 0; i < frames.size(); ++i) {
    model.setCurrentFrame(frames[i]);
    device->setTransform(gfx::Transform::View, matrixLookAtLH(eye, centre, up));
    device->setTransform(
        gfx::Transform::Projection,
        matrixPerspectiveFovLH(0.7853982f, static_cast<float>(o.width) / o.height, radius * 0.05f, radius * 20));
    device->clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF0099FF, 1.0f, 0);
    device->beginScene();
    model.draw(*device, textures);
    device->endScene();
    if (!device->readPixels(&pixels)) throw ToolError{"render: cannot read the picture back"};
    int cx = static_cast<int>(i) % cols, cy = static_cast<int>(i) / cols;
    for (int y = 0; y < o.height; ++y) {
      // Copies one row at a time, because a cell's rows are not adjacent in the sheet. With
      // 512x512 pictures in 4 columns, frame 5 is cell (1, 1) and its first row starts at pixel
      // 512 * 2048 + 512, byte 4,196,352.
      std::copy_n(pixels.data() + static_cast<size_t>(y) * o.width * 4, o.width * 4,
                  sheet.data() + (static_cast<size_t>(cy * o.height + y) * cols * o.width + cx * o.width) * 4);
    }
  }
  model.releaseVertexBuffer();
  // The cache is a local, so the store must let go of it before this function returns.
  modelStore().setTextures(nullptr);
  if (!gfx::writePng(o.out, cols * o.width, rows * o.height, sheet.data(), &error)) throw ToolError{"render: " + error};
}

void registerModelCommands(CLI::App& app) {
  CLI::App* mdl = app.add_subcommand("mdl", "Skeletal model files");
  mdl->require_subcommand(1);
  CLI::App* info = mdl->add_subcommand("info", "Print what the reader sees in a model (JSON)");
  static std::string infoFile;
  info->add_option("file", infoFile, "the main .mdl file")->required();
  info->callback([] { printInfo(infoFile); });

  CLI::App* render = app.add_subcommand("render", "Draw an X file or a model into a PNG");
  // These are static because the callbacks capture nothing and run after this function has
  // returned.
  static ModelRenderOptions ro;
  static std::string size = "512x512";
  render->add_option("file", ro.model, "an X file, or the main .mdl file")->required();
  render->add_option("--out", ro.out, "the PNG to write")->required();
  render->add_option("--size", size, "WxH of one picture");
  render->add_option("--anim", ro.animation, "animation name");
  render->add_option("--frame", ro.frame, "frame of the animation");
  render->add_option("--body", ro.body, "body number");
  render->add_option("--skin", ro.skin, "skin family");
  render->add_flag("--sheet", ro.sheet, "a grid of frames across the whole animation");
  render->callback([] {
    // "640x480" fills both numbers; "640" fills one and is refused. The permitted range is checked
    // by the two render functions.
    if (std::sscanf(size.c_str(), "%dx%d", &ro.width, &ro.height) != 2) throw ToolError{"render: --size is WxH"};
    // The extension alone picks the renderer, and anything but .x or .X is taken for a model. The
    // animation, frame, body, skin and sheet options have no effect on an X file.
    const std::string ext = std::filesystem::path(ro.model).extension().string();
    if (ext == ".x" || ext == ".X")
      renderMeshToPng(ro.model, ro.out, ro.width, ro.height);
    else
      renderModelToPng(ro);
  });
}

}  // namespace floeplay::tool
