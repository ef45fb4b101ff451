#pragma once

#include <memory>

#include "base/result.h"
#include "gpu/device.h"

namespace qeb::gpu {

namespace vulkan {
struct SwapchainState;
}

// The images of the window that the device was created for, shown in step with the display.
// A frame is acquire, Device::submit of passes that draw into the image, present. Must not outlive its device.
class Swapchain {
 public:
  static Result<Swapchain> create(Device& device);

  Swapchain(Swapchain&&) noexcept;
  Swapchain& operator=(Swapchain&&) = delete;
  ~Swapchain();

  // Bgra8Unorm or Rgba8Unorm; never changes.
  Format format() const;

  // The image to draw this frame, given the window's size in pixels; the chain is rebuilt when that has changed. The
  // image's own size may differ during a resize. Null when there is nothing to draw to, as in a minimised window.
  Texture acquire(Size window_size);
  // Does nothing unless an image was acquired.
  void present();

 private:
  explicit Swapchain(std::unique_ptr<vulkan::SwapchainState> state);

  std::unique_ptr<vulkan::SwapchainState> state_;
};

}  // namespace qeb::gpu
