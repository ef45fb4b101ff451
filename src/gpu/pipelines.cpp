#include <algorithm>
#include <array>
#include <utility>

#include "base/panic.h"
#include "gpu/device.h"
#include "gpu/vulkan/objects.h"

namespace qeb::gpu {
namespace {

using vulkan::count_of;

// Needed only while its pipeline is being made.
class ShaderModule {
 public:
  ShaderModule(vulkan::Context& context, ShaderCode code, std::string_view label) : device_(context.device) {
    const VkShaderModuleCreateInfo info{
        .sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO, .codeSize = code.size_bytes(), .pCode = code.data()};
    if (!context.succeeded(vkCreateShaderModule(device_, &info, nullptr, &module_), label)) module_ = VK_NULL_HANDLE;
  }
  ShaderModule(const ShaderModule&) = delete;
  ShaderModule& operator=(const ShaderModule&) = delete;
  ~ShaderModule() { vkDestroyShaderModule(device_, module_, nullptr); }

  explicit operator bool() const { return module_ != VK_NULL_HANDLE; }

  VkPipelineShaderStageCreateInfo as(VkShaderStageFlagBits stage) const {
    return {.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO,
            .stage = stage,
            .module = module_,
            .pName = "main"};
  }

 private:
  VkDevice device_;
  VkShaderModule module_ = VK_NULL_HANDLE;
};

VkFormat to_vulkan(VertexFormat format) {
  switch (format) {
    case VertexFormat::Float32x2: return VK_FORMAT_R32G32_SFLOAT;
    case VertexFormat::Float32x3: return VK_FORMAT_R32G32B32_SFLOAT;
    case VertexFormat::Uint32: return VK_FORMAT_R32_UINT;
    case VertexFormat::Unorm8x4: return VK_FORMAT_R8G8B8A8_UNORM;
  }
  std::unreachable();
}

struct VertexInput {
  explicit VertexInput(std::span<const VertexLayout> layouts) {
    for (const auto& layout : layouts) {
      const auto slot = count_of(bindings);
      const bool per_instance = layout.step == VertexStep::PerInstance;
      bindings.push_back(
          {slot, layout.stride, per_instance ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX});
      for (const auto& attribute : layout.attributes) {
        attributes.push_back({attribute.location, slot, to_vulkan(attribute.format), attribute.offset});
      }
    }
  }

  VkPipelineVertexInputStateCreateInfo info() const {
    return {.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO,
            .vertexBindingDescriptionCount = count_of(bindings),
            .pVertexBindingDescriptions = bindings.data(),
            .vertexAttributeDescriptionCount = count_of(attributes),
            .pVertexAttributeDescriptions = attributes.data()};
  }

  std::vector<VkVertexInputBindingDescription> bindings;
  std::vector<VkVertexInputAttributeDescription> attributes;
};

VkPipelineColorBlendAttachmentState blend_state(Blend blend) {
  constexpr VkColorComponentFlags kAllChannels =
      VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
  if (blend == Blend::Keep) return {};
  if (blend == Blend::Replace) return {.colorWriteMask = kAllChannels};
  const auto destination = blend == Blend::Additive ? VK_BLEND_FACTOR_ONE : VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
  return {.blendEnable = VK_TRUE,
          .srcColorBlendFactor = blend == Blend::Alpha ? VK_BLEND_FACTOR_SRC_ALPHA : VK_BLEND_FACTOR_ONE,
          .dstColorBlendFactor = destination,
          .colorBlendOp = VK_BLEND_OP_ADD,
          .srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE,
          .dstAlphaBlendFactor = destination,
          .alphaBlendOp = VK_BLEND_OP_ADD,
          .colorWriteMask = kAllChannels};
}

struct Outputs {
  explicit Outputs(const PipelineDesc& desc) : depth(desc.depth) {
    for (const auto& target : desc.targets) {
      formats.push_back(vulkan::to_vulkan(target.format));
      blends.push_back(blend_state(target.blend));
    }
  }

  VkPipelineRenderingCreateInfo rendering_info() const {
    return {.sType = VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO,
            .colorAttachmentCount = count_of(formats),
            .pColorAttachmentFormats = formats.data(),
            .depthAttachmentFormat = depth == DepthMode::NoTarget ? VK_FORMAT_UNDEFINED : VK_FORMAT_D32_SFLOAT};
  }

