// Sliders and drag values.
#include <fmt/format.h>

#include <charconv>

#include "gui/detail/control.h"
#include "gui/detail/interaction.h"
#include "gui/detail/text.h"

namespace qeb::gui {
namespace {

constexpr float kValuePadding = 6;
constexpr float kMinValueWidth = 44;
constexpr float kKnobRadius = 6;
constexpr Font kValueFont{12.5f};

// The text being typed over a number, while there is one.
using Draft = std::optional<std::string>;

// Maps the values of a slider to fractions of its track.
struct Scale {
  double min, max;
  bool logarithmic;

  double fraction(double value) const {
    const double share = logarithmic ? std::log(value / min) / std::log(max / min) : (value - min) / (max - min);
    return share > 0 ? std::min(share, 1.0) : 0.0;
  }
  double value(double fraction) const {
    return logarithmic ? min * std::pow(max / min, fraction) : std::lerp(min, max, fraction);
  }
};

// As many decimals as show a change of `step`.
int decimals_for(double step) {
  return step > 0 ? static_cast<int>(std::clamp(std::ceil(-std::log10(step) - 1e-6), 0.0, 6.0)) : 2;
}

double rounded(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

std::string formatted(double value, const NumberFormat& format, int usual_decimals) {
  if (format.custom) return format.custom(value);
  return fmt::format("{:.{}f}{}", value + 0.0, format.decimals >= 0 ? format.decimals : usual_decimals, format.suffix);
}

// The number at the start of what the user typed; a unit may follow it, and a comma may be its point.
std::optional<double> typed_number(std::string text) {
  std::ranges::replace(text, ',', '.');
  const size_t start = std::min(text.find_first_not_of(" +"), text.size());
  double value = 0;
  const auto parsed = std::from_chars(text.data() + start, text.data() + text.size(), value);
  return parsed.ec == std::errc() && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// Stores `value`, brought into range, and says whether that changed anything.
bool assign(const NumberRef& number, double value, double min, double max) {
  if (number.integral) value = std::round(value);
  value = std::clamp(std::min(std::max(value, min), max), number.lowest, number.highest);
  if (std::isnan(value)) return false;
  return number.store(value) != number.value;
}

// The box that shows a number: dragging changes it, a click turns it into a text field.
Response number_box(Id id, Rect rect, const NumberRef& number, const DragOptions& drag, std::string_view shown) {
  Draft& draft = remembered<Draft>(id);
  Response response = draft ? Response{.rect = rect} : interact(id, rect);
  const bool starts_typing = std::exchange(response.clicked, false);
  if (starts_typing) draft = fmt::format("{}", rounded(number.value, 6));
  if (draft) {
    const Response field = edit_text(id, rect, *draft, false, starts_typing);
    if (field.held) return response;
    const auto typed = field.finished ? typed_number(*draft) : std::nullopt;
    response.changed = response.finished = typed && assign(number, *typed, drag.min, drag.max);
    draft.reset();
    repaint();
    return response;
  }

  double& at_press = remembered<double>(make_id("drag start", std::to_string(id)));
  if (response.drag_started) at_press = number.value;
  if (response.dragging) {
    const double moved = (response.pointer->x - response.press_position.x) * drag.speed;
    response.changed = assign(number, at_press + rounded(moved, decimals_for(drag.speed / 10)), drag.min, drag.max);
  }
  response.finished = response.drag_stopped;
  if (lit(response)) state().output.cursor = Cursor::resize_horizontal;
  paint_control_box(response);
  painter().fitted_text(rect.shrunk({2, 0}), anchor::kCentre, shown, theme::kText, kValueFont);
  return response;
}

float value_width(std::string_view shown) {
  return std::max(line_width(shown, kValueFont) + 2 * kValuePadding, kMinValueWidth);
}

void paint_track(const Response& track, float fraction) {
  const Rect rail = Rect::centred(track.rect.centre(), {track.rect.width(), 4});
  const Vec2 knob = rail.shrunk({kKnobRadius, 0}).at({fraction, 0.5f});
  const Painter paint = painter();
  paint.fill_rect(rail, theme::kHoverBackground, 2);
  paint.fill_rect({rail.min, {knob.x, rail.max.y}}, theme::kAccent, 2);
  if (lit(track)) paint.fill_circle(knob, kKnobRadius + 3, theme::kSelection);
  paint.fill_circle(knob, kKnobRadius, lit(track) ? theme::kWhite : theme::kText);
}

Response draw_slider(const WidgetOptions& options, const NumberRef& number, Scale scale, const SliderOptions& slider) {
  constexpr double kTrackSteps = 130;
  const auto resolution = [&](double value) {
    if (slider.step > 0 || number.integral) return slider.step > 0 ? slider.step : 1;
    return scale.logarithmic ? std::max(value, scale.min) / 11 : (scale.max - scale.min) / 100;
  };
  const auto text = [&](double value) { return formatted(value, slider.format, decimals_for(resolution(value))); };
  const std::string shown = text(number.value);
  const float box_width = std::max({value_width(shown), value_width(text(scale.min)), value_width(text(scale.max))});
  const float beside_track = box_width + theme::kItemSpacing.x;
  const Rect rect = allocate_captioned(options, options.width > 0 ? options.width + beside_track : 0,
                                       theme::kSliderWidth + beside_track);
  const Rect box{{rect.max.x - box_width, rect.min.y}, rect.max};

  const Id id = make_id("slider", options.text);
  Response response = control(id, {rect.min, {rect.max.x - beside_track, rect.max.y}}, options, shown);
  const auto snapped = [&](double value) {
    if (slider.step > 0) return scale.min + std::round((value - scale.min) / slider.step) * slider.step;
    return rounded(value, decimals_for(resolution(value)));
  };
  double value = number.value;
  if (response.held) {
    const Rect travel = response.rect.shrunk({kKnobRadius, 0});
    const float fraction = (response.pointer->x - travel.min.x) / std::max(travel.width(), 1.0f);
    value = fraction <= 0 ? scale.min : fraction >= 1 ? scale.max : snapped(scale.value(fraction));
    response.changed = assign(number, value, scale.min, scale.max);
  }
  response.finished = std::exchange(response.clicked, false) || response.drag_stopped;
  paint_track(response, static_cast<float>(scale.fraction(value)));

  NumberRef stepped = number;
  if (slider.step > 0) stepped.store = [&](double typed) { return number.store(std::min(snapped(typed), scale.max)); };
  const double speed = scale.logarithmic ? resolution(number.value) / 4 : (scale.max - scale.min) / kTrackSteps;
  const Id box_id = make_id("slider value", options.text);
  const Response typed = number_box(box_id, box, stepped, {speed, scale.min, scale.max}, shown);
  describe(box_id, typed, {.text = options.text + " value", .tip = options.tip}, shown, true);
  response.changed |= typed.changed;
  response.finished |= typed.finished;
  return response;
}

}  // namespace

Widget slider(std::string_view caption, NumberRef number, double min, double max, SliderOptions options) {
  const Scale scale{min, max, options.logarithmic && min > 0};
  return {caption, [number = std::move(number), scale, options = std::move(options)](const WidgetOptions& widget) {
            return draw_slider(widget, number, scale, options);
          }};
}

Widget drag_value(std::string_view name, NumberRef number, DragOptions options) {
  return {name, [number = std::move(number), options = std::move(options)](const WidgetOptions& widget) {
            constexpr float kUsualWidth = 64;
            const bool whole = number.integral || number.value == std::round(number.value);
            const int decimals = number.integral ? 0 : std::max(decimals_for(options.speed), whole ? 0 : 1);
            const std::string shown = formatted(number.value, options.format, decimals);
            const float width = widget.width > 0 ? widget.width : std::max(value_width(shown), kUsualWidth);
            const Id id = make_id("drag value", widget.text);
            const Response response = number_box(id, allocate({width, theme::kControlHeight}), number, options, shown);
            describe(id, response, widget, shown, true);
            return response;
          }};
}

}  // namespace qeb::gui
