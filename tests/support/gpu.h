#pragma once

#include "gpu/device.h"
#include "support/support.h"

namespace qeb::test {

// An off-screen device under the validation layer. Any error or validation message fails the running test.
inline gpu::Device checked_device() {
  const auto fail_test = [](const gpu::DeviceError& error) { ADD_FAILURE() << error.message; };
  return must(gpu::Device::create({.validation = true, .on_error = fail_test}));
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
