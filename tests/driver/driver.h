// Runs real frames of an interface without a window, and uses it as a person would.
#pragma once

#include <deque>

#include "gui/backend.h"
#include "gui/context.h"
#include "support/support.h"

namespace qeb::test {

// Names a widget or a text by its label, or failing that by its hover text.
struct Target {
  Target(const char* name) : label(name) {}
  Target(std::string name, std::string within = {}, size_t skipped = 0)
      : label(std::move(name)), container(std::move(within)), index(skipped) {}

  std::string label;
  std::string container;  // the title of its panel, window or menu; empty for any
  size_t index = 0;       // among several that match
};

// Every action runs frames until its events are handled and the layout has settled. An action on
// a widget that is not there throws, with a list of what is.
class Driver : gui::Platform {
 public:
  static constexpr gpu::Format kFormat = gpu::Format::Rgba8Unorm;
  static constexpr double kStepSeconds = 1.0 / 60;

  // Only painting needs a device.
  explicit Driver(std::function<void()> build, gpu::Device* device = nullptr);

  gui::Vec2 window_size{1440, 900};
  float pixels_per_point = 1;
  float frame_cost = 0.012f;  // seconds; what every frame is told that the last one took
  // Off, frames are laid out but not drawn, and no paint callback runs.
  bool paints_every_frame = false;
  std::string clipboard_text;
  // Each file dialog takes the first answer, and is cancelled when there is none. It is open for `dialog_seconds`.
  std::deque<std::filesystem::path> dialog_answers;
  double dialog_seconds = 0;
  std::vector<gui::FileRequest> dialogs_shown;

  void keep_layout_in(const std::filesystem::path& file) { context_.keep_layout_in(file); }

  const gui::FrameOutput& frame();
  const gui::FrameOutput& last_frame() const { return *last_; }
  void settle();
  // Moves the clock on, then settles.
  void advance(double seconds);
  // Runs frames until `done`, giving jobs real time; throws when that takes too long.
  void run_until(const std::function<bool()>& done, double timeout_seconds = 120);
  double now() const { return time_; }

  bool shows(const Target& target);
  bool shows_text_containing(std::string_view part);
  gui::Item item(const Target& target);

  // These scroll the widget into sight first.
  void hover(const Target& target);
  void click(const Target& target, gui::Modifiers modifiers = {});
  // Clicks each in turn: a menu, its submenu, an entry.
  void choose(std::initializer_list<Target> path);
  // Replaces the text of a field or the number of a drag value; a slider's number is "CAPTION value".
  void fill(const Target& target, std::string_view text);
  void slide(const Target& slider, float fraction);

  void move_to(gui::Vec2 position);
  void click_at(gui::Vec2 position, gui::Modifiers modifiers = {}, gui::Button button = gui::Button::primary);
  void double_click_at(gui::Vec2 position);
  void drag(const std::vector<gui::Vec2>& path, gui::Modifiers modifiers = {},
            gui::Button button = gui::Button::primary);
  void scroll_at(gui::Vec2 position, float notches);
  void press(gui::Key key, gui::Modifiers modifiers = {});
  void type(std::string_view text);
  void drop(std::vector<std::filesystem::path> paths, gui::Modifiers modifiers = {});
  // Files being dragged over the window, or no longer.
  void hover_files(bool hovering);
  // Queues raw events, for the next frames to take.
  void send(std::initializer_list<gui::Event> events);

  // Runs and paints one more frame.
  gui::Bitmap screenshot();
  void save_screenshot(const std::filesystem::path& png);

 private:
  std::optional<gui::Item> find(const Target& target);
  gui::Vec2 bring_into_sight(const Target& target);
  void act(gui::Modifiers modifiers, std::initializer_list<gui::Event> events);
  void paint();

  std::optional<std::filesystem::path> choose_file(const gui::FileRequest& request) override;
  double current_time() override { return time_; }
  std::string clipboard() override { return clipboard_text; }
  void set_clipboard(const std::string& text) override { clipboard_text = text; }

  std::function<void()> build_;
  gpu::Device* device_;
  std::optional<gui::Backend> backend_;
  gpu::Texture target_;
  gui::Context context_{*this};
  const gui::FrameOutput* last_ = nullptr;
  double time_ = 0;
  double gesture_clock_ = 0;  // keeps separate clicks from counting as a double click
};

gui::Colour pixel_at(const gui::Bitmap& bitmap, gui::Vec2 position);

}  // namespace qeb::test
