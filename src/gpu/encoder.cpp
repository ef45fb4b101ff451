#include "gpu/encoder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "gpu/vulkan/commands.h"

namespace qeb::gpu {
namespace {

VkImageLayout attachment_layout(const Texture& texture) {
  return texture.state()->format == Format::Depth32Float ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL
                                                         : VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
}

VkRenderingAttachmentInfo attachment_info(const Texture& texture, bool clear, VkClearValue value) {
  return {.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO,
          .imageView = texture.state()->view,
          .imageLayout = attachment_layout(texture),
          .loadOp = clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD,
          .storeOp = VK_ATTACHMENT_STORE_OP_STORE,
          .clearValue = value};
}

void begin_rendering(VkCommandBuffer commands, const PassDesc& desc, Size size) {
  std::vector<VkRenderingAttachmentInfo> colours;
  for (const auto& [texture, clear] : desc.colours) {
    const auto [r, g, b, a] = clear.value_or(Colour{});
    colours.push_back(attachment_info(texture, clear.has_value(), {.color = {{r, g, b, a}}}));
  }
  VkRenderingAttachmentInfo depth{};
  if (desc.depth) {
    const auto& [texture, clear] = *desc.depth;
    depth = attachment_info(texture, clear.has_value(), {.depthStencil = {clear.value_or(1.0f), 0}});
  }
  const VkRenderingInfo info{.sType = VK_STRUCTURE_TYPE_RENDERING_INFO,
                             .renderArea = {.extent = {size.width, size.height}},
                             .layerCount = 1,
                             .colorAttachmentCount = vulkan::count_of(colours),
                             .pColorAttachments = colours.data(),
                             .pDepthAttachment = desc.depth ? &depth : nullptr};
  vkCmdBeginRendering(commands, &info);
}

// The nearest pixel edge within [0, limit]; 0 for NaN.
uint32_t pixel_edge(float position, uint32_t limit) {
  return position > 0 ? static_cast<uint32_t>(std::min(std::round(position), static_cast<float>(limit))) : 0;
}

}  // namespace

Encoder::Encoder(std::unique_ptr<vulkan::Commands> commands) : commands_(std::move(commands)) {}
Encoder::Encoder(Encoder&&) noexcept = default;
Encoder& Encoder::operator=(Encoder&&) noexcept = default;
Encoder::~Encoder() = default;

RenderPass Encoder::begin_pass(const PassDesc& desc) { return RenderPass(commands_.get(), desc); }

RenderPass::RenderPass(vulkan::Commands* commands, const PassDesc& desc) {
  for (const auto& colour : desc.colours) attachments_.push_back(colour.texture);
  if (desc.depth) attachments_.push_back(desc.depth->texture);
  if (!commands || attachments_.empty() || std::ranges::any_of(attachments_, [](const auto& t) { return !t; })) return;

  size_ = attachments_.front().size();
  if (std::ranges::any_of(attachments_, [&](const Texture& texture) { return texture.size() != size_; })) {
    commands->context().report(ErrorKind::Validation, fmt::format("{}: its attachments differ in size", desc.label));
    return;
  }

  commands_ = commands;
  for (const auto& texture : attachments_) {
    commands_->transition(texture.state(), texture.state()->resting_layout, attachment_layout(texture));
  }
  begin_rendering(commands_->buffer(), desc, size_);
  const Rect whole{0, 0, static_cast<float>(size_.width), static_cast<float>(size_.height)};
  set_viewport(whole);
  set_scissor(whole);
}

RenderPass::~RenderPass() {
  if (!commands_) return;
  vkCmdEndRendering(commands_->buffer());
  for (const auto& texture : attachments_) {
    commands_->transition(texture.state(), attachment_layout(texture), texture.state()->resting_layout);
  }
}

void RenderPass::set_viewport(Rect rect) {
  if (!commands_ || !(rect.width > 0 && rect.height > 0)) return;
  // The negative height turns Vulkan's clip space y up.
  const VkViewport viewport{rect.x, rect.y + rect.height, rect.width, -rect.height, 0, 1};
  vkCmdSetViewport(commands_->buffer(), 0, 1, &viewport);
}

void RenderPass::set_scissor(Rect rect) {
  if (!commands_) return;
  const auto left = pixel_edge(rect.x, size_.width);
  const auto top = pixel_edge(rect.y, size_.height);
  const auto right = std::max(left, pixel_edge(rect.x + rect.width, size_.width));
  const auto bottom = std::max(top, pixel_edge(rect.y + rect.height, size_.height));
  const VkRect2D scissor{{static_cast<int32_t>(left), static_cast<int32_t>(top)}, {right - left, bottom - top}};
  vkCmdSetScissor(commands_->buffer(), 0, 1, &scissor);
}

void RenderPass::set_pipeline(const Pipeline& pipeline) {
  if (!commands_ || pipeline == pipeline_) return;
  pipeline_ = pipeline;
  groups_changed_ = true;
  if (!pipeline) return;
  vkCmdBindPipeline(commands_->buffer(), VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.state()->pipeline);
  commands_->keep_alive(pipeline.state());
}

void RenderPass::set_bind_group(uint32_t index, const BindGroup& group) {
  if (groups_.at(index) == group) return;
  groups_[index] = group;
  groups_changed_ = true;
}

void RenderPass::set_vertex_buffer(uint32_t slot, const Buffer& buffer, uint64_t offset) {
  has_vertex_buffer_.at(slot) = offset < buffer.size();
  if (!commands_ || !has_vertex_buffer_[slot]) return;
  vkCmdBindVertexBuffers(commands_->buffer(), slot, 1, &buffer.state()->buffer, &offset);
  commands_->keep_alive(buffer.state());
}

void RenderPass::set_index_buffer(const Buffer& buffer, IndexFormat format) {
  const bool wide = format == IndexFormat::Uint32;
  index_capacity_ = buffer.size() / (wide ? sizeof(uint32_t) : sizeof(uint16_t));
  if (!commands_ || !buffer) return;
  vkCmdBindIndexBuffer(commands_->buffer(), buffer.state()->buffer, 0,
                       wide ? VK_INDEX_TYPE_UINT32 : VK_INDEX_TYPE_UINT16);
  commands_->keep_alive(buffer.state());
}

void RenderPass::draw(uint32_t vertex_count, uint32_t instance_count) {
  if (vertex_count == 0 || instance_count == 0 || !ready_to_draw()) return;
  vkCmdDraw(commands_->buffer(), vertex_count, instance_count, 0, 0);
}

void RenderPass::draw_indexed(uint32_t index_count, uint32_t first_index, int32_t vertex_offset) {
  if (index_count == 0 || index_capacity_ == 0 || !ready_to_draw()) return;
  if (uint64_t{first_index} + index_count > index_capacity_) {
    commands_->context().report(ErrorKind::Validation,
                                fmt::format("{}: a draw overruns its index buffer", pipeline_.state()->label));
    return;
  }
  vkCmdDrawIndexed(commands_->buffer(), index_count, 1, first_index, vertex_offset, 0);
}

bool RenderPass::ready_to_draw() {
  if (!commands_ || !pipeline_) return false;
  const auto& pipeline = *pipeline_.state();
  for (size_t slot = 0; slot < pipeline.vertex_buffer_count; ++slot) {
    if (!has_vertex_buffer_[slot]) return false;
  }
  if (!groups_changed_) return true;

  for (uint32_t index = 0; index < pipeline.groups.size(); ++index) {
    const auto& group = groups_[index].state();
    if (!group) return false;
    vkCmdBindDescriptorSets(commands_->buffer(), VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.layout, index, 1,
                            &group->set, 0, nullptr);
    commands_->keep_alive(group);
  }
  groups_changed_ = false;
  return true;
}

}  // namespace qeb::gpu
