#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <utility>

#include "gpu/device.h"
#include "gpu/vulkan/queue.h"

namespace qeb::gpu {
namespace {

using vulkan::TextureState;

uint64_t row_bytes(const TextureState& texture) {
  const uint64_t texel_bytes = texture.format == Format::R8Unorm ? 1 : texture.format == Format::Rgba16Float ? 8 : 4;
  return texel_bytes * texture.size.width;
}

bool within_limits(const TextureDesc& desc, const Limits& limits) {
  const auto [shorter, longer] = std::minmax(desc.size.width, desc.size.height);
  return shorter > 0 && longer <= limits.max_texture_dimension && desc.mip_levels > 0 &&
         std::cmp_less_equal(desc.mip_levels, std::bit_width(longer));
}

VkImageUsageFlags usage_flags(const TextureDesc& desc) {
  constexpr VkImageUsageFlags kAlways =
      VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  if (!desc.render_target) return kAlways;
  return kAlways | (desc.format == Format::Depth32Float ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT
                                                        : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT);
}

bool make_image(TextureState& texture, VkImageUsageFlags usage) {
  auto& context = *texture.context;
  const VkImageCreateInfo info{.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO,
                               .imageType = VK_IMAGE_TYPE_2D,
                               .format = vulkan::to_vulkan(texture.format),
                               .extent = {texture.size.width, texture.size.height, 1},
                               .mipLevels = texture.level_count,
                               .arrayLayers = 1,
                               .samples = VK_SAMPLE_COUNT_1_BIT,
                               .usage = usage};
  if (!context.succeeded(vkCreateImage(context.device, &info, nullptr, &texture.image), texture.label)) return false;
  context.set_label(VK_OBJECT_TYPE_IMAGE, texture.image, texture.label);

  VkMemoryRequirements needs;
  vkGetImageMemoryRequirements(context.device, texture.image, &needs);
  texture.memory = context.allocate(needs, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, texture.label);
  return texture.memory &&
         context.succeeded(vkBindImageMemory(context.device, texture.image, texture.memory, 0), texture.label);
}

VkBufferImageCopy row_band(const TextureState& texture, uint32_t first_row, uint32_t rows, uint64_t buffer_offset) {
  return {
      .bufferOffset = buffer_offset,
      .imageSubresource = {.aspectMask = texture.levels().aspectMask, .mipLevel = texture.first_level, .layerCount = 1},
      .imageOffset = {0, static_cast<int32_t>(first_row), 0},
      .imageExtent = {texture.size.width, rows, 1}};
}

VkSamplerAddressMode to_vulkan(AddressMode mode) {
  return mode == AddressMode::Repeat ? VK_SAMPLER_ADDRESS_MODE_REPEAT : VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
}

}  // namespace

Texture Device::create_texture(const TextureDesc& desc) {
  if (!within_limits(desc, limits())) {
    context_->report(
        ErrorKind::Validation,
        fmt::format("{}: {} x {} pixels in {} levels are outside the device's limit of {} pixels a side", desc.label,
                    desc.size.width, desc.size.height, desc.mip_levels, limits().max_texture_dimension));
    return {};
  }
  auto texture = std::make_shared<TextureState>(context_, desc.label);
  texture->format = desc.format;
  texture->size = desc.size;
  texture->level_count = desc.mip_levels;
  auto* commands = queue_->transfers();
  if (!commands || !make_image(*texture, usage_flags(desc)) || !vulkan::make_view(*texture)) return {};
  commands->transition(texture, VK_IMAGE_LAYOUT_UNDEFINED, texture->resting_layout);
  return Texture(std::move(texture));
}

Texture Device::create_level_view(const Texture& texture, uint32_t level) {
  if (!texture) return {};
  const auto& whole = texture.state();
  if (level >= whole->level_count) {
    context_->report(ErrorKind::Validation, fmt::format("{}: there is no mip level {}", whole->label, level));
    return {};
  }
  auto view = std::make_shared<TextureState>(context_, whole->label + ".mip");
  view->image_owner = whole;
  view->image = whole->image;
  view->format = whole->format;
  view->size = {std::max(whole->size.width >> level, 1u), std::max(whole->size.height >> level, 1u)};
  view->first_level = whole->first_level + level;
  if (!vulkan::make_view(*view)) return {};
  return Texture(std::move(view));
}

Sampler Device::create_sampler(const SamplerDesc& desc) {
  const VkFilter filter = desc.filter == Filter::Linear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
  const VkSamplerCreateInfo info{.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO,
                                 .magFilter = filter,
                                 .minFilter = filter,
                                 .mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST,
                                 .addressModeU = to_vulkan(desc.address_u),
                                 .addressModeV = to_vulkan(desc.address_v),
                                 .addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE,
                                 .maxLod = VK_LOD_CLAMP_NONE};
  auto state = std::make_shared<vulkan::SamplerState>(context_, desc.label);
  if (!context_->succeeded(vkCreateSampler(context_->device, &info, nullptr, &state->sampler), desc.label)) return {};
  return Sampler(std::move(state));
}

void Device::write_texture(const Texture& texture, Bytes pixels) {
  if (!texture) return;
  const auto& target = texture.state();
  const auto stride = row_bytes(*target);
  const auto height = target->size.height;
  if (pixels.size() < stride * height) {
    context_->report(ErrorKind::Validation, fmt::format("{}: {} bytes do not fill it", target->label, pixels.size()));
    return;
  }
  const auto band_rows = static_cast<uint32_t>(vulkan::Queue::kStagingBytes / stride);
  for (uint32_t row = 0; row < height; row += band_rows) {
    const auto rows = std::min(band_rows, height - row);
    const auto staged = queue_->stage(pixels.subspan(row * stride, rows * stride));
    if (!staged) return;
    constexpr auto kLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    const auto region = row_band(*target, row, rows, staged->offset);
    staged->commands.transition(target, target->resting_layout, kLayout);
    vkCmdCopyBufferToImage(staged->commands.buffer(), staged->buffer, target->image, kLayout, 1, &region);
    staged->commands.transition(target, kLayout, target->resting_layout);
  }
}

Result<std::vector<uint8_t>> Device::read_texture(const Texture& texture) {
  if (!texture) return fail("the texture could not be made");
  const auto& source = texture.state();
  const auto buffer = vulkan::make_buffer(context_, "qeb.readback", row_bytes(*source) * source->size.height,
                                          VK_BUFFER_USAGE_TRANSFER_DST_BIT, vulkan::Memory::ReadBack);
  auto* commands = queue_->transfers();
  if (!buffer || !commands) return fail("no memory to read {} back", source->label);

  constexpr auto kLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
  const auto region = row_band(*source, 0, source->size.height, 0);
  commands->transition(source, source->resting_layout, kLayout);
  vkCmdCopyImageToBuffer(commands->buffer(), source->image, kLayout, buffer->buffer, 1, &region);
  commands->transition(source, kLayout, source->resting_layout);
  commands->barrier({VK_PIPELINE_STAGE_2_TRANSFER_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT},
                    {VK_PIPELINE_STAGE_2_HOST_BIT, VK_ACCESS_2_HOST_READ_BIT});
  commands->keep_alive(buffer);
  if (!queue_->finish()) return fail("the GPU failed while reading {} back", source->label);

  std::vector<uint8_t> pixels(buffer->mapped, buffer->mapped + buffer->size);
  if (source->format == Format::Bgra8Unorm) {
    for (size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
  }
  return pixels;
}

}  // namespace qeb::gpu
