#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "gpu/adapter.h"
#include "gpu/descriptors.h"
#include "gpu/encoder.h"

namespace qeb::gpu {

namespace vulkan {
class Context;
class Queue;
}  // namespace vulkan

struct ObjectCounts {
  uint64_t created = 0;
  uint64_t alive = 0;
};

// A GPU and its queue, after the WebGPU model, for use from one thread.
//
// Nothing here is fatal: a failure goes to the error handler once and leaves a null handle, and whatever depends on a
// null handle is skipped in silence. Writes take effect in order, after the frames already submitted and before the
// next one, even if that one is already being recorded.
class Device {
 public:
  // Picks the most capable adapter with Vulkan 1.3 that can draw to the window, if there is one.
  static Result<Device> create(DeviceOptions options = {});

  Device(Device&&) noexcept;
  Device& operator=(Device&&) noexcept;
  ~Device();

  const AdapterInfo& adapter() const;
  const Limits& limits() const { return adapter().limits; }

  // Returns the handler it replaces.
  ErrorHandler set_error_handler(ErrorHandler handler);
  uint64_t error_count() const;
  // True for the rest of the run once the device has been out of memory.
  bool gpu_memory_pressure() const;
  ObjectCounts object_counts() const;

  // A size of 0 gives a null buffer and no error.
  Buffer create_buffer(std::string_view label, BufferUsage usage, uint64_t size);
  Buffer create_buffer(std::string_view label, BufferUsage usage, Bytes contents);
  Texture create_texture(const TextureDesc& desc);
  Texture create_level_view(const Texture& texture, uint32_t level);
  Sampler create_sampler(const SamplerDesc& desc);
  // Bindings are numbered by their position.
  BindGroupLayout create_bind_group_layout(std::string_view label, std::vector<BindingType> bindings);
  BindGroup create_bind_group(std::string_view label, const BindGroupLayout& layout, std::vector<Binding> bindings);
  Pipeline create_pipeline(const PipelineDesc& desc);

  void write_buffer(const Buffer& buffer, uint64_t offset, Bytes bytes);
  // Fills the first level from rows without padding, top row first.
  void write_texture(const Texture& texture, Bytes pixels);

  Encoder create_encoder();
  // Returns once the previous submission has finished, so at most one frame is in flight.
  void submit(Encoder encoder);
  void wait_idle();

  // Waits for all submitted work and returns the first level, top row first, without padding. Bgra8Unorm pixels come
  // back in RGBA order.
  Result<std::vector<uint8_t>> read_texture(const Texture& texture);

 private:
  friend class Swapchain;

  Device(std::shared_ptr<vulkan::Context> context, std::unique_ptr<vulkan::Queue> queue);

  std::shared_ptr<vulkan::Context> context_;
  std::unique_ptr<vulkan::Queue> queue_;
};

}  // namespace qeb::gpu
