// Widgets that show something, and areas to paint.
#include <glm/common.hpp>

#include <numbers>

#include "gui/detail/control.h"
#include "gui/detail/interaction.h"
#include "gui/detail/text.h"

namespace qeb::gui {
namespace {

// A narrower label would be unreadable; better that it is cut off by its container.
constexpr float kMinTextWidth = 24;

Response draw_label(const WidgetOptions& options) {
  Flow& layout = flow();
  if (layout.kind == Flow::Kind::wrapping_row && layout.cursor.x > 0 &&
      text_size(options.text, options.font).x > layout.text_width()) {
    layout.break_line();
  }
  const float room = options.width > 0 ? options.width : std::max(layout.text_width(), kMinTextWidth);
  const bool wraps = options.wrap || !layout.horizontal() || layout.kind == Flow::Kind::wrapping_row;
  const std::string shown = wraps ? options.text : elided(options.text, options.font, room);
  const TextBlock block(shown, options.font, wraps ? room : std::numeric_limits<float>::infinity());
  const Rect rect = allocate({std::max(block.size.x, options.width), block.size.y});
  block.paint(painter(), rect.min, options.colour.value_or(theme::kText));
  if (shown == options.text || !options.tip.empty()) return passive(rect, options);
  return passive(rect, {.text = options.text, .tip = options.text});
}

}  // namespace

Widget label(std::string_view text) { return {text, draw_label}; }

Widget heading(std::string_view text) { return label(text).size(theme::kHeading.size).strong(); }

Widget note(std::string_view text) { return label(text).size(theme::kSmall.size).muted(); }

Widget swatch(Colour colour, Vec2 size) {
  return {"", [=](const WidgetOptions& options) {
            const Rect rect = allocate(size);
            painter().fill_rect(rect, colour, 3);
            return passive(rect, options);
          }};
}

Widget spinner(float size) {
  return {"", [size](const WidgetOptions& options) {
            constexpr int kArcPoints = 20;
            constexpr float kArcRadians = 4.4f, kRadiansPerSecond = 5;
            const Rect rect = allocate(Vec2(size));
            const auto start = static_cast<float>(std::fmod(frame_time() * kRadiansPerSecond, 2 * std::numbers::pi));
            std::vector<Vec2> arc;
            for (int i = 0; i <= kArcPoints; ++i) {
              const float angle = start + kArcRadians * i / kArcPoints;
              arc.push_back(rect.centre() + (size / 2 - 1.5f) * Vec2(std::cos(angle), std::sin(angle)));
            }
            painter().polyline(arc, {2, options.colour.value_or(theme::kAccent)});
            repaint();
            return passive(rect, options);
          }};
}

Widget progress_bar(float fraction) {
  return {"", [fraction](const WidgetOptions& options) {
            constexpr float kHeight = 8, kRadius = 4;
            const Rect rect = options.width > 0
                                  ? allocate({options.width, kHeight})
                                  : allocate_stretched({flow().stretch_width(), kHeight}, theme::kSliderWidth);
            painter().fill_rect(rect, theme::kHoverBackground, kRadius);
            if (fraction > 0) {
              const float shown = std::min(std::max(fraction, kHeight / rect.width()), 1.0f);
              painter().fill_rect(rect.left_part(shown), options.fill.value_or(theme::kAccent), kRadius);
            }
            return passive(rect, options);
          }};
}

Widget image(Image image, Vec2 max_size) {
  return {"", [image = std::move(image), max_size](const WidgetOptions& options) {
            const Vec2 size = image ? glm::max(Vec2(image->width, image->height), Vec2(1)) : Vec2(1);
            const Rect rect =
                allocate(size * std::clamp(std::min(max_size.x / size.x, max_size.y / size.y), 0.0f, 1.0f));
            painter().image(rect, image);
            return passive(rect, options);
          }};
}

Canvas canvas(std::string_view name, Vec2 size, std::string_view tip) {
  const Rect rect = allocate(size);
  Response response = control(make_id("canvas", name), rect, {.text = std::string(name), .tip = std::string(tip)});
  if (response.hovered) response.scroll = state().input.scroll;
  return {response, painter().clipped(rect)};
}

Canvas drawing(Vec2 size, std::string_view tip) {
  return {passive(allocate(size), {.tip = std::string(tip)}), painter()};
}

}  // namespace qeb::gui
