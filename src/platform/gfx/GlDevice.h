// The graphics device on an OpenGL 3.3 core context (through libepoxy).
//
// One shader program reproduces the fixed-function pipeline the scene uses: row-vector world, view and projection
// with 0..1 depth, pre-transformed pixel vertices with the classic integer pixel centres, per-vertex lighting with
// ambient light, material or vertex colour sources and up to eight point, spot and directional lights (range,
// three attenuation terms, cone angles and falloff; normals are not renormalised, as the fixed pipeline does not),
// linear (and exponential) fog, texture stage 0 colour and alpha operations, alpha test, blending, depth and
// culling. A texture argument with no texture bound reads white; specular lighting is off, as the scene never turns
// it on. A frame is drawn into an offscreen back buffer of the chosen size; present() puts it into the window's
// drawable (pixels, so HiDPI is right), scaled to keep its aspect with black bars, and swaps. The gamma ramp is
// always applied here, never sent to the display (which would change other programs and other monitors too, and
// which many systems accept without doing anything): at full brightness the back buffer is copied with one
// framebuffer blit, otherwise drawn through the ramp in the cheapest exact form. When that pass would change
// nothing (full brightness, a drawable of exactly the back buffer's size, a window with its own 8-bit alpha, 24-bit
// depth and 8-bit stencil), the frame is drawn straight into the window instead, with GL's window origin at the
// upper left so that every pixel is the one the back buffer would hold, and present() only swaps. Which of the
// two a frame uses is chosen after each present, so a brightness change or a resize switches at the next frame.
// While frames go into the window the back buffer is not kept: it is made when a frame is to be kept or passed
// through the present pass, and let go again once the frames drawn into the window need it no more.
//
// What reaches GL is kept small: client-memory draws that follow one another with the same vertex format, stride,
// primitive type and state are held back and sent as one submission (their vertices copied one after the other into
// a staging block, then streamed into one reused ring buffer); each is still its own primitive, in the order given.
// Every state the shader or GL holds is shadowed, so a call that sets what is already there costs nothing, and
// states the draw cannot see (transforms and lights for pre-transformed vertices) wait until a draw needs them.
// Held-back draws go out before anything that could see or change what they draw: a real state change, a draw
// from a buffer, a clear, present, a read-back, a texture or buffer being made or destroyed, endScene().
//
// The parts, one file each: GlDevice.cpp (making the device, the back buffer, clears, read-backs), GlPrograms.*
// (the shader texts, the built-in programs and which one a draw uses), GlStateShadow.cpp (the recorded states and
// bringing GL up to them before a draw), GlBatcher.cpp (the draws and the batching of client-memory draws),
// GlPresent.cpp (the present pass and the gamma ramp), GlTextures.cpp (textures and buffers); GlDeviceParts.h
// holds what they share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/DeviceState.h"
#include "platform/gfx/GraphicsDevice.h"

namespace floeplay::win {
class Window;
}

namespace floeplay::gfx {

// Where a back buffer of bw x bh lands in a drawable of dw x dh pixels: the largest rectangle of the same aspect,
// centred, the rest black bars.
struct PresentRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PresentRect&) const = default;
};
PresentRect letterbox(int bw, int bh, int dw, int dh);

// A gamma ramp's entry as an 8-bit output. The program's straight ramps (entry i = i x level, level 0..255) reach
// 255 x 255 at full brightness, which is taken as the display's full output: that level shows every value as drawn,
// and a lower one scales it by level / 255, rounded. Entries above 255 x 255 give 255.
inline uint8_t rampOutput(uint16_t entry) {
  return static_cast<uint8_t>(std::min(255u, (entry + 127u) / 255u));
}

class GlDevice : public GraphicsDevice {
 public:
  // The window's context must be current. Null on failure, with the reason in error.
  static std::unique_ptr<GlDevice> create(win::Window& window, int width, int height, std::string* error = nullptr);
  ~GlDevice() override;

