#pragma once

#include <dlfcn.h>

#include "gpu/device.h"
#include "support/support.h"

// Mesa's software driver never frees the names of objects, nor the validation layer some of its own records. Vulkan
// objects that QEB fails to destroy are still caught: the layer reports them.
extern "C" [[gnu::used]] inline const char* __lsan_default_suppressions() {
  return "leak:libvulkan_lvp.so\nleak:libVkLayer_khronos_validation.so\n";
}

namespace qeb::test {

// An off-screen device under the validation layer. Any error or validation message fails the running test.
inline gpu::Device checked_device() {
  const auto fail_test = [](const gpu::DeviceError& error) { ADD_FAILURE() << error.message; };
  auto device = must(gpu::Device::create({.validation = true, .on_error = fail_test}));
  // The leak checker can name a library only while it is loaded.
  for (const char* library : {"libvulkan_lvp.so", "libVkLayer_khronos_validation.so"}) {
    ::dlopen(library, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  }
  return device;
}

// The messages of the errors that `action` causes on a `checked_device`, which for once do not fail the test.
template <class Action>
std::vector<std::string> gpu_errors_of(gpu::Device& device, Action&& action) {
  std::vector<std::string> messages;
  auto previous = device.set_error_handler([&](const gpu::DeviceError& error) { messages.push_back(error.message); });
  action();
  device.set_error_handler(std::move(previous));
  return messages;
}

}  // namespace qeb::test
