#include "gui/menus.h"

#include "gui/detail/control.h"
#include "gui/detail/interaction.h"
#include "gui/detail/surface.h"
#include "gui/detail/text.h"

namespace qeb::gui {
namespace {

constexpr float kItemPadding = 8;
constexpr float kShortcutGap = 28;
constexpr float kChevronRoom = 22;
constexpr float kMinMenuWidth = 150;
constexpr Font kShortcutFont{12};

void close_deeper_popups() {
  auto& popups = state().popups;
  popups.resize(std::min(popups.size(), state().surroundings.popup_depth));
}

// One line of a menu, with `trailing` points kept free at its right end.
Response menu_line(Id id, const WidgetOptions& options, float trailing, bool highlighted) {
  const float icon_width = options.icon ? 20 : 0;
  const float needed = icon_width + line_width(options.text, options.font) + trailing + 2 * kItemPadding;
  const Rect rect =
      allocate_stretched({flow().stretch_width(), theme::kControlHeight}, std::min(needed, flow().text_width()));
  const Response response = control(id, rect, options);
  if (options.selected || highlighted || lit(response)) {
    painter().fill_rect(rect, options.selected ? theme::kSelection : theme::kHoverBackground, theme::kControlRadius);
  }
  const Rect inside = rect.shrunk({kItemPadding, 0});
  const Colour ink = options.colour.value_or(theme::kText);
  if (options.icon) options.icon(painter(), Rect::placed(inside.at(anchor::kLeft), Vec2(14), anchor::kLeft), ink);
  painter().fitted_text({inside.min + Vec2(icon_width, 0), inside.max - Vec2(trailing, 0)}, anchor::kLeft, options.text,
                        ink, options.font);
  return response;
}

// A box with a text and a chevron, which opens a list below it.
Scope drop_down(Rect box, const WidgetOptions& options, std::string_view shown, float min_width) {
  const Id id = make_id("drop down", options.text);
  Response response = control(id, box, options, shown);
  if (response.clicked) open_popup(id);
  response.hovered |= popup_open(id);
  paint_control_box(response);
  painter().fitted_text({box.min + Vec2(kItemPadding, 0), box.max - Vec2(kChevronRoom, 0)}, anchor::kLeft, shown);
  paint_chevron(painter(), box.at(anchor::kRight) - Vec2(12, 0), kDownwards, theme::kMuted);
  return popup(id, options.text, box, kDownwards, min_width);
}

}  // namespace

void open_popup(Id id, bool in_menu_bar) {
  close_deeper_popups();
  state().popups.push_back({.id = id, .in_menu_bar = in_menu_bar});
}

bool popup_open(Id id) {
  const State& gui = state();
  return gui.surroundings.popup_depth < gui.popups.size() && gui.popups[gui.surroundings.popup_depth].id == id;
}

Scope popup(Id id, std::string_view name, Rect owner, Vec2 direction, float min_width) {
  if (!popup_open(id)) return {};
  const size_t depth = state().surroundings.popup_depth;
  state().popups[depth].drawn = true;

  constexpr float kGap = 4;
  const Vec2 margin = theme::kPopupFrame.margin;
  const auto beside_owner = [=](Vec2 size) {
    if (direction == kRightwards) return kept_on_screen(owner.at(anchor::kTopRight) + Vec2(kGap, -margin.y), size);
    const bool above = owner.max.y + kGap + size.y > screen_rect().max.y && owner.min.y > size.y + kGap;
    return kept_on_screen({owner.min.x, above ? owner.min.y - kGap - size.y : owner.max.y + kGap}, size);
  };
  // After a menu, the latest widget is the one that opened it.
  Scope back_to_owner([owner] { state().last_rect = owner; });
  const Id sheet_id = make_id("popup", std::to_string(id));
  Scope list = sheet(sheet_id, name,
                     {.layer = Layer::popup,
                      .frame = theme::kPopupFrame,
                      .max_width = screen_rect().width() * 0.6f,
                      .position = beside_owner});
  state().surroundings.popup_depth = depth + 1;
  flow().spacing.y = 1;
  flow().extent.x = min_width - 2 * margin.x;
  return nest(nest(std::move(back_to_owner), std::move(list)),
              scroll_area(name, screen_rect().height() - 2 * (margin.y + theme::kControlHeight)));
}

Scope menu(std::string_view title) {
  const Id id = make_id("menu", title);
  const Rect rect = allocate({line_width(title, theme::kBody) + 2 * kItemPadding, theme::kControlHeight});
  const Response response = control(id, rect, {.text = std::string(title)});
  const auto& popups = state().popups;
  const bool slid_here =
      !popups.empty() && popups.front().in_menu_bar && !popup_open(id) && pointer_in_despite_popups(rect);
  if (response.clicked || slid_here) open_popup(id, true);
  if (lit(response) || popup_open(id)) painter().fill_rect(rect, theme::kHoverBackground, theme::kControlRadius);
  painter().fitted_text(rect, anchor::kCentre, title);
  return popup(id, title, rect, kDownwards, kMinMenuWidth);
}

Scope menu_button(std::string_view text, std::string_view tip) {
  const Rect box = allocate({line_width(text, theme::kBody) + kItemPadding + kChevronRoom, theme::kControlHeight});
  return drop_down(box, {.text = std::string(text), .tip = std::string(tip)}, text, kMinMenuWidth);
}

Scope submenu(std::string_view title) {
  const Id id = make_id("submenu", title);
  const Response response = menu_line(id, {.text = std::string(title)}, kChevronRoom, popup_open(id));
  paint_chevron(painter(), response.rect.at(anchor::kRight) - Vec2(12, 0), kRightwards, theme::kMuted);
  if (lit(response) && !popup_open(id)) open_popup(id);
  return popup(id, title, response.rect, kRightwards, kMinMenuWidth);
}

Widget menu_item(std::string_view text) {
  return {text, [](const WidgetOptions& options) {
            const float trailing =
                options.shortcut.empty() ? 0 : kShortcutGap + line_width(options.shortcut, kShortcutFont);
            Response response = menu_line(make_id("item", options.text), options, trailing, false);
            painter().fitted_text(response.rect.shrunk({kItemPadding, 0}), anchor::kRight, options.shortcut,
                                  theme::kMuted, kShortcutFont);
            response.clicked |= response.drag_stopped && response.hovered;
            if (response.hovered) close_deeper_popups();
            if (response.clicked) state().popups.clear();
            return response;
          }};
}

Scope detail::chip_row(std::string_view caption, std::span<const std::string_view> labels) {
  constexpr float kGap = 4;
  float width = line_width(caption, theme::kBody) + kGap;
  for (const std::string_view text : labels) width += kGap + line_width(text, theme::kBody) + 2 * kChipPadding;
  const bool stacked = !caption.empty() && !flow().horizontal() && width > flow().text_width();
  Scope stack = stacked ? column({.spacing = kGap}) : Scope();
  if (stacked) label(caption).muted();
  Scope chips = wrapping_row({.spacing = kGap});
  if (!stacked && !caption.empty()) {
    label(caption).muted();
    space(kGap);
  }
  return nest(std::move(stack), std::move(chips));
}

Scope combo(std::string_view caption, std::string_view current, ComboOptions options) {
  constexpr float kMinBoxWidth = 110;
  const WidgetOptions widget{
      .text = std::string(caption), .tip = std::string(options.tip), .text_hidden = !options.caption};
  const float usual_width = std::max(line_width(current, theme::kBody) + kItemPadding + kChevronRoom, kMinBoxWidth);
  const Rect box = allocate_captioned(widget, options.width, usual_width);
  return drop_down(box, widget, current, box.width());
}

}  // namespace qeb::gui
