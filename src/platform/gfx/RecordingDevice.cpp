/*
 * Stands in for a graphics device by logging calls and tracking the state they set. State setters
 * append a CallRecord through record() and then update state_; draws go through recordDraw(),
 * which copies state_ into a DrawRecord before the vertices are read from the bound buffers.
 * Created resources belong to the caller, and the log and state_ hold bare pointers to them, so a
 * bound buffer must outlive the draws that use it.
 */
#include "platform/gfx/RecordingDevice.h"

namespace floeplay::gfx {

// Copies the pixels, so the caller's images needn't outlive the texture. A level without pixels or
// with an empty size still gets an entry with its dimensions, which keeps level numbers in step
// with the input.
MemoryTexture::MemoryTexture(const ImageLevel* levels, int levelCount) {
  for (int i = 0; i < levelCount; ++i) {
    const ImageLevel& l = levels[i];
    Level copy{l.width, l.height, {}};
    if (l.rgba && l.width > 0 && l.height > 0)
      copy.rgba.assign(l.rgba, l.rgba + static_cast<size_t>(l.width) * l.height * 4);
    levels_.push_back(std::move(copy));
  }
}

RecordingDevice::RecordingDevice(int width, int height) : width_(width), height_(height) {}

// Calls, draws and ramps are cleared together because call records hold positions in the other two
// lists. The present and reset counters, like the scene flag, are kept.
void RecordingDevice::clearRecord() {
  calls_.clear();
  draws_.clear();
  gammaRamps_.clear();
}

std::vector<CallRecord> RecordingDevice::callsOf(CallKind kind) const {
  std::vector<CallRecord> out;
  for (const CallRecord& c : calls_)
    if (c.kind == kind) out.push_back(c);
  return out;
}

// The reference points into calls_ and may dangle after the next record(), so callers fill it in
// before recording anything else.
CallRecord& RecordingDevice::record(CallKind kind) {
  calls_.emplace_back();
  calls_.back().kind = kind;
  return calls_.back();
}

DeviceStatus RecordingDevice::testCooperativeLevel() {
  record(CallKind::TestCooperativeLevel);
  return status_;
}

void RecordingDevice::clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
  CallRecord& c = record(CallKind::Clear);
  c.a = flags;
  c.b = argb;
  c.c = stencil;
  c.f = z;
}

void RecordingDevice::beginScene() {
  record(CallKind::BeginScene);
  inScene_ = true;
}
void RecordingDevice::endScene() {
  record(CallKind::EndScene);
  inScene_ = false;
}

void RecordingDevice::present() {
  record(CallKind::Present);
  ++presents_;
}

// The call is logged before any check, so failed attempts show up too. A Lost status outranks the
// result set by setResetResult(), which outranks the size check. A failure leaves size, state and
// status unchanged: after setStatus(Lost), reset(800, 600) returns kDeviceLost; after
// setStatus(NotReset) it succeeds and the status becomes Ok.
Result RecordingDevice::reset(int width, int height) {
  CallRecord& c = record(CallKind::Reset);
  c.a = static_cast<uint32_t>(width);
  c.b = static_cast<uint32_t>(height);
  if (status_ == DeviceStatus::Lost) return kDeviceLost;
  if (resetResult_ != kOk) return resetResult_;
  if (width <= 0 || height <= 0) return kFail;
  width_ = width;
  height_ = height;
  state_ = DeviceState::defaults();
  status_ = DeviceStatus::Ok;
  ++resets_;
  return kOk;
}

void RecordingDevice::setTransform(Transform which, const Matrix4& m) {
  CallRecord& c = record(CallKind::SetTransform);
  c.a = static_cast<uint32_t>(which);
  c.matrix = m;
  state_.setTransform(which, m);
}

void RecordingDevice::setRenderState(RenderState s, uint32_t value) {
  CallRecord& c = record(CallKind::SetRenderState);
  c.a = static_cast<uint32_t>(s);
  c.b = value;
  state_.setRenderState(s, value);
}

