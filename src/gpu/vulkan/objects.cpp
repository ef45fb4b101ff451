#include "gpu/vulkan/objects.h"

#include <fmt/format.h>

#include <utility>

namespace qeb::gpu {

uint64_t Buffer::size() const { return state() ? state()->size : 0; }

Size Texture::size() const { return state() ? state()->size : Size{}; }

}  // namespace qeb::gpu

namespace qeb::gpu::vulkan {

Object::Object(std::shared_ptr<Context> owner, std::string_view name) : context(std::move(owner)), label(name) {
  ++context->objects_created;
  ++context->objects_alive;
}

Object::~Object() { --context->objects_alive; }

BufferState::~BufferState() {
  vkDestroyBuffer(context->device, buffer, nullptr);
  vkFreeMemory(context->device, memory, nullptr);
}

TextureState::~TextureState() {
  vkDestroyImageView(context->device, view, nullptr);
  if (image_owner) return;
  vkDestroyImage(context->device, image, nullptr);
  vkFreeMemory(context->device, memory, nullptr);
}

SamplerState::~SamplerState() { vkDestroySampler(context->device, sampler, nullptr); }

BindGroupLayoutState::~BindGroupLayoutState() { vkDestroyDescriptorSetLayout(context->device, layout, nullptr); }

BindGroupState::~BindGroupState() { vkDestroyDescriptorPool(context->device, pool, nullptr); }

PipelineState::~PipelineState() {
  vkDestroyPipeline(context->device, pipeline, nullptr);
  vkDestroyPipelineLayout(context->device, layout, nullptr);
}

VkImageSubresourceRange TextureState::levels() const {
  const VkImageAspectFlags aspect =
      format == Format::Depth32Float ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
  return {.aspectMask = aspect, .baseMipLevel = first_level, .levelCount = level_count, .layerCount = 1};
}

std::shared_ptr<BufferState> make_buffer(const std::shared_ptr<Context>& context, std::string_view label, uint64_t size,
                                         VkBufferUsageFlags usage, Memory memory) {
  const auto& limits = context->adapter.limits;
  const auto limit =
      usage & VK_BUFFER_USAGE_STORAGE_BUFFER_BIT ? limits.max_storage_binding_size : limits.max_buffer_size;
  if (size > limit) {
    context->report(ErrorKind::Validation,
                    fmt::format("{}: {} bytes exceed the device's limit of {}", label, size, limit));
    return nullptr;
  }

  auto state = std::make_shared<BufferState>(context, label);
  state->size = size;
  const VkBufferCreateInfo info{.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO, .size = size, .usage = usage};
  if (!context->succeeded(vkCreateBuffer(context->device, &info, nullptr, &state->buffer), label)) return nullptr;
  context->set_label(VK_OBJECT_TYPE_BUFFER, state->buffer, label);

  VkMemoryRequirements needs;
  vkGetBufferMemoryRequirements(context->device, state->buffer, &needs);
  constexpr VkMemoryPropertyFlags kMappable =
      VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
  const VkMemoryPropertyFlags preferred = memory == Memory::ReadBack ? VK_MEMORY_PROPERTY_HOST_CACHED_BIT : 0;
  state->memory = memory == Memory::Device ? context->allocate(needs, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, label)
                                           : context->allocate(needs, kMappable, preferred, label);
  if (!state->memory) return nullptr;
  if (!context->succeeded(vkBindBufferMemory(context->device, state->buffer, state->memory, 0), label)) return nullptr;
  if (memory == Memory::Device) return state;

  void* mapped = nullptr;
  if (!context->succeeded(vkMapMemory(context->device, state->memory, 0, size, 0, &mapped), label)) return nullptr;
  state->mapped = static_cast<uint8_t*>(mapped);
  return state;
}

bool make_view(TextureState& texture) {
  const VkImageViewCreateInfo info{.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO,
                                   .image = texture.image,
                                   .viewType = VK_IMAGE_VIEW_TYPE_2D,
                                   .format = to_vulkan(texture.format),
                                   .subresourceRange = texture.levels()};
  auto& context = *texture.context;
  return context.succeeded(vkCreateImageView(context.device, &info, nullptr, &texture.view), texture.label);
}

VkFormat to_vulkan(Format format) {
  switch (format) {
    case Format::R8Unorm: return VK_FORMAT_R8_UNORM;
    case Format::Rgba8Unorm: return VK_FORMAT_R8G8B8A8_UNORM;
    case Format::Bgra8Unorm: return VK_FORMAT_B8G8R8A8_UNORM;
    case Format::Rgba16Float: return VK_FORMAT_R16G16B16A16_SFLOAT;
    case Format::R32Float: return VK_FORMAT_R32_SFLOAT;
    case Format::Depth32Float: return VK_FORMAT_D32_SFLOAT;
  }
  std::unreachable();
}

}  // namespace qeb::gpu::vulkan
