#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace qeb::gpu {

namespace vulkan {
struct BufferState;
struct TextureState;
struct SamplerState;
struct BindGroupLayoutState;
struct BindGroupState;
struct PipelineState;
}  // namespace vulkan

// Colours are 8-bit UNORM throughout, so the screen shows the bytes that were drawn.
enum class Format { R8Unorm, Rgba8Unorm, Bgra8Unorm, Rgba16Float, R32Float, Depth32Float };

// A size in pixels.
struct Size {
  uint32_t width = 0;
  uint32_t height = 0;

  bool operator==(const Size&) const = default;
};

// A shared reference to a GPU object, which lives while a handle, a bind group or an unfinished frame uses it.
// An object that could not be made is a null handle: writes to it and draws with it are skipped.
template <class State>
class Handle {
 public:
  Handle() = default;
  explicit Handle(std::shared_ptr<const State> state) : state_(std::move(state)) {}

  explicit operator bool() const { return state_ != nullptr; }
  bool operator==(const Handle&) const = default;

  // Opaque outside this layer.
  const std::shared_ptr<const State>& state() const { return state_; }

 private:
  std::shared_ptr<const State> state_;
};

class Buffer : public Handle<vulkan::BufferState> {
 public:
  using Handle::Handle;

  // In bytes; 0 when null.
  uint64_t size() const;
};

// A two-dimensional texture, or one mip level of it.
class Texture : public Handle<vulkan::TextureState> {
 public:
  using Handle::Handle;

  // Of the first level; 0 x 0 when null.
  Size size() const;
};

using Sampler = Handle<vulkan::SamplerState>;
using BindGroupLayout = Handle<vulkan::BindGroupLayoutState>;
using BindGroup = Handle<vulkan::BindGroupState>;
using Pipeline = Handle<vulkan::PipelineState>;

}  // namespace qeb::gpu