void RecordingDevice::setTextureStageState(int stage, StageState s, uint32_t value) {
  CallRecord& c = record(CallKind::SetTextureStageState);
  c.index = stage;
  c.a = static_cast<uint32_t>(s);
  c.b = value;
  state_.setStageState(stage, s, value);
}

void RecordingDevice::setTexture(int stage, const Texture* texture) {
  CallRecord& c = record(CallKind::SetTexture);
  c.index = stage;
  c.ptr = texture;
  state_.setTexture(stage, texture);
}

void RecordingDevice::setMaterial(const Material& material) {
  record(CallKind::SetMaterial).material = material;
  state_.material = material;
}

void RecordingDevice::setLight(int index, const Light& light) {
  CallRecord& c = record(CallKind::SetLight);
  c.index = index;
  c.light = light;
  state_.setLight(index, light);
}

void RecordingDevice::lightEnable(int index, bool on) {
  CallRecord& c = record(CallKind::LightEnable);
  c.index = index;
  c.a = on ? 1 : 0;
  state_.enableLight(index, on);
}

void RecordingDevice::setVertexFormat(uint32_t fvf) {
  record(CallKind::SetVertexFormat).a = fvf;
  state_.fvf = fvf;
}

void RecordingDevice::setGammaRamp(const GammaRamp& ramp) {
  // The size is read before the push, so it is the position the new ramp is about to take.
  record(CallKind::SetGammaRamp).index = static_cast<int>(gammaRamps_.size());
  gammaRamps_.push_back(ramp);
}

std::unique_ptr<Texture> RecordingDevice::createTexture(const ImageLevel* levels, int levelCount) {
  CallRecord& c = record(CallKind::CreateTexture);
  // A refused creation stays in the log with a null ptr and zero sizes. The buffer creators below
  // differ: they log the requested sizes before the failure test.
  if (failCreation_ || !levels || levelCount < 1) return nullptr;
  auto t = std::make_unique<MemoryTexture>(levels, levelCount);
  c.a = static_cast<uint32_t>(t->width());
  c.b = static_cast<uint32_t>(t->height());
  c.c = static_cast<uint32_t>(levelCount);
  // The address stays the same when ownership passes to the caller, so it can be matched with
  // later SetTexture records.
  c.ptr = t.get();
  return t;
}

std::unique_ptr<VertexBuffer> RecordingDevice::createVertexBuffer(uint32_t bytes, uint32_t fvf) {
  CallRecord& c = record(CallKind::CreateVertexBuffer);
  c.a = bytes;
  c.b = fvf;
  if (failCreation_) return nullptr;
  auto b = std::make_unique<MemoryVertexBuffer>(bytes, fvf);
  c.ptr = b.get();
  return b;
}

std::unique_ptr<IndexBuffer> RecordingDevice::createIndexBuffer(uint32_t count) {
  CallRecord& c = record(CallKind::CreateIndexBuffer);
  c.a = count;
  if (failCreation_) return nullptr;
  auto b = std::make_unique<MemoryIndexBuffer>(count);
  c.ptr = b.get();
  return b;
}

void RecordingDevice::setStreamSource(const VertexBuffer* buffer, uint32_t stride) {
  CallRecord& c = record(CallKind::SetStreamSource);
  c.ptr = buffer;
  c.a = stride;
  state_.stream = buffer;
  // Non-immediate draws take their vertex size from here, as their own arguments carry none.
  state_.streamStride = stride;
}

void RecordingDevice::setIndices(const IndexBuffer* buffer) {
  record(CallKind::SetIndices).ptr = buffer;
  state_.indices = buffer;
}

DrawRecord& RecordingDevice::recordDraw(CallKind kind, Primitive type, uint32_t primitiveCount, uint32_t stride) {
  // Taken before the new entry is added, so the first draw gets index 0.
  record(kind).index = static_cast<int>(draws_.size());
  draws_.emplace_back();
  DrawRecord& d = draws_.back();
  d.kind = kind;
  d.type = type;
  d.primitiveCount = primitiveCount;
  d.stride = stride;
  // A full copy, so later state changes don't alter this draw's record.
  d.state = state_;
  d.inScene = inScene_;
  return d;
}

