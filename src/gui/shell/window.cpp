#include "gui/shell/window.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>

#include "gui/backend.h"
#include "gui/shell/keys.h"
#include "gui/shell/native_dialog.h"

// Declared here in plain pointers, so that Vulkan's header stays in gpu/.
extern "C" int glfwCreateWindowSurface(void* instance, GLFWwindow* window, const void* allocator, void** surface);

namespace qeb::gui {
namespace {

constexpr double kLongestSleepSeconds = 60;
// The pause between frames that no input asked for, when no display paces them or when they are drawn by the same
// processors that run the jobs.
constexpr double kThriftyPauseSeconds = 1.0 / 40;

std::string last_glfw_error() {
  const char* description = nullptr;
  glfwGetError(&description);
  return description ? description : "unknown error";
}

// In steps of a quarter, so that a display that reports 97 dots per inch does not blur everything.
float content_scale(GLFWwindow* window) {
  float scale = 1;
  glfwGetWindowContentScale(window, &scale, nullptr);
  return std::clamp(std::round(scale * 4) / 4, 1.0f, 4.0f);
}

Window& owner(GLFWwindow* window) { return *static_cast<Window*>(glfwGetWindowUserPointer(window)); }

}  // namespace

Result<std::unique_ptr<Window>> Window::open(const WindowSettings& settings) {
  if (!glfwInit()) return fail("cannot open the display: {}", last_glfw_error());
  std::unique_ptr<Window> window(new Window);
  QEB_TRY(window->create_window(settings));
  QEB_TRY(context(window->create_device(), "cannot start the GPU"));
  window->listen();
  return window;
}

Window::~Window() {
  drags_.reset();
  swapchain_.reset();
  device_.reset();
  glfwTerminate();
}

Status Window::create_window(const WindowSettings& settings) {
  glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, settings.application.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, settings.application.c_str());
  const glm::ivec2 size(settings.size);
  window_ = glfwCreateWindow(size.x, size.y, settings.title.c_str(), nullptr, nullptr);
  if (!window_) return fail("cannot open a window: {}", last_glfw_error());

  const glm::ivec2 min_size(settings.min_size * content_scale(window_));
  glfwSetWindowSizeLimits(window_, min_size.x, min_size.y, GLFW_DONT_CARE, GLFW_DONT_CARE);
  drags_.emplace(window_);
  cursors_ = {nullptr, glfwCreateStandardCursor(GLFW_HAND_CURSOR), glfwCreateStandardCursor(GLFW_IBEAM_CURSOR),
              glfwCreateStandardCursor(GLFW_HRESIZE_CURSOR)};
  return {};
}

Status Window::create_device() {
  uint32_t count = 0;
  const char** extensions = glfwGetRequiredInstanceExtensions(&count);
  if (!extensions) return fail("no Vulkan driver can draw to a window");
  const auto create_surface = [this](void* instance) {
    void* surface = nullptr;
    glfwCreateWindowSurface(instance, window_, nullptr, &surface);
    return surface;
  };
  device_.emplace(
      QEB_TRY(gpu::Device::create({.window = gpu::WindowSurface{{extensions, extensions + count}, create_surface}})));
  swapchain_.emplace(QEB_TRY(gpu::Swapchain::create(*device_)));
  return {};
}

void Window::push(Event event) {
  const auto* key = std::get_if<event::KeyChanged>(&event);
  const auto* button = std::get_if<event::ButtonChanged>(&event);
  const auto* change = std::get_if<event::ModifiersChanged>(&event);
  if (change && std::exchange(modifiers_, change->modifiers) == change->modifiers) return;
  // Behind a file dialog the window takes no input, but must still learn what was let go.
  const bool releases = change || (key && !key->down) || (button && !button->down);
  if (!in_dialog_ || releases) context_.push(std::move(event));
}

