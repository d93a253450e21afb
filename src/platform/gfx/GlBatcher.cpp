// The draws: client-memory draws that follow one another with the same vertex format, stride, primitive type and
// state are held back and sent as one submission (their vertices copied one after the other into a staging
// block, then streamed into one reused ring buffer); each stays its own primitive, in the order given. Draws from
// buffers go straight out, after what is held back.
#include "platform/gfx/GlDeviceParts.h"

namespace floeplay::gfx {

using namespace gl;

void GlDevice::setStreamSource(const VertexBuffer* buffer, uint32_t stride) {
  state_.stream = buffer;
  state_.streamStride = stride;
}

void GlDevice::setIndices(const IndexBuffer* buffer) {
  state_.indices = buffer;
}

int32_t GlDevice::streamUpload(const void* data, size_t bytes, uint32_t stride) {
  glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
  if (bytes > kStreamBytes) {  // larger than the ring: a store of its own, and a fresh ring after it
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
    streamSize_ = streamOffset_ = bytes;
    return 0;
  }
  // Whole vertices from the ring's start, so the attributes keep pointing at offset 0.
  size_t at = (streamOffset_ + stride - 1) / stride * stride;
  if (streamSize_ != kStreamBytes || at + bytes > kStreamBytes) {
    // Orphan: a fresh store, while draws still reading the old one finish undisturbed.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStreamBytes), nullptr, GL_STREAM_DRAW);
    streamSize_ = kStreamBytes;
    at = 0;
  }
  // Nothing drawn so far reads this part of the store, so there is nothing to wait for.
  void* p = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes),
                             GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
  if (p) {
    std::memcpy(p, data, bytes);
    glUnmapBuffer(GL_ARRAY_BUFFER);
  } else {
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
  }
  streamOffset_ = at + bytes;
  return static_cast<int32_t>(at / stride);
}

void GlDevice::flush() {
  if (batchDraws_ == 0) return;
  int n = batchDraws_;
  batchDraws_ = 0;
  int32_t base = streamUpload(staging_.data(), batchBytes_, batchStride_);
  batchBytes_ = 0;
  bindStreamAttributes(batchFvf_, batchStride_);
  if (base)
    for (int i = 0; i < n; ++i) first_[i] += base;
  submit([&] {
    if (n == 1)
      glDrawArrays(batchMode_, first_[0], count_[0]);
    else
      glMultiDrawArrays(batchMode_, first_.data(), count_.data(), n);
  });
}

void GlDevice::setBatching(bool on) {
  flush();
  batching_ = on;
}

void GlDevice::bindVertexBuffer(uint32_t id, uint64_t serial, uint32_t stride) {
  glBindBuffer(GL_ARRAY_BUFFER, id);
  if (boundArrayBuffer_ == serial && boundStride_ == stride && boundFvf_ == state_.fvf) return;
  bindAttributes(state_.fvf, stride);
  boundArrayBuffer_ = serial;
  boundStride_ = stride;
  boundFvf_ = state_.fvf;
}

void GlDevice::drawPrimitive(Primitive type, uint32_t startVertex, uint32_t primitiveCount) {
  auto* vb = dynamic_cast<const GlVertexBuffer*>(state_.stream);
  uint32_t stride = state_.streamStride;
  uint64_t count = verticesForPrimitives(type, primitiveCount);
  if (!vb || vb->locked() || count == 0 || stride == 0 || !drawing_) return;
  if ((uint64_t{startVertex} + count) * stride > vb->size()) return;  // would read past the buffer
  flush();
  if (!prepareDraw(stride)) return;
  bindVertexBuffer(vb->id(), vb->serial(), stride);
  submit([&] { glDrawArrays(primitiveMode(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(count)); });
}

void GlDevice::drawPrimitiveUp(Primitive type, uint32_t primitiveCount, const void* vertices, uint32_t stride) {
  uint64_t count = verticesForPrimitives(type, primitiveCount);
  if (!vertices || count == 0 || stride == 0 || !drawing_) return;
  GLenum mode = primitiveMode(type);
  uint64_t bytes = count * stride;
  uint32_t fvf = state_.fvf;
  if (batchDraws_ > 0 && (mode != batchMode_ || stride != batchStride_ || fvf != batchFvf_ ||
                          batchBytes_ + bytes > staging_.size() || batchDraws_ == kMaxBatchDraws))
    flush();
  if (!prepareDraw(stride)) return;  // sends what is held back if this draw's state differs
  if (bytes > staging_.size()) {     // too large to hold back: straight into the ring
    if (bytes > uint64_t{INT32_MAX}) return;
    int32_t first = streamUpload(vertices, static_cast<size_t>(bytes), stride);
    bindStreamAttributes(fvf, stride);
    submit([&] { glDrawArrays(mode, first, static_cast<GLsizei>(count)); });
    return;
  }
  std::memcpy(staging_.data() + batchBytes_, vertices, static_cast<size_t>(bytes));
  auto first = static_cast<int32_t>(batchBytes_ / stride);
  auto n = static_cast<int32_t>(count);
  // Lists run on into one range; strips and fans stay primitives of their own.
  bool list = mode == GL_TRIANGLES || mode == GL_LINES || mode == GL_POINTS;
  if (list && batchDraws_ > 0 && first_[batchDraws_ - 1] + count_[batchDraws_ - 1] == first) {
    count_[batchDraws_ - 1] += n;
  } else {
    first_[batchDraws_] = first;
    count_[batchDraws_] = n;
    ++batchDraws_;
  }
  batchBytes_ += static_cast<size_t>(bytes);
  batchMode_ = mode;
  batchFvf_ = fvf;
  batchStride_ = stride;
  if (!batching_) flush();
}

void GlDevice::drawIndexedPrimitive(Primitive type, uint32_t baseVertex, uint32_t startIndex, uint32_t primitiveCount) {
  auto* vb = dynamic_cast<const GlVertexBuffer*>(state_.stream);
  auto* ib = dynamic_cast<const GlIndexBuffer*>(state_.indices);
  uint32_t stride = state_.streamStride;
  uint64_t count = verticesForPrimitives(type, primitiveCount);
  if (!vb || !ib || vb->locked() || count == 0 || stride == 0 || !drawing_) return;
  if (uint64_t{startIndex} + count > ib->count()) return;
  uint64_t vertices = vb->size() / stride;
  for (uint64_t k = 0; k < count; ++k)
    if (uint64_t{baseVertex} + ib->data()[startIndex + k] >= vertices) return;  // an index past the vertices
  flush();
  if (!prepareDraw(stride)) return;
  bindVertexBuffer(vb->id(), vb->serial(), stride);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->id());
  submit([&] {
    glDrawElementsBaseVertex(primitiveMode(type), static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * 2),
                             static_cast<GLint>(baseVertex));
  });
}

}  // namespace floeplay::gfx
