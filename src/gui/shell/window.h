#pragma once

#include <array>

#include "gpu/swapchain.h"
#include "gui/context.h"
#include "gui/shell/drag_watch.h"

struct GLFWwindow;
struct GLFWcursor;

namespace qeb::gui {

class Backend;

struct WindowSettings {
  std::string application;
  std::string title;
  Vec2 size{0};  // points
  Vec2 min_size{0};
};

// The desktop window, with its GPU device and its event loop. One per process.
class Window final : Platform {
 public:
  // Fails when there is no display, or no device that can draw to it.
  static Result<std::unique_ptr<Window>> open(const WindowSettings& settings);
  ~Window() override;

  gpu::Device& device() { return *device_; }
  gpu::Format format() const { return swapchain_->format(); }

  // Calls `build` for every frame until the window is closed, and sleeps while no frame is needed. A request to close
  // from the desktop reaches `build` as `close_asked`, and only `request_close` closes.
  void run(const std::function<void()>& build);
  // See `Context::keep_layout_in`.
  void keep_layout_in(const std::filesystem::path& file) { context_.keep_layout_in(file); }

 private:
  Window() = default;
  Status create_window(const WindowSettings& settings);
  Status create_device();
  void listen();
  void push(Event event);
  // Returns the seconds that drawing took.
  double draw(Backend& backend, const FrameOutput& frame, gpu::Size pixels);
  void wait_for_frame(double seconds);
  void watch_drags();

  std::optional<std::filesystem::path> choose_file(const FileRequest& request) override;
  double current_time() override;
  std::string clipboard() override;
  void set_clipboard(const std::string& text) override;

  Context context_{*this};
  GLFWwindow* window_ = nullptr;
  std::array<GLFWcursor*, 4> cursors_{};  // by Cursor
  std::optional<gpu::Device> device_;
  std::optional<gpu::Swapchain> swapchain_;
  std::optional<DragWatch> drags_;
  bool files_hovering_ = false;
  Modifiers modifiers_;
  bool in_dialog_ = false;
};

}  // namespace qeb::gui
