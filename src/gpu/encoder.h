#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gpu/descriptors.h"

namespace qeb::gpu {

namespace vulkan {
class Commands;
}

// Draws into a set of attachments until it goes out of scope. Viewport and scissor start as the whole target.
// Bindings persist across pipelines; a draw whose pipeline, bind groups or buffers include a null handle is skipped.
class RenderPass {
 public:
  static constexpr uint32_t kMaxBindGroups = 4;
  static constexpr uint32_t kMaxVertexBuffers = 2;

  RenderPass(const RenderPass&) = delete;
  RenderPass& operator=(const RenderPass&) = delete;
  ~RenderPass();

  Size size() const { return size_; }

  // May reach beyond the target.
  void set_viewport(Rect rect);
  // Rounded to whole pixels and clamped to the target.
  void set_scissor(Rect rect);

  void set_pipeline(const Pipeline& pipeline);
  void set_bind_group(uint32_t index, const BindGroup& group);
  void set_vertex_buffer(uint32_t slot, const Buffer& buffer, uint64_t offset = 0);
  void set_index_buffer(const Buffer& buffer, IndexFormat format);

  void draw(uint32_t vertex_count, uint32_t instance_count = 1);
  void draw_indexed(uint32_t index_count, uint32_t first_index = 0, int32_t vertex_offset = 0);

 private:
  friend class Encoder;

  RenderPass(vulkan::Commands* commands, const PassDesc& desc);
  bool ready_to_draw();

  vulkan::Commands* commands_ = nullptr;  // null when the pass is skipped
  std::vector<Texture> attachments_;
  Size size_;
  Pipeline pipeline_;
  std::array<BindGroup, kMaxBindGroups> groups_;
  bool groups_changed_ = true;
  std::array<bool, kMaxVertexBuffers> has_vertex_buffer_{};
  uint64_t index_capacity_ = 0;
};

// Records the passes of one submission, one pass at a time. Barriers and image layouts are taken care of.
class Encoder {
 public:
  Encoder(Encoder&&) noexcept;
  Encoder& operator=(Encoder&&) noexcept;
  ~Encoder();

  // A pass with a null attachment records nothing.
  RenderPass begin_pass(const PassDesc& desc);

 private:
  friend class Device;

  explicit Encoder(std::unique_ptr<vulkan::Commands> commands);

  std::unique_ptr<vulkan::Commands> commands_;
};

}  // namespace qeb::gpu