  VkPipelineColorBlendStateCreateInfo blend_info() const {
    return {.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO,
            .attachmentCount = count_of(blends),
            .pAttachments = blends.data()};
  }

  VkPipelineDepthStencilStateCreateInfo depth_info() const {
    return {.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO,
            .depthTestEnable = depth == DepthMode::Test || depth == DepthMode::TestAndWrite,
            .depthWriteEnable = depth == DepthMode::TestAndWrite,
            .depthCompareOp = VK_COMPARE_OP_LESS};
  }

  DepthMode depth;
  std::vector<VkFormat> formats;
  std::vector<VkPipelineColorBlendAttachmentState> blends;
};

constexpr VkPipelineViewportStateCreateInfo kOneViewport{
    .sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO, .viewportCount = 1, .scissorCount = 1};
constexpr VkPipelineRasterizationStateCreateInfo kFilledBothSides{
    .sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO, .lineWidth = 1};
constexpr VkPipelineMultisampleStateCreateInfo kOneSample{
    .sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO, .rasterizationSamples = VK_SAMPLE_COUNT_1_BIT};
constexpr std::array kDynamicStates{VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
constexpr VkPipelineDynamicStateCreateInfo kDynamicViewport{
    .sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO,
    .dynamicStateCount = kDynamicStates.size(),
    .pDynamicStates = kDynamicStates.data()};

bool make_layout(vulkan::PipelineState& state) {
  std::vector<VkDescriptorSetLayout> sets;
  sets.reserve(state.groups.size());
  for (const auto& group : state.groups) sets.push_back(group.state()->layout);
  const VkPipelineLayoutCreateInfo info{.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO,
                                        .setLayoutCount = count_of(sets),
                                        .pSetLayouts = sets.data()};
  auto& context = *state.context;
  return context.succeeded(vkCreatePipelineLayout(context.device, &info, nullptr, &state.layout), state.label);
}

bool make_pipeline(vulkan::PipelineState& state, const PipelineDesc& desc) {
  auto& context = *state.context;
  const ShaderModule vertex(context, desc.vertex_shader, desc.label);
  const ShaderModule fragment(context, desc.fragment_shader, desc.label);
  if (!vertex || !fragment) return false;

  const std::array stages{vertex.as(VK_SHADER_STAGE_VERTEX_BIT), fragment.as(VK_SHADER_STAGE_FRAGMENT_BIT)};
  const VertexInput input(desc.vertex_buffers);
  const auto input_info = input.info();
  const VkPipelineInputAssemblyStateCreateInfo assembly{
      .sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO,
      .topology =
          desc.topology == Topology::Points ? VK_PRIMITIVE_TOPOLOGY_POINT_LIST : VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST};
  const Outputs outputs(desc);
  const auto rendering = outputs.rendering_info();
  const auto blending = outputs.blend_info();
  const auto depth = outputs.depth_info();
  const VkGraphicsPipelineCreateInfo info{.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO,
                                          .pNext = &rendering,
                                          .stageCount = count_of(stages),
                                          .pStages = stages.data(),
                                          .pVertexInputState = &input_info,
                                          .pInputAssemblyState = &assembly,
                                          .pViewportState = &kOneViewport,
                                          .pRasterizationState = &kFilledBothSides,
                                          .pMultisampleState = &kOneSample,
                                          .pDepthStencilState = &depth,
                                          .pColorBlendState = &blending,
                                          .pDynamicState = &kDynamicViewport,
                                          .layout = state.layout};
  return context.succeeded(
      vkCreateGraphicsPipelines(context.device, VK_NULL_HANDLE, 1, &info, nullptr, &state.pipeline), desc.label);
}

}  // namespace

Pipeline Device::create_pipeline(const PipelineDesc& desc) {
  if (desc.groups.size() > RenderPass::kMaxBindGroups || desc.vertex_buffers.size() > RenderPass::kMaxVertexBuffers) {
    panic("{} has more inputs than a render pass can bind", desc.label);
  }
  if (std::ranges::any_of(desc.groups, [](const auto& group) { return !group; })) return {};

  auto state = std::make_shared<vulkan::PipelineState>(context_, desc.label);
  state->groups = desc.groups;
  state->vertex_buffer_count = desc.vertex_buffers.size();
  if (!make_layout(*state) || !make_pipeline(*state, desc)) return {};
  context_->set_label(VK_OBJECT_TYPE_PIPELINE, state->pipeline, desc.label);
  return Pipeline(std::move(state));
}

}  // namespace qeb::gpu
