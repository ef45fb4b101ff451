#include "gui/detail/control.h"

#include "gui/detail/interaction.h"

namespace qeb::gui {

Response control(Id id, Rect rect, const WidgetOptions& options, std::string_view value) {
  const Response response = interact(id, rect);
  describe(id, response, options, value, true);
  return response;
}

Response passive(Rect rect, const WidgetOptions& options) {
  const Response response = sense_hover(rect);
  describe(make_id("passive", options.tip), response, options, {}, false);
  return response;
}

void describe(Id id, const Response& response, const WidgetOptions& options, std::string_view value, bool interactive) {
  const std::string& tip = options.disabled_hint.empty() ? options.tip : options.disabled_hint;
  offer_hover_text(id, response, tip);
  if (!state().records_items) return;
  record({.label = options.text,
          .value = std::string(value),
          .tip = tip,
          .rect = response.rect,
          .interactive = interactive,
          .selected = options.selected});
}

bool lit(const Response& response) { return state().surroundings.enabled && (response.hovered || response.held); }

void paint_control_box(const Response& response, Colour fill) {
  const bool plain = fill == theme::kFaintBackground;
  Frame box{.fill = fill,
            .stroke = {1, plain ? theme::kBorder : theme::kWhite.with_alpha(14)},
            .radius = theme::kControlRadius};
  if (response.held) {
    box.fill = plain ? theme::kPressed : fill.mixed(theme::kBlack, 0.2f);
  } else if (lit(response)) {
    box.fill = plain ? theme::kHoverBackground : fill.mixed(theme::kWhite, 0.12f);
    if (plain) box.stroke.colour = theme::kHoverBorder;
  }
  painter().frame(response.rect, box);
}

void paint_chevron(const Painter& painter, Vec2 centre, Vec2 direction, Colour colour) {
  const Vec2 tip = centre + 1.75f * direction, back = centre - 1.75f * direction;
  const Vec2 across = 3.5f * Vec2(direction.y, direction.x);
  painter.polyline({back - across, tip, back + across}, {1.5f, colour});
}

Rect allocate_captioned(const WidgetOptions& options, float own_width, float usual_width) {
  // Short captions in a column share one width, so that their controls line up.
  constexpr float kCaptionColumn = 64;
  constexpr float kMinControlWidth = 60;
  const bool in_column = flow().kind == Flow::Kind::column;
  float caption = options.text_hidden || options.text.empty() ? 0 : text_size(options.text, options.font).x;
  if (caption > 0) caption = std::max(caption, in_column ? kCaptionColumn : 0) + theme::kItemSpacing.x;

  float needed = own_width > 0 ? own_width : usual_width;
  if (flow().kind != Flow::Kind::wrapping_row)
    needed = std::min(needed, std::max(flow().text_width() - caption, kMinControlWidth));
  const float width = in_column && own_width == 0 ? std::max(flow().stretch_width() - caption, needed) : needed;
  const Rect rect = allocate_stretched({caption + width, theme::kControlHeight}, caption + needed);
  const Rect box{rect.min + Vec2(caption, 0), rect.max};
  if (caption > 0) {
    painter().fitted_text(rect, anchor::kLeft, options.text, options.colour.value_or(theme::kMuted), options.font);
  }
  return box;
}

}  // namespace qeb::gui
