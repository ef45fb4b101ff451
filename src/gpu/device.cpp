#include "gpu/device.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "gpu/vulkan/queue.h"

namespace qeb::gpu {
namespace {

VkBufferUsageFlags usage_flags(BufferUsage usage) {
  switch (usage) {
    case BufferUsage::Vertex: return VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    case BufferUsage::Index: return VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
    case BufferUsage::Uniform: return VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    case BufferUsage::Storage: return VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
  }
  std::unreachable();
}

}  // namespace

Result<Device> Device::create(DeviceOptions options) {
  auto context = QEB_TRY(vulkan::Context::create(std::move(options)));
  auto queue = QEB_TRY(vulkan::Queue::create(context));
  return Device(std::move(context), std::move(queue));
}

Device::Device(std::shared_ptr<vulkan::Context> context, std::unique_ptr<vulkan::Queue> queue)
    : context_(std::move(context)), queue_(std::move(queue)) {}

Device::Device(Device&&) noexcept = default;
Device& Device::operator=(Device&&) noexcept = default;
Device::~Device() = default;

const AdapterInfo& Device::adapter() const { return context_->adapter; }

ErrorHandler Device::set_error_handler(ErrorHandler handler) {
  return std::exchange(context_->on_error, std::move(handler));
}

uint64_t Device::error_count() const { return context_->error_count; }

bool Device::gpu_memory_pressure() const { return context_->ran_out_of_memory; }

ObjectCounts Device::object_counts() const { return {context_->objects_created, context_->objects_alive}; }

Buffer Device::create_buffer(std::string_view label, BufferUsage usage, uint64_t size) {
  if (size == 0) return {};
  return Buffer(vulkan::make_buffer(context_, label, size, usage_flags(usage) | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                                    vulkan::Memory::Device));
}

Buffer Device::create_buffer(std::string_view label, BufferUsage usage, Bytes contents) {
  auto buffer = create_buffer(label, usage, contents.size());
  write_buffer(buffer, 0, contents);
  return buffer;
}

void Device::write_buffer(const Buffer& buffer, uint64_t offset, Bytes bytes) {
  if (!buffer) return;
  const auto& target = buffer.state();
  if (offset > target->size || bytes.size() > target->size - offset) {
    context_->report(ErrorKind::Validation, fmt::format("{}: writing {} bytes at {} overruns its {} bytes",
                                                        target->label, bytes.size(), offset, target->size));
    return;
  }
  for (uint64_t done = 0; done < bytes.size(); done += vulkan::Queue::kStagingBytes) {
    const auto piece = bytes.subspan(done, std::min(vulkan::Queue::kStagingBytes, bytes.size() - done));
    const auto staged = queue_->stage(piece);
    if (!staged) return;
    const VkBufferCopy region{.srcOffset = staged->offset, .dstOffset = offset + done, .size = piece.size()};
    vkCmdCopyBuffer(staged->commands.buffer(), staged->buffer, target->buffer, 1, &region);
    staged->commands.keep_alive(target);
  }
}

Encoder Device::create_encoder() { return Encoder(vulkan::Commands::begin(context_)); }

void Device::submit(Encoder encoder) { queue_->submit(std::move(encoder.commands_)); }

void Device::wait_idle() { queue_->finish(); }

}  // namespace qeb::gpu