  // The back buffer as 8-bit RGBA, top row first (before the gamma ramp). False when reading failed. A frame drawn
  // into the window can be read until present(), after it only when keepNextFrame() was called before it (else
  // false: the window's back buffer is undefined after the swap).
  bool readPixels(std::vector<uint8_t>* rgba);
  // The next frame stays readable after its present(): drawn into the window, it is copied out before the swap.
  void keepNextFrame() { keepNext_ = true; }
  // The frame being drawn goes straight into the window (see above).
  bool drawsIntoWindow() const { return direct_; }
  // The offscreen back buffer is in memory (see above: not while frames go into the window and none is kept).
  bool holdsBackBuffer() const { return fbo_ != 0; }
  // What present() would show in a drawable of dw x dh pixels (letterboxed, through the gamma ramp), as 8-bit
  // RGBA, top row first.
  bool readPresented(int dw, int dh, std::vector<uint8_t>* rgba);
  // Waits until the GL has finished every command given so far (benchmarks time whole frames with it).
  void finish();
  // How present() passes the back buffer to the window under the last gamma ramp.
  enum class GammaPass {
    Copy,   // the ramp changes nothing: a framebuffer blit
    Scale,  // a straight ramp (entry i = i x level): one fetch and integer arithmetic per pixel
    Table,  // any other ramp: one fetch and a table look-up per channel
  };
  GammaPass gammaPass() const { return gammaPass_; }
  // Off: every draw is dropped, while clears and present() go on (the frame's cost around the scene, measured).
  void setDrawing(bool on) { drawing_ = on; }
  // Simulates a lost device for the frame loop above (the context itself is never lost).
  void setStatus(DeviceStatus s) { status_ = s; }
  // Sends the held-back client-memory draws to GL now.
  void flush();
  // Off: every draw goes to GL the moment it is made (to compare against, and to measure what batching saves).
  void setBatching(bool on);
  // Off: every draw uses the general program (to compare the built-in ones against).
  void setBuiltInPrograms(bool on);
  // 0 while the general program is in use, else which built-in combination of states.
  int pixelProgram() const { return currentProgram_; }
  // GL draw calls issued so far (one per submission, however many draws it carries).
  uint64_t submissions() const { return submissions_; }

  // Fragment counting, for a report on a frame (not for the show: every draw goes out on its own, drawn twice).
  struct DrawFragments {
    const Texture* texture = nullptr;  // stage 0's
    bool screen = false;               // pre-transformed vertices
    bool blended = false;
    uint64_t produced = 0;  // fragments the draw's primitives cover (alpha-tested ones that pass it), depth aside
    uint64_t passed = 0;    // of those, the ones the depth test let through, which were drawn
    uint64_t survived = 0;  // of those drawn, the ones still seen in the finished picture: no later unblended
                            // fragment was drawn over them (of one unblended draw, at most one a pixel)
  };
  // From the next draw on, every submission is counted: the stencil counts each one's fragments in every pixel.
  // The counted frame is drawn into the back buffer: begin before its first clear.
  void beginFragmentCount();
  // The draws counted since beginFragmentCount, and per pixel (top row first) the fragments produced there, up to
  // 255. Counting stops.
  void endFragmentCount(std::vector<DrawFragments>* draws, std::vector<uint8_t>* perPixel);
  // The file a texture was made from (see nameTexture), or "".
  static const char* textureName(const Texture* t);

  // GraphicsDevice
  DeviceStatus testCooperativeLevel() override { return status_; }
  void clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override;
  void beginScene() override {}
  void endScene() override { flush(); }
  void present() override;
  int backBufferWidth() const override { return width_; }
  int backBufferHeight() const override { return height_; }
  Result reset(int width, int height) override;
  DepthStencilBits depthStencilBits() const override { return depthStencil_; }
  // While the built-in programs are on and the layering one has not failed to link: one built-in program lays
  // stage 1 over stage 0 (kOpLayerOver) with dual-source blending, for the combination the sky draws with.
  bool canLayerTextures() const override;

  void setTransform(Transform which, const Matrix4& m) override;
  void setRenderState(RenderState state, uint32_t value) override;
  void setTextureStageState(int stage, StageState state, uint32_t value) override;
  void setTexture(int stage, const Texture* texture) override;
  void setMaterial(const Material& material) override;
  void setLight(int index, const Light& light) override;
  void lightEnable(int index, bool on) override;
  void setVertexFormat(uint32_t fvf) override;
  void setGammaRamp(const GammaRamp& ramp) override;
  void nameTexture(Texture* texture, const char* name) override;