void RecordingDevice::drawPrimitive(Primitive type, uint32_t startVertex, uint32_t primitiveCount) {
  DrawRecord& d = recordDraw(CallKind::DrawPrimitive, type, primitiveCount, state_.streamStride);
  d.startVertex = startVertex;
  // Only buffers this device made can be read back.
  auto* vb = dynamic_cast<const MemoryVertexBuffer*>(state_.stream);
  uint64_t count = verticesForPrimitives(type, primitiveCount);
  // A zero stride must stop here, as it would divide by zero below. A draw that needs no vertices
  // isn't marked out of range.
  if (!vb || d.stride == 0) {
    d.outOfRange = count > 0;
    return;
  }
  // 64-bit arithmetic keeps a large start or count from wrapping round and passing the size test.
  uint64_t begin = uint64_t{startVertex} * d.stride;
  uint64_t end = begin + count * d.stride;
  if (end > vb->size()) {
    d.outOfRange = true;
    // For a 100-byte buffer with stride 20, one listed triangle from vertex 3 spans bytes 60 to
    // 120; whole is 40 / 20 = 2, so two vertices are kept.
    uint64_t whole = begin < vb->size() ? (vb->size() - begin) / d.stride : 0;  // whole vertices only
    end = begin + whole * d.stride;
    // begin may lie past the buffer here, so no pointer may be formed from it.
    if (whole == 0) return;
  }
  d.vertexBytes.assign(vb->data() + begin, vb->data() + end);
}

// The stride comes from the argument, and the bound stream is neither read nor changed. A bare
// pointer has no size to check, so the caller must supply every vertex the draw needs and
// outOfRange stays false.
void RecordingDevice::drawPrimitiveUp(Primitive type, uint32_t primitiveCount, const void* vertices, uint32_t stride) {
  DrawRecord& d = recordDraw(CallKind::DrawPrimitiveUp, type, primitiveCount, stride);
  size_t bytes = static_cast<size_t>(verticesForPrimitives(type, primitiveCount)) * stride;
  if (vertices && bytes) {
    auto* p = static_cast<const uint8_t*>(vertices);
    d.vertexBytes.assign(p, p + bytes);
  }
}

void RecordingDevice::drawIndexedPrimitive(Primitive type, uint32_t baseVertex, uint32_t startIndex,
                                           uint32_t primitiveCount) {
  DrawRecord& d = recordDraw(CallKind::DrawIndexedPrimitive, type, primitiveCount, state_.streamStride);
  d.baseVertex = baseVertex;
  d.startIndex = startIndex;
  auto* vb = dynamic_cast<const MemoryVertexBuffer*>(state_.stream);
  auto* ib = dynamic_cast<const MemoryIndexBuffer*>(state_.indices);
  uint64_t count = verticesForPrimitives(type, primitiveCount);
  if (!vb || !ib || d.stride == 0) {
    d.outOfRange = count > 0;
    return;
  }
  for (uint64_t k = 0; k < count; ++k) {
    uint64_t at = uint64_t{startIndex} + k;
    if (at >= ib->count()) {
      d.outOfRange = true;
      // Later positions would be past the end too, so reading stops.
      break;
    }
    uint16_t idx = ib->data()[at];
    // Stored as read, before baseVertex is added.
    d.indices.push_back(idx);
    uint64_t begin = (uint64_t{baseVertex} + idx) * d.stride;
    if (begin + d.stride > vb->size()) {
      d.outOfRange = true;
      // A bad vertex is skipped but its index stays, so from then on vertex(i) no longer lines up
      // with indices[i]. With baseVertex 10, index 2 and stride 16, the vertex starts at byte 192
      // and the buffer needs at least 208 bytes.
      continue;
    }
    // Shared vertices are repeated: indices 0, 1, 2, 2, 1, 3 yield six vertices from four.
    d.vertexBytes.insert(d.vertexBytes.end(), vb->data() + begin, vb->data() + begin + d.stride);
  }
}

}  // namespace floeplay::gfx
