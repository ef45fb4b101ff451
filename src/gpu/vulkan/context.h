#pragma once

#include <vulkan/vulkan.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "gpu/adapter.h"

namespace qeb::gpu::vulkan {

// The Vulkan instance and device, shared by every object made from them and destroyed after the last.
class Context {
 public:
  static Result<std::shared_ptr<Context>> create(DeviceOptions options);

  Context() = default;
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context();

  void report(ErrorKind kind, std::string message);
  // Reports a failed call made for the object with this label.
  bool succeeded(VkResult result, std::string_view label);
  // Names an object in the validation layer's messages.
  void set_label(VkObjectType type, const void* object, std::string_view label) const;
  // Null, with the failure reported, when no memory with the `required` properties is to be had.
  VkDeviceMemory allocate(const VkMemoryRequirements& needs, VkMemoryPropertyFlags required,
                          VkMemoryPropertyFlags preferred, std::string_view label);

  VkInstance instance = VK_NULL_HANDLE;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  VkPhysicalDevice physical_device = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  VkCommandPool command_pool = VK_NULL_HANDLE;
  std::vector<VkCommandBuffer> spare_command_buffers;
  AdapterInfo adapter;

  ErrorHandler on_error;
  uint64_t error_count = 0;
  bool ran_out_of_memory = false;
  std::atomic<uint64_t> objects_created = 0;
  std::atomic<uint64_t> objects_alive = 0;

 private:
  Status create_instance(const DeviceOptions& options);
  Status choose_adapter();
  Status create_device();

  VkDebugUtilsMessengerEXT messenger_ = VK_NULL_HANDLE;
  PFN_vkSetDebugUtilsObjectNameEXT set_object_name_ = nullptr;
  uint32_t queue_family_ = 0;
  bool lost_ = false;
};

// Runs one of Vulkan's two-call enumerations, given as a function of (count, items).
template <class T, class Query>
std::vector<T> enumerate(Query query) {
  uint32_t count = 0;
  query(&count, nullptr);
  std::vector<T> items(count);
  query(&count, items.data());
  items.resize(count);
  return items;
}

// A length as Vulkan takes it.
uint32_t count_of(const auto& items) { return static_cast<uint32_t>(items.size()); }

}  // namespace qeb::gpu::vulkan
