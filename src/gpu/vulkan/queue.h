#pragma once

#include <memory>
#include <optional>

#include "base/bytes.h"
#include "gpu/vulkan/commands.h"

namespace qeb::gpu::vulkan {

// Submits work in two alternating batches: one is filled while the other runs. A batch is the transfers asked for since
// the last submission, staged in its own buffer, followed by a frame's commands.
class Queue {
 public:
  // The most that one call of `stage` takes; larger uploads go in pieces, so staging memory stays bounded.
  static constexpr uint64_t kStagingBytes = 16 << 20;

  // Bytes in a staging buffer, and the commands into which their copy must be recorded.
  struct Staged {
    Commands& commands;
    VkBuffer buffer;
    uint64_t offset;
  };

  static Result<std::unique_ptr<Queue>> create(const std::shared_ptr<Context>& context);

  explicit Queue(std::shared_ptr<Context> context);
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;
  ~Queue();

  // The commands that run ahead of the next submitted frame; null when recording has failed.
  Commands* transfers();
  // Submits the transfers so far when the staging buffer is full.
  std::optional<Staged> stage(Bytes bytes);

  // Submits the transfers and the frame, which may be null, then waits for the submission before.
  bool submit(std::unique_ptr<Commands> frame, VkSemaphore signal = VK_NULL_HANDLE);
  // Submits the transfers and waits for everything.
  bool finish();

 private:
  struct Batch {
    std::shared_ptr<BufferState> staging;
    uint64_t staged_bytes = 0;
    std::unique_ptr<Commands> transfers;
    std::unique_ptr<Commands> frame;
    VkFence done = VK_NULL_HANDLE;
    bool running = false;
  };

  bool launch(Batch& batch, VkSemaphore signal);
  bool retire(Batch& batch);

  std::shared_ptr<Context> context_;
  Batch filling_;
  Batch in_flight_;
};

}  // namespace qeb::gpu::vulkan
