#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "gpu/device.h"
#include "gpu/vulkan/objects.h"

namespace qeb::gpu {
namespace {

using vulkan::count_of;

VkDescriptorType to_vulkan(BindingType type) {
  switch (type) {
    case BindingType::UniformBuffer: return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    case BindingType::StorageBuffer: return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    case BindingType::Texture: return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    case BindingType::Sampler: return VK_DESCRIPTOR_TYPE_SAMPLER;
  }
  std::unreachable();
}

bool is_null(const Binding& binding) {
  return std::visit([](const auto& handle) { return !handle; }, binding);
}

bool fits(const Binding& binding, BindingType type) {
  if (type == BindingType::Texture) return std::holds_alternative<Texture>(binding);
  if (type == BindingType::Sampler) return std::holds_alternative<Sampler>(binding);
  return std::holds_alternative<Buffer>(binding);
}

// Bind groups are few and long-lived, so each has a pool of exactly its own size.
bool allocate_set(vulkan::BindGroupState& group) {
  auto& context = *group.context;
  const auto& layout = *group.layout.state();
  std::vector<VkDescriptorPoolSize> sizes;
  sizes.reserve(layout.bindings.size());
  for (const auto type : layout.bindings) sizes.push_back({to_vulkan(type), 1});
  const VkDescriptorPoolCreateInfo pool{.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO,
                                        .maxSets = 1,
                                        .poolSizeCount = count_of(sizes),
                                        .pPoolSizes = sizes.data()};
  if (!context.succeeded(vkCreateDescriptorPool(context.device, &pool, nullptr, &group.pool), group.label))
    return false;

  const VkDescriptorSetAllocateInfo set{.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO,
                                        .descriptorPool = group.pool,
                                        .descriptorSetCount = 1,
                                        .pSetLayouts = &layout.layout};
  return context.succeeded(vkAllocateDescriptorSets(context.device, &set, &group.set), group.label);
}

void write_descriptor(const vulkan::BindGroupState& group, uint32_t index) {
  VkDescriptorBufferInfo buffer_info{.range = VK_WHOLE_SIZE};
  VkDescriptorImageInfo image_info{};
  const Binding& binding = group.bindings[index];
  if (const auto* buffer = std::get_if<Buffer>(&binding)) {
    buffer_info.buffer = buffer->state()->buffer;
  } else if (const auto* texture = std::get_if<Texture>(&binding)) {
    image_info.imageView = texture->state()->view;
    image_info.imageLayout = texture->state()->resting_layout;
  } else {
    image_info.sampler = std::get<Sampler>(binding).state()->sampler;
  }
  const VkWriteDescriptorSet write{.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET,
                                   .dstSet = group.set,
                                   .dstBinding = index,
                                   .descriptorCount = 1,
                                   .descriptorType = to_vulkan(group.layout.state()->bindings[index]),
                                   .pImageInfo = &image_info,
                                   .pBufferInfo = &buffer_info};
  vkUpdateDescriptorSets(group.context->device, 1, &write, 0, nullptr);
}

}  // namespace

BindGroupLayout Device::create_bind_group_layout(std::string_view label, std::vector<BindingType> bindings) {
  std::vector<VkDescriptorSetLayoutBinding> entries;
  entries.reserve(bindings.size());
  for (const auto type : bindings) {
    entries.push_back({.binding = count_of(entries),
                       .descriptorType = to_vulkan(type),
                       .descriptorCount = 1,
                       .stageFlags = VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT});
  }
  const VkDescriptorSetLayoutCreateInfo info{.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO,
                                             .bindingCount = count_of(entries),
                                             .pBindings = entries.data()};
  auto state = std::make_shared<vulkan::BindGroupLayoutState>(context_, label);
  state->bindings = std::move(bindings);
  if (!context_->succeeded(vkCreateDescriptorSetLayout(context_->device, &info, nullptr, &state->layout), label)) {
    return {};
  }
  return BindGroupLayout(std::move(state));
}

BindGroup Device::create_bind_group(std::string_view label, const BindGroupLayout& layout,
                                    std::vector<Binding> bindings) {
  if (!layout || std::ranges::any_of(bindings, is_null)) return {};
  if (!std::ranges::equal(bindings, layout.state()->bindings, fits)) {
    context_->report(ErrorKind::Validation,
                     fmt::format("{}: its bindings do not fit {}", label, layout.state()->label));
    return {};
  }
  auto state = std::make_shared<vulkan::BindGroupState>(context_, label);
  state->layout = layout;
  state->bindings = std::move(bindings);
  if (!allocate_set(*state)) return {};
  context_->set_label(VK_OBJECT_TYPE_DESCRIPTOR_SET, state->set, label);
  for (uint32_t index = 0; index < state->bindings.size(); ++index) write_descriptor(*state, index);
  return BindGroup(std::move(state));
}

}  // namespace qeb::gpu
