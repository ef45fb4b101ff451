#include "gpu/vulkan/commands.h"

#include <utility>

namespace qeb::gpu::vulkan {
namespace {

Access access_in(VkImageLayout layout) {
  switch (layout) {
    case VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL:
      return {VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT,
              VK_ACCESS_2_SHADER_READ_BIT};
    case VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL:
      return {VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
              VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT};
    case VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL:
      return {VK_PIPELINE_STAGE_2_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_2_LATE_FRAGMENT_TESTS_BIT,
              VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT};
    case VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL: return {VK_PIPELINE_STAGE_2_TRANSFER_BIT, VK_ACCESS_2_TRANSFER_READ_BIT};
    case VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL:
      return {VK_PIPELINE_STAGE_2_TRANSFER_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT};
    default: return {VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, VK_ACCESS_2_NONE};
  }
}

}  // namespace

std::unique_ptr<Commands> Commands::begin(const std::shared_ptr<Context>& context) {
  constexpr std::string_view kLabel = "qeb.commands";
  VkCommandBuffer buffer = VK_NULL_HANDLE;
  if (auto& spares = context->spare_command_buffers; !spares.empty()) {
    buffer = spares.back();
    spares.pop_back();
  } else {
    const VkCommandBufferAllocateInfo info{.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO,
                                           .commandPool = context->command_pool,
                                           .commandBufferCount = 1};
    if (!context->succeeded(vkAllocateCommandBuffers(context->device, &info, &buffer), kLabel)) return nullptr;
  }

  auto commands = std::make_unique<Commands>(context, buffer);
  const VkCommandBufferBeginInfo info{.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO,
                                      .flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT};
  if (!context->succeeded(vkBeginCommandBuffer(buffer, &info), kLabel)) return nullptr;
  return commands;
}

Commands::Commands(std::shared_ptr<Context> context, VkCommandBuffer buffer)
    : context_(std::move(context)), buffer_(buffer) {}

Commands::~Commands() {
  vkResetCommandBuffer(buffer_, 0);
  context_->spare_command_buffers.push_back(buffer_);
}

void Commands::keep_alive(std::shared_ptr<const void> object) {
  if (objects_.empty() || objects_.back() != object) objects_.push_back(std::move(object));
}

void Commands::barrier(Access before, Access after) {
  const VkMemoryBarrier2 barrier{.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER_2,
                                 .srcStageMask = before.stages,
                                 .srcAccessMask = before.mask,
                                 .dstStageMask = after.stages,
                                 .dstAccessMask = after.mask};
  const VkDependencyInfo dependency{
      .sType = VK_STRUCTURE_TYPE_DEPENDENCY_INFO, .memoryBarrierCount = 1, .pMemoryBarriers = &barrier};
  vkCmdPipelineBarrier2(buffer_, &dependency);
}

void Commands::transition(const std::shared_ptr<const TextureState>& texture, VkImageLayout from, VkImageLayout to) {
  const Access before = access_in(from);
  const Access after = access_in(to);
  const VkImageMemoryBarrier2 barrier{.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2,
                                      .srcStageMask = before.stages,
                                      .srcAccessMask = before.mask,
                                      .dstStageMask = after.stages,
                                      .dstAccessMask = after.mask,
                                      .oldLayout = from,
                                      .newLayout = to,
                                      .srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
                                      .dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
                                      .image = texture->image,
                                      .subresourceRange = texture->levels()};
  const VkDependencyInfo dependency{
      .sType = VK_STRUCTURE_TYPE_DEPENDENCY_INFO, .imageMemoryBarrierCount = 1, .pImageMemoryBarriers = &barrier};
  vkCmdPipelineBarrier2(buffer_, &dependency);
  keep_alive(texture);
}

}  // namespace qeb::gpu::vulkan
