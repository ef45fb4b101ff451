#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qeb::gpu {

// In order of preference.
enum class AdapterType { Discrete, Integrated, Virtual, Other, Software };

struct Limits {
  uint64_t max_buffer_size = 0;           // bytes
  uint64_t max_storage_binding_size = 0;  // bytes
  uint32_t max_texture_dimension = 0;
  uint32_t max_viewport_dimension = 0;
  float max_point_size = 1;  // pixels across a point primitive
};

struct AdapterInfo {
  std::string name;
  AdapterType type = AdapterType::Other;
  Limits limits;
};

enum class ErrorKind { OutOfMemory, Validation, Internal };

struct DeviceError {
  ErrorKind kind = ErrorKind::Internal;
  std::string message;
};

using ErrorHandler = std::function<void(const DeviceError&)>;

// How to reach a window, in types that need no Vulkan header.
struct WindowSurface {
  std::vector<const char*> instance_extensions;
  // Given the VkInstance, returns a VkSurfaceKHR, which the device then owns, or null.
  std::function<void*(void* instance)> create;
};

struct DeviceOptions {
  std::optional<WindowSurface> window;  // none for a device that only renders off-screen
  bool validation = false;              // the Khronos validation layer, synchronisation checks included
  ErrorHandler on_error;                // without one, errors go to the standard error stream
};

}  // namespace qeb::gpu
