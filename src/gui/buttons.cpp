#include "gui/detail/control.h"
#include "gui/detail/text.h"

namespace qeb::gui {
namespace {

constexpr float kIconSize = 14;
constexpr float kIconGap = 7;
constexpr float kMarkSize = 15;  // of a check box or radio button

enum class Look { framed, chip };

// A hand that slips a little while it presses a button still means to press it.
Response press(std::string_view kind, Rect rect, const WidgetOptions& options) {
  Response response = control(make_id(kind, options.text), rect, options);
  response.clicked |= response.drag_stopped && response.hovered && state().gesture.button == Button::primary;
  return response;
}

void paint_chip_box(const Response& response, bool selected) {
  if (selected) {
    painter().frame(response.rect, {.fill = theme::kSelection,
                                    .stroke = {1, theme::kAccent.faded(lit(response) ? 1 : 0.6f)},
                                    .radius = theme::kControlRadius});
  } else if (lit(response)) {
    paint_control_box(response);
  } else {
    painter().fill_rect(response.rect, theme::kFaintBackground.mixed(theme::kHoverBackground, 0.3f),
                        theme::kControlRadius);
  }
}

Response draw_button(const WidgetOptions& options, Look look) {
  Font font = options.font;
  if (options.small) font.size = std::min(font.size, 12.0f);
  const float padding = options.small ? 7 : look == Look::chip ? kChipPadding : theme::kButtonPadding.x;
  const float usual_height = options.small ? 20 : std::max(theme::kControlHeight, line_height(font) + 8);
  const float height = options.height > 0 ? options.height : usual_height;
  const float icon_width = options.icon ? kIconSize + kIconGap : 0;
  const float content = icon_width + line_width(options.text, font);
  const float room = flow().kind == Flow::Kind::wrapping_row ? flow().limit - flow().bounds.min.x : flow().text_width();
  const float width = options.width > 0 ? options.width : std::min(content + 2 * padding, std::max(room, 2 * height));
  const Response response = press("button", allocate({width, height}), options);

  if (options.selected || (look == Look::chip && !options.fill)) {
    paint_chip_box(response, options.selected);
  } else {
    paint_control_box(response, options.fill.value_or(theme::kFaintBackground));
  }
  const Colour ink = options.colour.value_or(options.fill || options.selected ? theme::kWhite : theme::kText);
  const Rect inside = response.rect.shrunk({std::max((width - content) / 2, std::min(padding, 4.0f)), 0});
  if (options.icon)
    options.icon(painter(), Rect::placed(inside.at(anchor::kLeft), Vec2(kIconSize), anchor::kLeft), ink);
  painter().fitted_text({inside.min + Vec2(icon_width, 0), inside.max}, anchor::kLeft, options.text, ink, font);
  return response;
}

// Lays out a mark with its text, and returns the response of both and the rectangle of the mark.
std::pair<Response, Rect> marked_text(const WidgetOptions& options) {
  constexpr float kPadding = 2;
  const float indent = kMarkSize + kIconGap;
  const TextBlock block(
      options.text, options.font,
      flow().horizontal() ? std::numeric_limits<float>::infinity() : std::max(flow().text_width() - indent, 40.0f));
  const Rect rect = allocate({options.text.empty() ? kMarkSize : indent + block.size.x, block.size.y + 2 * kPadding});
  block.paint(painter(), rect.min + Vec2(indent, kPadding), options.colour.value_or(theme::kText));
  const float mark_top = kPadding + std::floor((line_height(options.font) - kMarkSize) / 2);
  return {press("mark", rect, options), Rect::placed(rect.min + Vec2(0, mark_top), Vec2(kMarkSize))};
}

void paint_mark_box(Rect mark, bool on, bool lit, float radius) {
  const Colour outline = lit ? theme::kAccent : theme::kMuted.faded(0.55f);
  if (on) return painter().fill_rect(mark, theme::kAccent.mixed(lit ? theme::kWhite : theme::kPrimary, 0.18f), radius);
  painter().frame(mark, {.fill = theme::kFaintBackground, .stroke = {1, outline}, .radius = radius});
}

}  // namespace

Widget button(std::string_view text) {
  return {text, [](const WidgetOptions& options) { return draw_button(options, Look::framed); }};
}

Widget primary_button(std::string_view text) { return button(text).fill(theme::kPrimary).strong(); }

Widget chip(std::string_view text, bool selected) {
  return Widget(text, [](const WidgetOptions& options) { return draw_button(options, Look::chip); }).selected(selected);
}

Widget icon_button(std::string_view name, Icon icon, Vec2 size, Vec2 inset) {
  const auto draw = [=](const WidgetOptions& options) {
    constexpr float kRadius = 5;
    const Response response = press("icon", allocate(size), options);
    Colour ink = options.colour.value_or(lit(response) ? Colour(220, 226, 236) : theme::kMuted);
    if (options.selected) {
      painter().fill_rect(response.rect, options.fill.value_or(theme::kAccent.with_alpha(82)), kRadius);
      ink = options.colour.value_or(theme::kWhite);
    } else if (lit(response)) {
      painter().fill_rect(response.rect, theme::kWhite.with_alpha(18), kRadius);
    }
    options.icon(painter(), response.rect.shrunk(inset), ink);
    return response;
  };
  return Widget(name, draw).tip(name).icon(std::move(icon));
}

Widget link(std::string_view text) {
  return {text, [](const WidgetOptions& options) {
            const Response response = press("link", allocate(text_size(options.text, options.font)), options);
            const Colour ink = options.colour.value_or(theme::kAccent);
            painter().fitted_text(response.rect, anchor::kLeft, options.text, ink, options.font);
            if (lit(response)) {
              painter().fill_rect({response.rect.at(anchor::kBottomLeft) - Vec2(0, 1), response.rect.max}, ink);
              state().output.cursor = Cursor::hand;
            }
            return response;
          }};
}

Widget checkbox(std::string_view text, bool& value) {
  const auto draw = [&value](const WidgetOptions& options) {
    auto [response, mark] = marked_text(options);
    if (response.clicked) value = !value;
    response.changed = response.finished = response.clicked;
    paint_mark_box(mark, value, lit(response), 4);
    if (value)
      painter().polyline({mark.at({0.24f, 0.52f}), mark.at({0.43f, 0.7f}), mark.at({0.77f, 0.31f})},
                         {1.7f, theme::kWhite});
    return response;
  };
  return Widget(text, draw).selected(value);
}

Widget radio_button(std::string_view text, bool selected) {
  const auto draw = [](const WidgetOptions& options) {
    const auto [response, mark] = marked_text(options);
    paint_mark_box(mark, options.selected, lit(response), kMarkSize / 2);
    if (options.selected) painter().fill_circle(mark.centre(), 3, theme::kWhite);
    return response;
  };
  return Widget(text, draw).selected(selected);
}

}  // namespace qeb::gui