void Window::listen() {
  glfwSetWindowUserPointer(window_, this);
  glfwSetCursorPosCallback(window_, [](GLFWwindow* window, double x, double y) {
    owner(window).push(event::PointerMoved{Vec2(x, y) / content_scale(window)});
  });
  glfwSetCursorEnterCallback(window_, [](GLFWwindow* window, int entered) {
    if (!entered) owner(window).push(event::PointerMoved{});
  });
  glfwSetMouseButtonCallback(window_, [](GLFWwindow* window, int button, int action, int modifiers) {
    if (button > GLFW_MOUSE_BUTTON_MIDDLE) return;
    owner(window).push(event::ModifiersChanged{modifiers_of(modifiers)});
    owner(window).push(event::ButtonChanged{static_cast<Button>(button), action == GLFW_PRESS, glfwGetTime()});
  });
  glfwSetScrollCallback(window_, [](GLFWwindow* window, double, double notches) {
    owner(window).push(event::Scrolled{static_cast<float>(notches)});
  });
  glfwSetKeyCallback(window_, [](GLFWwindow* window, int key, int scancode, int action, int modifiers) {
    owner(window).push(event::ModifiersChanged{modifiers_after(modifiers, key, action != GLFW_RELEASE)});
    if (const Key ours = key_of(key, scancode); ours != Key::none)
      owner(window).push(event::KeyChanged{ours, action != GLFW_RELEASE});
  });
  glfwSetCharCallback(window_,
                      [](GLFWwindow* window, unsigned character) { owner(window).push(event::Typed{character}); });
  glfwSetWindowCloseCallback(window_, [](GLFWwindow* window) {
    glfwSetWindowShouldClose(window, GLFW_FALSE);
    owner(window).push(event::CloseAsked{});
  });
  glfwSetDropCallback(window_, [](GLFWwindow* window, int count, const char** paths) {
    owner(window).push(event::ModifiersChanged{modifiers_on_desktop()});
    owner(window).push(event::Dropped{{paths, paths + count}});
    owner(window).push(event::ModifiersChanged{});
  });
}

void Window::wait_for_frame(double seconds) {
  if (glfwGetWindowAttrib(window_, GLFW_ICONIFIED) || device_->adapter().type == gpu::AdapterType::Software) {
    seconds = std::max(seconds, kThriftyPauseSeconds);
  }
  if (seconds <= 0 || context_.has_queued_events()) {
    glfwPollEvents();
  } else {
    glfwWaitEventsTimeout(std::min(seconds, kLongestSleepSeconds));
  }
  watch_drags();
}

void Window::watch_drags() {
  const bool hovering = drags_->files_hovering();
  if (std::exchange(files_hovering_, hovering) != hovering) push(event::DragHovered{hovering});
}

double Window::draw(Backend& backend, const FrameOutput& frame, gpu::Size pixels) {
  if (glfwGetWindowAttrib(window_, GLFW_ICONIFIED)) return 0;
  const gpu::Texture target = swapchain_->acquire(pixels);
  if (!target) return 0;
  const double start = glfwGetTime();
  backend.draw(frame, target);
  // Waiting here, and not a frame later, tells the GPU's work from the wait for the display and shortens the lag.
  device_->wait_idle();
  const double seconds = glfwGetTime() - start;
  swapchain_->present();
  return seconds;
}

void Window::run(const std::function<void()>& build) {
  Backend backend(*device_, format());
  Cursor cursor = Cursor::arrow;
  double cost = 0;
  while (!glfwWindowShouldClose(window_)) {
    glm::ivec2 pixels(0);
    glfwGetFramebufferSize(window_, &pixels.x, &pixels.y);
    const float scale = content_scale(window_);
    const double start = glfwGetTime();
    const FrameOutput& frame =
        context_.run_frame({glm::max(Vec2(pixels), Vec2(1)) / scale, scale, start, static_cast<float>(cost)}, build);
    if (frame.close_requested) break;
    if (std::exchange(cursor, frame.cursor) != frame.cursor)
      glfwSetCursor(window_, cursors_[static_cast<size_t>(cursor)]);
    cost = glfwGetTime() - start;
    cost += draw(backend, frame, {static_cast<uint32_t>(pixels.x), static_cast<uint32_t>(pixels.y)});
    wait_for_frame(frame.repaint_after);
  }
  glfwHideWindow(window_);
  device_->wait_idle();
}

std::optional<fs::path> Window::choose_file(const FileRequest& request) {
  in_dialog_ = true;
  auto path = run_native_dialog(request, glfwPollEvents);
  in_dialog_ = false;
  return path;
}

double Window::current_time() { return glfwGetTime(); }

std::string Window::clipboard() {
  const char* text = glfwGetClipboardString(window_);
  return text ? text : "";
}

void Window::set_clipboard(const std::string& text) { glfwSetClipboardString(window_, text.c_str()); }

}  // namespace qeb::gui
