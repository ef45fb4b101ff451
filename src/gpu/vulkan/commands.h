#pragma once

#include <memory>
#include <vector>

#include "gpu/vulkan/objects.h"

namespace qeb::gpu::vulkan {

// The pipeline stages that touch a resource, and how.
struct Access {
  VkPipelineStageFlags2 stages = 0;
  VkAccessFlags2 mask = 0;
};

// A command buffer and the objects that its commands use. Destroying it recycles the buffer and lets the objects go.
class Commands {
 public:
  // Null, with the failure reported, when recording cannot begin.
  static std::unique_ptr<Commands> begin(const std::shared_ptr<Context>& context);

  Commands(std::shared_ptr<Context> context, VkCommandBuffer buffer);
  Commands(const Commands&) = delete;
  Commands& operator=(const Commands&) = delete;
  ~Commands();

  VkCommandBuffer buffer() const { return buffer_; }
  Context& context() const { return *context_; }

  void keep_alive(std::shared_ptr<const void> object);
  void barrier(Access before, Access after);
  // Moves the texture's levels between layouts, ordered against the uses that each layout stands for.
  void transition(const std::shared_ptr<const TextureState>& texture, VkImageLayout from, VkImageLayout to);

 private:
  std::shared_ptr<Context> context_;
  VkCommandBuffer buffer_;
  std::vector<std::shared_ptr<const void>> objects_;
};

}  // namespace qeb::gpu::vulkan
