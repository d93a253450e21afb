// A textured, tinted quad in the world: a billboard turned toward the camera at every draw, or oriented by its own
// frame. It may play a numbered image sequence from the sprite-texture cache, fade, grow and drift.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Color4.h"
#include "core/Vec3.h"
#include "platform/gfx/GraphicsDevice.h"
#include "render/MotionFrame.h"

namespace floeplay {

constexpr int kSpriteFrameNameChars = 29;  // longest frame file name
constexpr int kLoopsForever = 9999;        // loops at or above this never run out

class Camera;

class Sprite {
 public:
  Sprite();

  // The 28 values, in this order: position; half extents; base name and extension; blend factors and stage-0
  // operations; colour and colour change per second (0..255); frame count, seconds per frame, loops; drift
  // direction, speed and damping; depth test. Loads nothing.
  void setup(float x, float y, float z, float halfWidth, float halfHeight, const char* baseName, const char* extension,
             uint32_t srcBlend, uint32_t destBlend, uint32_t alphaOp, uint32_t colourOp, float r, float g, float b,
             float a, float dr, float dg, float db, float da, int frameCount, float frameDuration, float loops,
             float driftX, float driftY, float driftZ, float driftSpeed, float driftDamping, int depthTest);
  void setGrowth(float growthX, float growthY);
  // Loads every frame image into the sprite-texture cache (from "textures"), then recomputes the slots.
  void reload(gfx::GraphicsDevice& device);
  void update(float dt);
  void drawBillboard(const MotionFrame& camera, gfx::GraphicsDevice& device);
  void drawOriented(gfx::GraphicsDevice& device);
  void destroy();

  // The images' file names (base name, frame number, extension; no number for a single image) and their slots in
  // the sprite-texture cache. Made when asked: a sprite keeps only the parts, so setting one up allocates nothing.
  std::vector<std::string> frameNames() const;
  std::vector<int> frameSlots() const;

  // Sprites come and go by the hundred in a frame of fireworks: they are carved from a fixed block of storage
  // (kSpritePoolCapacity of them, the rest from the heap), so the frame loop does not allocate.
  static void* operator new(size_t bytes);
  static void operator delete(void* p, size_t bytes) noexcept;

  uint8_t billboard = 0;
  uint8_t depthTest = 0;
  Color4 colour;
  Color4 colourRate;  // per second
  uint32_t srcBlend = 0, destBlend = 0;
  uint32_t alphaOp = 0, colourOp = 0;
  MotionFrame frame;
  float halfWidth = 0, halfHeight = 0;  // world units
  float growthX = 0, growthY = 0;       // world units per second
  int frameCount = 0;
  int currentFrame = 0;
  float frameDuration = 0;  // seconds per image
  float frameTimer = 0;     // seconds
  int loopsLeft = 0;
  uint8_t visible = 0;
  uint8_t enabled = 0;
  Vec3 userVector;

 private:
  void computeSlots();
  void draw(const MotionFrame& basis, gfx::GraphicsDevice& device);
  // Frame i's file name into out (kFrameNameBuffer characters).
  void frameName(int i, char* out) const;

  static constexpr int kNameBuffer = 64;
  static constexpr int kFrameNameBuffer = 2 * kNameBuffer + 16;  // base, number and extension always fit
  char baseName_[kNameBuffer] = {};
  char extension_[kNameBuffer] = {};
  int nameCount_ = 0;   // images named: 1, or the frame count when it is 2 or more; 0 once destroyed
  int firstSlot_ = -1;  // a sequence occupies consecutive slots from here
};

// Sprites drawn from the fixed block before the heap is used.
constexpr int kSpritePoolCapacity = 8192;

// Sprite drawing skips binding a texture that is already bound; the scene forgets the last one at the start of
// every pass over its objects.
void forgetLastSpriteTexture();

// The application's free-standing sprites, drawn after the scene's sprite pass.
std::vector<Sprite*>& spriteList();

}  // namespace floeplay
