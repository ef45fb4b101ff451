#include "gpu/vulkan/queue.h"

#include <cstring>
#include <utility>
#include <vector>

#include "base/numeric.h"

namespace qeb::gpu::vulkan {
namespace {

constexpr std::string_view kLabel = "qeb.queue";

// A multiple of every texel size, as copies into textures require of their source offset.
constexpr uint64_t kStagingAlignment = 16;

constexpr Access kAnyUse{VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT,
                         VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT};
constexpr Access kCopyInto{VK_PIPELINE_STAGE_2_TRANSFER_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT};

}  // namespace

Result<std::unique_ptr<Queue>> Queue::create(const std::shared_ptr<Context>& context) {
  auto queue = std::make_unique<Queue>(context);
  for (Batch* batch : {&queue->filling_, &queue->in_flight_}) {
    batch->staging =
        make_buffer(context, "qeb.staging", kStagingBytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, Memory::Upload);
    const VkFenceCreateInfo fence{.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    if (!batch->staging || !context->succeeded(vkCreateFence(context->device, &fence, nullptr, &batch->done), kLabel)) {
      return fail("could not set up the GPU queue");
    }
  }
  return queue;
}

Queue::Queue(std::shared_ptr<Context> context) : context_(std::move(context)) {}

Queue::~Queue() {
  vkDeviceWaitIdle(context_->device);
  vkDestroyFence(context_->device, filling_.done, nullptr);
  vkDestroyFence(context_->device, in_flight_.done, nullptr);
}

Commands* Queue::transfers() {
  if (!filling_.transfers) filling_.transfers = Commands::begin(context_);
  return filling_.transfers.get();
}

std::optional<Queue::Staged> Queue::stage(Bytes bytes) {
  if (filling_.staged_bytes + bytes.size() > kStagingBytes) submit(nullptr);
  Commands* commands = transfers();
  if (!commands) return std::nullopt;

  const auto offset = filling_.staged_bytes;
  std::memcpy(filling_.staging->mapped + offset, bytes.data(), bytes.size());
  filling_.staged_bytes += div_ceil(bytes.size(), kStagingAlignment) * kStagingAlignment;
  // The copy must follow the frames that still read its target, and any earlier copy into it.
  commands->barrier(kAnyUse, kCopyInto);
  return Staged{*commands, filling_.staging->buffer, offset};
}

bool Queue::submit(std::unique_ptr<Commands> frame, VkSemaphore signal) {
  filling_.frame = std::move(frame);
  if (filling_.transfers) filling_.transfers->barrier(kCopyInto, kAnyUse);
  const bool launched = launch(filling_, signal);
  std::swap(filling_, in_flight_);
  return retire(filling_) && launched;
}

bool Queue::finish() {
  const bool submitted = submit(nullptr);
  return retire(in_flight_) && submitted;
}

bool Queue::launch(Batch& batch, VkSemaphore signal) {
  std::vector<VkCommandBuffer> buffers;
  for (const Commands* commands : {batch.transfers.get(), batch.frame.get()}) {
    if (!commands) continue;
    if (!context_->succeeded(vkEndCommandBuffer(commands->buffer()), kLabel)) return false;
    buffers.push_back(commands->buffer());
  }
  if (buffers.empty() && !signal) return true;

  const VkSubmitInfo info{.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO,
                          .commandBufferCount = count_of(buffers),
                          .pCommandBuffers = buffers.data(),
                          .signalSemaphoreCount = signal ? 1u : 0u,
                          .pSignalSemaphores = &signal};
  batch.running = context_->succeeded(vkQueueSubmit(context_->queue, 1, &info, batch.done), kLabel);
  return batch.running;
}

bool Queue::retire(Batch& batch) {
  bool completed = true;
  if (std::exchange(batch.running, false)) {
    completed = context_->succeeded(vkWaitForFences(context_->device, 1, &batch.done, VK_TRUE, UINT64_MAX), kLabel);
    vkResetFences(context_->device, 1, &batch.done);
  }
  batch.transfers.reset();
  batch.frame.reset();
  batch.staged_bytes = 0;
  return completed;
}

}  // namespace qeb::gpu::vulkan
