/*
 * Runs a sprite from pooled storage to the screen. setup fills in look and motion and finds the
 * first image's cache slot; reload loads the images and finds it again; update then advances size,
 * drift, colour and frame, and hides the sprite when it fades out or its loops run out. Both
 * public draws choose a basis and share one private draw, which remembers the last texture bound
 * across all sprites.
 */
#include "render/Sprite.h"

#include <cstdio>
#include <mutex>
#include <new>

#include "render/MediaFolder.h"
#include "render/TextureCache.h"

namespace floeplay {

namespace {
// Compared by address and not owned. After a texture is bound elsewhere this must be forgotten, or
// a sprite matching it would skip its own binding.
const gfx::Texture* gLastSpriteTexture = nullptr;
std::vector<Sprite*> gSpriteList;
constexpr float kMinHalfExtent = 0.01f;

// The sprites' fixed block: slots never handed out yet from gPoolUsed on, freed ones on a list threaded through
// themselves.
union PoolSlot {
  PoolSlot* next;
  alignas(Sprite) unsigned char bytes[sizeof(Sprite)];
};
PoolSlot gPool[kSpritePoolCapacity];
int gPoolUsed = 0;
PoolSlot* gPoolFree = nullptr;
std::mutex gPoolMutex;  // sprites may be made on a loading thread
}  // namespace

void* Sprite::operator new(size_t bytes) {
  // A derived class of another size would not suit a slot, so it goes to the heap, as does a
  // Sprite once the block is used up.
  if (bytes == sizeof(Sprite)) {
    std::lock_guard<std::mutex> lock(gPoolMutex);
    if (PoolSlot* s = gPoolFree) {
      gPoolFree = s->next;
      return s->bytes;
    }
    if (gPoolUsed < kSpritePoolCapacity) return gPool[gPoolUsed++].bytes;
  }
  return ::operator new(bytes);
}

void Sprite::operator delete(void* p, size_t bytes) noexcept {
  if (!p) return;
  auto* s = static_cast<PoolSlot*>(p);
  // The address tells where the storage came from, since a plain Sprite may lie in either place.
  // The link then overwrites the first bytes of the dead object.
  if (s >= gPool && s < gPool + kSpritePoolCapacity) {
    std::lock_guard<std::mutex> lock(gPoolMutex);
    s->next = gPoolFree;
    gPoolFree = s;
    return;
  }
  (void)bytes;
  ::operator delete(p);
}

void forgetLastSpriteTexture() {
  gLastSpriteTexture = nullptr;
}
std::vector<Sprite*>& spriteList() {
  return gSpriteList;
}

Sprite::Sprite() {
  colour.clear();
  colourRate.clear();
  frame.reset();
  userVector.clear();
}

void Sprite::setup(float x, float y, float z, float hw, float hh, const char* baseName, const char* extension,
                   uint32_t src, uint32_t dest, uint32_t aOp, uint32_t cOp, float r, float g, float b, float a,
                   float dr, float dg, float db, float da, int frames, float duration, float loops, float driftX,
                   float driftY, float driftZ, float driftSpeed, float driftDamping, int depth) {
  halfWidth = hw;
  halfHeight = hh;
  srcBlend = src;
  destBlend = dest;
  alphaOp = aOp;
  colourOp = cOp;
  colour.set(r, g, b, a);
  colourRate.set(dr, dg, db, da);
  frameCount = frames;
  frameDuration = duration;
  loopsLeft = static_cast<int>(loops);
  depthTest = static_cast<uint8_t>(depth);
  billboard = 1;
  visible = 1;
  enabled = 1;
  currentFrame = 0;
  frameTimer = 0;
  growthX = growthY = 0;
  frame.position.set(x, y, z);
  Vec3 drift;
  drift.set(driftX, driftY, driftZ);
  frame.setMotion(drift, driftSpeed, driftDamping);

  std::snprintf(baseName_, sizeof baseName_, "%s", baseName);
  std::snprintf(extension_, sizeof extension_, "%s", extension);
  nameCount_ = frameCount < 2 ? 1 : frameCount;
  computeSlots();
}

void Sprite::frameName(int i, char* out) const {
  if (nameCount_ == 1 && frameCount < 2)
    std::snprintf(out, kFrameNameBuffer, "%s.%s", baseName_, extension_);
  else
    std::snprintf(out, kFrameNameBuffer, "%s%d.%s", baseName_, i, extension_);
}

std::vector<std::string> Sprite::frameNames() const {
  std::vector<std::string> names;
  char name[kFrameNameBuffer];
  for (int i = 0; i < nameCount_; ++i) {
    frameName(i, name);
    names.emplace_back(name);
  }
  return names;
}

std::vector<int> Sprite::frameSlots() const {
  std::vector<int> slots;
  for (int i = 0; i < nameCount_; ++i) slots.push_back(firstSlot_ + i);
  return slots;
}

void Sprite::computeSlots() {
  // Only the first name is looked up: a sequence occupies consecutive slots.
  if (nameCount_ == 0) return;
  char first[kFrameNameBuffer];
  frameName(0, first);
  firstSlot_ = spriteTextures().find(first);
}

void Sprite::setGrowth(float gx, float gy) {
  growthX = gx;
  growthY = gy;
}

void Sprite::reload(gfx::GraphicsDevice& device) {
  {
    MediaFolderScope folder("textures");
    char name[kFrameNameBuffer];
    for (int i = 0; i < nameCount_; ++i) {
      frameName(i, name);
      spriteTextures().loadDefault(name, device);
    }
  }
  // The first image may have received its slot only in the loop above, so the result found in
  // setup can be out of date.
  computeSlots();
}

void Sprite::update(float dt) {
  if (!visible || !enabled) return;
  halfWidth += dt * growthX;
  halfHeight += dt * growthY;
  if (halfWidth < kMinHalfExtent) halfWidth = kMinHalfExtent;
  if (halfHeight < kMinHalfExtent) halfHeight = kMinHalfExtent;
  frame.integrateMotion(dt);
  colour.addClamped(dt * colourRate.r, dt * colourRate.g, dt * colourRate.b, dt * colourRate.a);
  // Alpha 200 with a rate of -100 per second hides the sprite after about two seconds; update and
  // both draws then return early until visible is set again.
  if (colour.a <= 0) visible = 0;
  frameTimer += dt;
  // At most one image is advanced per update and the excess time is dropped: with 0.1 seconds per
  // image, a dt of 0.25 still moves on by one.
  if (frameTimer > frameDuration) {
    frameTimer = 0;
    currentFrame += 1;
    if (currentFrame >= frameCount) {
      currentFrame = 0;
      // A single image counts loops too: 2 seconds per image and 3 loops show it for about 6
      // seconds. A count of 0 still plays once, because the test comes after the first run.
      if (loopsLeft < kLoopsForever) loopsLeft -= 1;
      if (loopsLeft < 1) visible = 0;
    }
  }
}

void Sprite::drawBillboard(const MotionFrame& camera, gfx::GraphicsDevice& device) {
  if (!visible || !enabled) return;
  // Starting from a default basis at each draw leaves the sprite's own orientation untouched and
  // keeps turns from accumulating.
  MotionFrame basis;
  basis.position = frame.position;
  basis.turnTowardFast(basis.forward, camera.position);
  draw(basis, device);
}

void Sprite::drawOriented(gfx::GraphicsDevice& device) {
  if (!visible || !enabled) return;
  MotionFrame basis = frame;
  draw(basis, device);
}

void Sprite::draw(const MotionFrame& basis, gfx::GraphicsDevice& device) {
  const Vec3 r = basis.right.scaled(halfWidth);
  const Vec3 u = basis.up.scaled(halfHeight);
  const Vec3& p = basis.position;
  const uint32_t c = colour.toDeviceColor();
  const Vec3 corners[4] = {p.plus(r).plus(u), p.minus(r).plus(u), p.plus(r).minus(u), p.minus(r).minus(u)};
  // A billboard's basis faces the viewer, so its right side appears on the viewer's left; u is
  // therefore 0 on that side.
  static constexpr float kU[4] = {0, 1, 0, 1};
  static constexpr float kV[4] = {0, 0, 1, 1};
  gfx::WorldVertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {corners[i].x, corners[i].y, corners[i].z, c, kU[i], kV[i]};

  device.setRenderState(gfx::RenderState::ZWriteEnable, depthTest);
  device.setRenderState(gfx::RenderState::ZEnable, depthTest);
  device.setRenderState(gfx::RenderState::SrcBlend, srcBlend);
  device.setRenderState(gfx::RenderState::DestBlend, destBlend);
  device.setTextureStageState(0, gfx::StageState::ColorOp, colourOp);
  device.setTextureStageState(0, gfx::StageState::AlphaOp, alphaOp);

  // currentFrame is public, so it is checked against the named images. After destroy there are
  // none, and the slot is -1 for every frame.
  const int slot = currentFrame >= 0 && currentFrame < nameCount_ ? firstSlot_ + currentFrame : -1;
  const gfx::Texture* t = spriteTextures().textureAt(slot);
  if (t != gLastSpriteTexture) {
    device.setTexture(0, t);
    gLastSpriteTexture = t;
  }
  device.drawPrimitiveUp(gfx::Primitive::TriangleStrip, 2, v, sizeof(gfx::WorldVertex));
}

// Frees no storage and leaves visible alone; with no names left, reload loads nothing and
// frameNames returns an empty list.
void Sprite::destroy() {
  nameCount_ = 0;
}

}  // namespace floeplay