  std::unique_ptr<Texture> createTexture(const ImageLevel* levels, int levelCount) override;
  std::unique_ptr<VertexBuffer> createVertexBuffer(uint32_t bytes, uint32_t fvf) override;
  std::unique_ptr<IndexBuffer> createIndexBuffer(uint32_t count) override;

  void setStreamSource(const VertexBuffer* buffer, uint32_t stride) override;
  void setIndices(const IndexBuffer* buffer) override;
  void drawPrimitive(Primitive type, uint32_t startVertex, uint32_t primitiveCount) override;
  void drawPrimitiveUp(Primitive type, uint32_t primitiveCount, const void* vertices, uint32_t stride) override;
  void drawIndexedPrimitive(Primitive type, uint32_t baseVertex, uint32_t startIndex, uint32_t primitiveCount) override;

  struct Uniforms;  // shader uniform locations and the values last sent to them
  struct Link;      // lets textures find their device (which may be gone by then)

 private:
  explicit GlDevice(win::Window& window);
  bool init(int width, int height, std::string* error);
  bool initPrograms(std::string* error);        // the general program, which must link
  bool makeProgram(int i, std::string* error);  // compiles and links program i and finds its uniforms
  void makeBuiltInPrograms();                   // after the sampler: marks the ones that fail
  bool initPresent(std::string* error);         // the present pass's vertex array and the ramp's table
  bool makePresentPrograms();                   // the present pass's programs, on the first pass that needs them
  bool makeBackBuffer(int width, int height);
  // Makes what is missing of the back buffer at the current size: its colour, and its depth and stencil when asked
  // (drawing into it needs them, a copy of the window does not). False when GL calls it incomplete.
  bool ensureBackBuffer(bool depth);
  void releaseBackBuffer();
  void presentPass(uint32_t target, int dw, int dh);
  // Where the next frame is drawn: into the window when the present pass would change nothing, else the back buffer.
  void chooseTarget();
  void setTarget(bool window);
  // The window's back buffer (drawn directly) into the offscreen one, turned over to its row order.
  void copyWindowToBackBuffer();
  // Back to the frame's target after presentPass; everything only when a program pass ran.
  void resumeDrawing();
  // Brings GL and the shader's uniforms up to the recorded state; false when the draw cannot be made.
  bool prepareDraw(uint32_t stride);
  void applyFixedStates();
  void uploadTransforms();
  void uploadLighting();
  void uploadPixelStates();
  void uploadSampler();
  void bindAttributes(uint32_t fvf, uint32_t stride);
  void bindStreamAttributes(uint32_t fvf, uint32_t stride);
  // Binds a vertex buffer (GL name and serial) as the array buffer, pointing the attributes into it when they point
  // elsewhere or with another stride or vertex format.
  void bindVertexBuffer(uint32_t id, uint64_t serial, uint32_t stride);
  // Copies bytes of vertices into the ring buffer; returns the index of the first vertex there (stride units).
  int32_t streamUpload(const void* data, size_t bytes, uint32_t stride);
  void bindTexture(uint32_t id);
  void bindTexture1(uint32_t id);  // stage 1's texture, for the program that lays it over stage 0's
  bool layeredProgram() const;     // the program in use lays stage 1 over stage 0
  void forgetFixedStates();
  void setEnabled(uint32_t cap, int* known, bool on);
  // Issues one GL draw call (issue), counted while a fragment count runs.
  template <typename Issue>
  void submit(const Issue& issue);
  void beginCountedDraw();
  void countDrawnFragments();
  void endCountedDraw();

  win::Window& window_;
  int width_ = 0, height_ = 0;
  DeviceState state_ = DeviceState::defaults();
  DeviceStatus status_ = DeviceStatus::Ok;

  // Which parts of the state changed since the last draw.
  bool dirtyTransforms_ = true, dirtyLighting_ = true, dirtyPixel_ = true, dirtyFixed_ = true, dirtySampler_ = true;
  bool dirtyFormat_ = true, dirtyTexture_ = true;
  uint32_t boundFvf_ = 0, boundStride_ = 0;
  uint64_t boundArrayBuffer_ = 0;  // serial of the buffer the attributes point into (1: the stream buffer)
  uint64_t bufferSerial_ = 1;

