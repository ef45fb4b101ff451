#include "gpu/swapchain.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "gpu/vulkan/queue.h"

namespace qeb::gpu {
namespace vulkan {
namespace {

constexpr std::string_view kLabel = "qeb.swapchain";

// One generation of the window's images, kept until no texture refers to it.
struct Chain : Object {
  using Object::Object;

  ~Chain() {
    for (const auto semaphore : drawn) vkDestroySemaphore(context->device, semaphore, nullptr);
    vkDestroySwapchainKHR(context->device, swapchain, nullptr);
  }

  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  std::vector<VkSemaphore> drawn;  // per image: signalled when it may be shown
};

Result<VkSurfaceFormatKHR> choose_format(const Context& context) {
  const auto offered = enumerate<VkSurfaceFormatKHR>([&](auto* count, VkSurfaceFormatKHR* items) {
    vkGetPhysicalDeviceSurfaceFormatsKHR(context.physical_device, context.surface, count, items);
  });
  for (const auto format : offered) {
    const bool unorm = format.format == VK_FORMAT_B8G8R8A8_UNORM || format.format == VK_FORMAT_R8G8B8A8_UNORM;
    if (unorm && format.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR) return format;
  }
  return fail("the window offers no 8-bit colour format");
}

VkExtent2D image_extent(const VkSurfaceCapabilitiesKHR& surface, Size window) {
  if (surface.currentExtent.width != UINT32_MAX) return surface.currentExtent;
  return {std::clamp(window.width, surface.minImageExtent.width, surface.maxImageExtent.width),
          std::clamp(window.height, surface.minImageExtent.height, surface.maxImageExtent.height)};
}

VkCompositeAlphaFlagBitsKHR most_opaque(VkCompositeAlphaFlagsKHR supported) {
  return static_cast<VkCompositeAlphaFlagBitsKHR>(supported & -supported);
}

}  // namespace

struct SwapchainState {
  SwapchainState(std::shared_ptr<Context> owner, Queue& submitter) : context(std::move(owner)), queue(submitter) {}

  ~SwapchainState() {
    wait_until_unused();
    vkDestroyFence(context->device, image_ready, nullptr);
  }

  Format format() const {
    return surface_format.format == VK_FORMAT_B8G8R8A8_UNORM ? Format::Bgra8Unorm : Format::Rgba8Unorm;
  }

  void wait_until_unused() {
    queue.finish();
    vkQueueWaitIdle(context->queue);
  }

  bool rebuild(Size window);
  bool adopt_images(VkExtent2D extent);
  bool acquire_image();

