// Every widget is a `Widget`: adjust it with a chain of calls, and test it to learn whether it was
// clicked (buttons) or edited (values). It is drawn when tested, or at the end of the statement.
//
//   gui::label("Nothing loaded").muted().size(11);
//   if (gui::button("Export…").tip("Write the cloud").disabled_because(why_cannot_export(app))) ...
//   if (gui::slider("Opacity", opacity, 0, 1).show().finished) ...
#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "gui/input.h"
#include "gui/painter.h"

namespace qeb::gui {

// What the pointer did to a widget in this frame. A press that travels is a drag and no click.
struct Response {
  Rect rect;
  bool hovered = false;
  bool held = false;  // a button went down on it and is still down
  bool clicked = false;
  bool double_clicked = false;
  bool secondary_clicked = false;
  bool drag_started = false;
  bool dragging = false;
  bool drag_stopped = false;
  bool changed = false;   // its value was edited
  bool finished = false;  // an edit ended: a slider was let go, Enter was pressed in a field
  Vec2 drag_delta{0};
  Vec2 press_position{0};       // where the current or latest press began
  std::optional<Vec2> pointer;  // while hovered, held or just released
  float scroll = 0;             // points, positive away from the user; canvases only
};

// Paints a pictogram into a rectangle, in the colour of its widget's state.
using Icon = std::function<void(const Painter&, Rect, Colour)>;

struct WidgetOptions {
  std::string text;
  std::string tip;
  std::string disabled_hint;
  std::string shortcut;
  std::string placeholder;
  Font font;
  std::optional<Colour> colour;
  std::optional<Colour> fill;
  Icon icon;
  float width = 0;
  float height = 0;
  bool enabled = true;
  bool selected = false;
  bool small = false;
  bool wrap = false;
  bool text_hidden = false;
};

class Widget {
 public:
  using Draw = std::function<Response(const WidgetOptions&)>;

  Widget(std::string_view text, Draw draw);
  Widget(Widget&& other) noexcept;
  Widget& operator=(Widget&&) = delete;
  ~Widget();

  Widget&& tip(std::string_view text) { return with(options_.tip, text); }
  Widget&& enabled(bool enabled, std::string_view hint_when_disabled = {});
  // Disabled, with the reason as its hover text, unless there is no reason.
  Widget&& disabled_because(std::string_view reason) { return enabled(reason.empty(), reason); }
  template <class Text>
  Widget&& disabled_because(const std::optional<Text>& reason) {
    return enabled(!reason, reason ? std::string_view(*reason) : std::string_view());
  }
  Widget&& selected(bool selected) { return with(options_.selected, selected); }

  Widget&& size(float points) { return with(options_.font.size, points); }
  Widget&& strong() { return with(options_.font.face, Face::strong); }
  Widget&& monospace() { return with(options_.font.face, Face::monospace); }
  Widget&& colour(Colour colour) { return with(options_.colour, colour); }
  Widget&& muted() { return colour(theme::kMuted); }

  Widget&& fill(Colour colour) { return with(options_.fill, colour); }
  // Of a button or label; of the track or box of a slider, combo box or field.
  Widget&& width(float points) { return with(options_.width, points); }
  // Of a button.
  Widget&& height(float points) { return with(options_.height, points); }
  Widget&& small() { return with(options_.small, true); }
  Widget&& icon(Icon icon) { return with(options_.icon, std::move(icon)); }
  // Lets a label in a row break into lines, as it does in a column.
  Widget&& wrap() { return with(options_.wrap, true); }
  // Draws a slider, combo box or field without its caption, which still names it.
  Widget&& no_caption() { return with(options_.text_hidden, true); }
  Widget&& shortcut(std::string_view keys) { return with(options_.shortcut, keys); }
  Widget&& placeholder(std::string_view text) { return with(options_.placeholder, text); }

  Response show();
  explicit operator bool();

 private:
  template <class Option, class Value>
  Widget&& with(Option& option, Value&& value) {
    option = std::forward<Value>(value);
    return std::move(*this);
  }

  WidgetOptions options_;
  Draw draw_;
  Response response_;
};

Widget label(std::string_view text);
Widget heading(std::string_view text);
// Small muted text that explains a control.
Widget note(std::string_view text);
Widget link(std::string_view text);

Widget button(std::string_view text);
Widget primary_button(std::string_view text);
// A button without an outline that can show as chosen.
Widget chip(std::string_view text, bool selected);
// A pictogram alone; `name` is its hover text unless it is given another.
Widget icon_button(std::string_view name, Icon icon, Vec2 size = {30, 24}, Vec2 inset = {8, 7});
Widget checkbox(std::string_view text, bool& value);
Widget radio_button(std::string_view text, bool selected);

// Any integer or floating-point variable, edited as a double.
class NumberRef {
 public:
  template <class T>
    requires std::is_arithmetic_v<T>
  NumberRef(T& variable)
      : value(static_cast<double>(variable)),
        integral(std::is_integral_v<T>),
        lowest(static_cast<double>(std::numeric_limits<T>::lowest())),
        highest(static_cast<double>(std::numeric_limits<T>::max()) / (sizeof(T) == 8 ? 2 : 1)),
        store([&variable](double edited) { return static_cast<double>(variable = static_cast<T>(edited)); }) {}

  double value;
  bool integral;
  double lowest, highest;               // what `store` can take
  std::function<double(double)> store;  // returns what the variable then holds
};

struct NumberFormat {
  int decimals = -1;  // by default as many as the value's size suggests
  std::string suffix;
  std::function<std::string(double)> custom;
};

struct SliderOptions {
  double step = 0;
  bool logarithmic = false;
  NumberFormat format;
};

struct DragOptions {
  double speed = 1;  // per point dragged
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  NumberFormat format;
};

// Caption, track and value. A value out of range is left alone until it is edited.
Widget slider(std::string_view caption, NumberRef number, double min, double max, SliderOptions options = {});
// A number to drag sideways, or to click and type. `name` is not shown.
Widget drag_value(std::string_view name, NumberRef number, DragOptions options = {});
// `name` is not shown.
Widget text_field(std::string_view name, std::string& text);
Widget text_area(std::string_view name, std::string& text, int lines = 4);
// A swatch that opens a colour picker. `name` is not shown.
Widget colour_field(std::string_view name, Rgb8& rgb);

Widget swatch(Colour colour, Vec2 size = {12, 12});
Widget spinner(float size = 18);
Widget progress_bar(float fraction);
// Scaled down, never up, to fit `max_size`.
Widget image(Image image, Vec2 max_size);

// An area that the caller paints, and that reports clicks, drags and the wheel.
struct Canvas : Response {
  Painter painter;
};

Canvas canvas(std::string_view name, Vec2 size, std::string_view tip = {});
// An area to paint that leaves the pointer to others. Its painter may draw beyond it.
Canvas drawing(Vec2 size, std::string_view tip = {});
// Shows a hover text at the pointer, at once.
void tooltip(std::string_view text);

}  // namespace qeb::gui