  // Program 0 reads every state from its uniforms; the others have one combination built in.
  static constexpr int kMaxPrograms = 12;
  void useProgram();
  uint32_t programs_[kMaxPrograms] = {};   // 0: not made yet
  bool programFailed_[kMaxPrograms] = {};  // would not link: its draws use the general program
  std::unique_ptr<Uniforms[]> programUniforms_;
  int programCount_ = 0, currentProgram_ = 0;
  bool builtInPrograms_ = true;
  uint32_t program_ = 0;                          // the one in use
  Uniforms* u_ = nullptr;                         // its uniforms
  uint32_t scaleProgram_ = 0, tableProgram_ = 0;  // the present pass through a straight ramp, through a table
  int scaleLevelLoc_ = -1;
  bool presentFailed_ = false;  // the present programs would not link: the pass copies
  uint32_t vao_ = 0, presentVao_ = 0;
  uint32_t streamBuffer_ = 0;  // client-memory vertices, a ring orphaned when it wraps
  size_t streamOffset_ = 0;    // bytes of the ring in use since the last orphaning
  size_t streamSize_ = 0;      // bytes the ring was last given

  // The draws held back: one primitive type, format and stride; vertices in staging_, ranges in first_/count_.
  bool batching_ = true;
  uint32_t batchMode_ = 0, batchFvf_ = 0, batchStride_ = 0;
  size_t batchBytes_ = 0;
  int batchDraws_ = 0;
  std::vector<uint8_t> staging_;
  std::vector<int32_t> first_, count_;
  uint64_t submissions_ = 0;

  // What GL holds (-1: not known, after the present pass or a texture upload changed it).
  int depthTest_ = -1, depthFunc_ = -1, depthMask_ = -1, blend_ = -1, srcBlend_ = -1, destBlend_ = -1;
  int cull_ = -1, frontFace_ = -1, depthClamp_ = -1;
  int64_t boundTexture_ = -1, boundTexture1_ = -1;
  int samplerParams_[4] = {-1, -1, -1, -1};  // min, mag, wrap s, wrap t
  std::shared_ptr<Link> link_;
  uint32_t sampler_ = 0;
  uint32_t fbo_ = 0, colorTex_ = 0, depthRb_ = 0;  // 0 while frames are drawn into the window and none is kept
  DepthStencilBits depthStencil_;                  // as GL reports the back buffer's
  uint32_t gammaTable_ = 0;  // 256 x 1 RGBA8: the ramp's red, green and blue outputs for each 8-bit input
  GammaPass gammaPass_ = GammaPass::Copy;
  int gammaLevel_ = 255;         // for GammaPass::Scale
  bool programPassRan_ = false;  // the last present pass used a program, so the drawing state must come back
  bool windowUsable_ = false;    // the window has 8-bit alpha, 24-bit depth, 8-bit stencil; GL can turn its y over
  bool direct_ = false;          // the frame is drawn straight into the window
  bool keepNext_ = false;        // see keepNextFrame
  bool shownDirect_ = false;     // the frame presented last was drawn into the window, and nothing was drawn since
  bool frameKept_ = false;       // it was copied into the back buffer before the swap
  bool drawing_ = true;
  bool immutableTextures_ = false;  // glTexStorage2D is there (GL 4.2 or ARB_texture_storage)

  // Fragment counting: on, the batching it turned off, the queries, and the draws counted.
  bool counting_ = false, batchingBeforeCount_ = true;
  uint32_t queries_[2] = {};
  std::vector<DrawFragments> counted_;
  // What each pixel shows so far: a chain of (draw, fragments) through seen_, newest first, that the next unblended
  // fragment drawn there cuts off; -1 for none.
  struct SeenFragments {
    int32_t draw, next;
    uint32_t count;
  };
  std::vector<uint8_t> producedPerPixel_, stencilRead_;
  std::vector<int32_t> seenHead_;
  std::vector<SeenFragments> seen_;
};

}  // namespace floeplay::gfx
