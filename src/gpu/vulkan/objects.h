#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "gpu/descriptors.h"
#include "gpu/vulkan/context.h"

// What lies behind the public handles. Each state destroys the Vulkan objects it got as far as making.
namespace qeb::gpu::vulkan {

struct Object {
  Object(std::shared_ptr<Context> owner, std::string_view name);
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  std::shared_ptr<Context> context;
  std::string label;
};

struct BufferState : Object {
  using Object::Object;
  ~BufferState();

  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  uint64_t size = 0;
  uint8_t* mapped = nullptr;  // host-visible buffers only
};

// A view of some mip levels of an image.
//
// Between passes and copies every level is in its `resting_layout`. Whatever needs another layout moves its own levels
// there and back, so no layout has to be tracked and command buffers can be recorded in any order.
struct TextureState : Object {
  using Object::Object;
  ~TextureState();

  VkImageSubresourceRange levels() const;

  std::shared_ptr<const void> image_owner;  // null when this state owns the image and its memory
  VkImage image = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkImageView view = VK_NULL_HANDLE;
  Format format = Format::Rgba8Unorm;
  Size size;
  uint32_t first_level = 0;
  uint32_t level_count = 1;
  VkImageLayout resting_layout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
};

struct SamplerState : Object {
  using Object::Object;
  ~SamplerState();

  VkSampler sampler = VK_NULL_HANDLE;
};

struct BindGroupLayoutState : Object {
  using Object::Object;
  ~BindGroupLayoutState();

  VkDescriptorSetLayout layout = VK_NULL_HANDLE;
  std::vector<BindingType> bindings;
};

struct BindGroupState : Object {
  using Object::Object;
  ~BindGroupState();

  VkDescriptorPool pool = VK_NULL_HANDLE;
  VkDescriptorSet set = VK_NULL_HANDLE;
  BindGroupLayout layout;
  std::vector<Binding> bindings;
};

struct PipelineState : Object {
  using Object::Object;
  ~PipelineState();

  VkPipelineLayout layout = VK_NULL_HANDLE;
  VkPipeline pipeline = VK_NULL_HANDLE;
  std::vector<BindGroupLayout> groups;
  size_t vertex_buffer_count = 0;
};

enum class Memory { Device, Upload, ReadBack };

// Null, with the failure reported, when the buffer cannot be made. Upload and ReadBack buffers stay mapped.
std::shared_ptr<BufferState> make_buffer(const std::shared_ptr<Context>& context, std::string_view label, uint64_t size,
                                         VkBufferUsageFlags usage, Memory memory);

// Makes `view` from the other members.
bool make_view(TextureState& texture);

VkFormat to_vulkan(Format format);

}  // namespace qeb::gpu::vulkan