  std::shared_ptr<Context> context;
  Queue& queue;
  VkSurfaceFormatKHR surface_format{};
  VkFence image_ready = VK_NULL_HANDLE;
  std::shared_ptr<Chain> chain;
  std::vector<Texture> images;
  Size built_for;
  bool outdated = true;
  std::optional<uint32_t> acquired;
};

bool SwapchainState::rebuild(Size window) {
  VkSurfaceCapabilitiesKHR surface;
  if (!context->succeeded(
          vkGetPhysicalDeviceSurfaceCapabilitiesKHR(context->physical_device, context->surface, &surface), kLabel)) {
    return false;
  }
  const auto extent = image_extent(surface, window);
  if (extent.width == 0 || extent.height == 0) return false;

  wait_until_unused();
  images.clear();
  outdated = true;
  const auto previous = std::exchange(chain, nullptr);
  const VkSwapchainCreateInfoKHR info{.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR,
                                      .surface = context->surface,
                                      .minImageCount = surface.minImageCount,
                                      .imageFormat = surface_format.format,
                                      .imageColorSpace = surface_format.colorSpace,
                                      .imageExtent = extent,
                                      .imageArrayLayers = 1,
                                      .imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
                                      .preTransform = surface.currentTransform,
                                      .compositeAlpha = most_opaque(surface.supportedCompositeAlpha),
                                      .presentMode = VK_PRESENT_MODE_FIFO_KHR,
                                      .clipped = VK_TRUE,
                                      .oldSwapchain = previous ? previous->swapchain : VK_NULL_HANDLE};
  auto next = std::make_shared<Chain>(context, kLabel);
  if (!context->succeeded(vkCreateSwapchainKHR(context->device, &info, nullptr, &next->swapchain), kLabel))
    return false;
  chain = std::move(next);
  built_for = window;
  outdated = !adopt_images(extent);
  return !outdated;
}

bool SwapchainState::adopt_images(VkExtent2D extent) {
  const auto handles = enumerate<VkImage>(
      [&](auto* count, VkImage* items) { vkGetSwapchainImagesKHR(context->device, chain->swapchain, count, items); });
  for (const auto image : handles) {
    auto texture = std::make_shared<TextureState>(context, kLabel);
    texture->image_owner = chain;
    texture->image = image;
    texture->format = format();
    texture->size = {extent.width, extent.height};
    texture->resting_layout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    const VkSemaphoreCreateInfo info{.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    if (!make_view(*texture) ||
        !context->succeeded(vkCreateSemaphore(context->device, &info, nullptr, &chain->drawn.emplace_back()), kLabel)) {
      return false;
    }
    images.emplace_back(std::move(texture));
  }
  return true;
}

bool SwapchainState::acquire_image() {
  uint32_t index = 0;
  const auto result =
      vkAcquireNextImageKHR(context->device, chain->swapchain, UINT64_MAX, VK_NULL_HANDLE, image_ready, &index);
  outdated = result != VK_SUCCESS;
  if (result == VK_ERROR_OUT_OF_DATE_KHR) return false;
  if (result != VK_SUBOPTIMAL_KHR && !context->succeeded(result, kLabel)) return false;

  vkWaitForFences(context->device, 1, &image_ready, VK_TRUE, UINT64_MAX);
  vkResetFences(context->device, 1, &image_ready);
  auto* commands = queue.transfers();
  if (!commands) return false;
  const auto& image = images[index].state();
  commands->transition(image, VK_IMAGE_LAYOUT_UNDEFINED, image->resting_layout);
  acquired = index;
  return true;
}

}  // namespace vulkan

Result<Swapchain> Swapchain::create(Device& device) {
  auto& context = *device.context_;
  if (!context.surface) return fail("the GPU device was created without a window");
  auto state = std::make_unique<vulkan::SwapchainState>(device.context_, *device.queue_);
  state->surface_format = QEB_TRY(vulkan::choose_format(context));
  const VkFenceCreateInfo fence{.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
  if (vkCreateFence(context.device, &fence, nullptr, &state->image_ready) != VK_SUCCESS) {
    return fail("could not set up the window's swapchain");
  }
  return Swapchain(std::move(state));
}

Swapchain::Swapchain(std::unique_ptr<vulkan::SwapchainState> state) : state_(std::move(state)) {}
Swapchain::Swapchain(Swapchain&&) noexcept = default;
Swapchain::~Swapchain() = default;

Format Swapchain::format() const { return state_->format(); }

Texture Swapchain::acquire(Size window_size) {
  auto& state = *state_;
  if (window_size.width == 0 || window_size.height == 0) return {};
  // A chain can go out of date between being built and being used, so one failure earns a second attempt.
  for (int attempt = 0; attempt < 2 && !state.acquired; ++attempt) {
    if ((state.outdated || window_size != state.built_for) && !state.rebuild(window_size)) return {};
    state.acquire_image();
  }
  return state.acquired ? state.images[*state.acquired] : Texture{};
}

void Swapchain::present() {
  auto& state = *state_;
  if (!state.acquired) return;
  const auto index = *std::exchange(state.acquired, std::nullopt);
  const auto& image = state.images[index].state();
  const VkSemaphore drawn = state.chain->drawn[index];

  auto* commands = state.queue.transfers();
  if (commands) commands->transition(image, image->resting_layout, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
  if (!commands || !state.queue.submit(nullptr, drawn)) {
    state.outdated = true;
    return;
  }

  const VkPresentInfoKHR info{.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR,
                              .waitSemaphoreCount = 1,
                              .pWaitSemaphores = &drawn,
                              .swapchainCount = 1,
                              .pSwapchains = &state.chain->swapchain,
                              .pImageIndices = &index};
  const auto result = vkQueuePresentKHR(state.context->queue, &info);
  if (result != VK_SUCCESS) state.outdated = true;
  if (result != VK_SUBOPTIMAL_KHR && result != VK_ERROR_OUT_OF_DATE_KHR)
    state.context->succeeded(result, vulkan::kLabel);
}

}  // namespace qeb::gpu
