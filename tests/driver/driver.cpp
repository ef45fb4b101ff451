#include "driver/driver.h"

#include <chrono>
#include <thread>

#include "base/text.h"
#include "codec/image/image.h"
#include "os/file.h"

namespace qeb::test {

namespace event = gui::event;

Driver::Driver(std::function<void()> build, gpu::Device* device) : build_(std::move(build)), device_(device) {
  context_.record_items();
}

const gui::FrameOutput& Driver::frame() {
  time_ += kStepSeconds;
  last_ = &context_.run_frame({window_size, pixels_per_point, time_, frame_cost}, build_);
  if (paints_every_frame) paint();
  return *last_;
}

void Driver::settle() {
  constexpr int kPatienceFrames = 30;
  while (context_.has_queued_events()) frame();
  // A frame after the last event shows what it changed.
  for (int frames = 0; !frame().layout_settled; ++frames) {
    if (frames == kPatienceFrames) return;
  }
}

void Driver::advance(double seconds) {
  time_ += seconds;
  settle();
}

void Driver::run_until(const std::function<bool()>& done, double timeout_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
  for (frame(); !done(); frame()) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("timed out waiting for the interface");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  settle();
}

std::optional<gui::Item> Driver::find(const Target& target) {
  if (!last_) settle();
  for (const auto name : {&gui::Item::label, &gui::Item::tip}) {
    std::vector<gui::Item> matches;
    std::ranges::copy_if(last_->items, std::back_inserter(matches), [&](const gui::Item& item) {
      return item.*name == target.label && (target.container.empty() || item.container == target.container);
    });
    std::ranges::stable_partition(matches, &gui::Item::interactive);
    if (target.index < matches.size()) return matches[target.index];
  }
  return std::nullopt;
}

bool Driver::shows(const Target& target) { return find(target).has_value(); }

bool Driver::shows_text_containing(std::string_view part) {
  if (!last_) settle();
  return std::ranges::any_of(last_->items, [&](const gui::Item& item) { return item.label.contains(part); });
}

gui::Item Driver::item(const Target& target) {
  if (auto found = find(target)) return *found;
  std::string message = fmt::format("nothing is labelled \"{}\"; the frame holds:", target.label);
  for (const gui::Item& item : last_->items) message += fmt::format("\n  {}: {}", item.container, item.label);
  throw std::runtime_error(message);
}

gui::Vec2 Driver::bring_into_sight(const Target& target) {
  constexpr int kMaxNotches = 200;
  for (int notch = 0; notch < kMaxNotches; ++notch) {
    const gui::Item found = item(target);
    const gui::Rect in_sight = found.rect.intersected(found.clip);
    if (!in_sight.empty()) return in_sight.centre();
    scroll_at(found.clip.centre(), found.rect.min.y < found.clip.min.y ? 1 : -1);
  }
  throw std::runtime_error(fmt::format("\"{}\" is out of sight", target.label));
}

void Driver::hover(const Target& target) {
  move_to(bring_into_sight(target));
  advance(1);
}

void Driver::click(const Target& target, gui::Modifiers modifiers) { click_at(bring_into_sight(target), modifiers); }

void Driver::choose(std::initializer_list<Target> path) {
  for (const Target& step : path) click(step);
}

void Driver::fill(const Target& target, std::string_view text) {
  click(target);
  press(gui::character_key('A'), gui::kCtrl);
  press(gui::Key::backspace);
  type(text);
  press(gui::Key::enter, gui::kCtrl);
}

void Driver::slide(const Target& slider, float fraction) {
  const gui::Vec2 start = bring_into_sight(slider);
  drag({start, item(slider).rect.at({fraction, 0.5f})});
}

void Driver::send(std::initializer_list<gui::Event> events) {
  if (!last_) settle();
  for (const gui::Event& event : events) context_.push(event);
}

void Driver::act(gui::Modifiers modifiers, std::initializer_list<gui::Event> events) {
  send({event::ModifiersChanged{modifiers}});
  send(events);
  if (modifiers != gui::Modifiers{}) send({event::ModifiersChanged{}});
  settle();
}

void Driver::move_to(gui::Vec2 position) { act({}, {event::PointerMoved{position}}); }

void Driver::click_at(gui::Vec2 position, gui::Modifiers modifiers, gui::Button button) {
  drag({position}, modifiers, button);
}

void Driver::double_click_at(gui::Vec2 position) {
  const event::ButtonChanged down{gui::Button::primary, true, ++gesture_clock_},
      up{gui::Button::primary, false, gesture_clock_};
  act({}, {event::PointerMoved{position}, down, up, down, up});
}

void Driver::drag(const std::vector<gui::Vec2>& path, gui::Modifiers modifiers, gui::Button button) {
  send({event::ModifiersChanged{modifiers}, event::PointerMoved{path.front()},
        event::ButtonChanged{button, true, ++gesture_clock_}});
  for (const gui::Vec2 position : std::span(path).subspan(1)) {
    send({event::PointerMoved{position}});
    while (context_.has_queued_events()) frame();
  }
  act(modifiers, {event::ButtonChanged{button, false, gesture_clock_}});
}

void Driver::scroll_at(gui::Vec2 position, float notches) {
  act({}, {event::PointerMoved{position}, event::Scrolled{notches}});
}

void Driver::press(gui::Key key, gui::Modifiers modifiers) {
  act(modifiers, {event::KeyChanged{key, true}, event::KeyChanged{key, false}});
}

void Driver::type(std::string_view text) {
  for (const char32_t character : decode_utf8(text)) send({event::Typed{character}});
  settle();
}

void Driver::drop(std::vector<fs::path> paths, gui::Modifiers modifiers) {
  act(modifiers, {event::Dropped{std::move(paths)}});
}

void Driver::hover_files(bool hovering) { act({}, {event::DragHovered{hovering}}); }

void Driver::paint() {
  if (!device_) throw std::logic_error("this driver has no device to paint with");
  if (!backend_) backend_.emplace(*device_, kFormat);
  const glm::uvec2 pixels(window_size * pixels_per_point);
  if (const gpu::Size size{pixels.x, pixels.y}; target_.size() != size) {
    target_ = device_->create_texture({.label = "window", .size = size, .format = kFormat, .render_target = true});
  }
  backend_->draw(*last_, target_);
}

gui::Bitmap Driver::screenshot() {
  if (!last_) settle();
  frame();
  if (!paints_every_frame) paint();
  return {target_.size().width, target_.size().height, must(device_->read_texture(target_))};
}

void Driver::save_screenshot(const fs::path& png) {
  const gui::Bitmap picture = screenshot();
  must(os::write_file(png, must(encode_png(picture.rgba, picture.width, picture.height))));
}

std::optional<fs::path> Driver::choose_file(const gui::FileRequest& request) {
  dialogs_shown.push_back(request);
  time_ += dialog_seconds;
  if (dialog_answers.empty()) return std::nullopt;
  const fs::path answer = dialog_answers.front();
  dialog_answers.pop_front();
  return answer;
}

gui::Colour pixel_at(const gui::Bitmap& bitmap, gui::Vec2 position) {
  const uint8_t* pixel =
      &bitmap.rgba.at((static_cast<size_t>(position.y) * bitmap.width + static_cast<size_t>(position.x)) * 4);
  return {pixel[0], pixel[1], pixel[2]};
}

}  // namespace qeb::test
