// What the widgets have in common: how they sense, report and look.
#pragma once

#include "gui/detail/state.h"
#include "gui/layout.h"

namespace qeb::gui {

inline constexpr float kChipPadding = 8;
inline constexpr Vec2 kDownwards{0, 1};
inline constexpr Vec2 kRightwards{1, 0};

// Senses a widget, offers its hover text and records it.
Response control(Id id, Rect rect, const WidgetOptions& options, std::string_view value = {});
// The same for a widget that only shows something.
Response passive(Rect rect, const WidgetOptions& options);
// Offers the hover text of a widget and records it.
void describe(Id id, const Response& response, const WidgetOptions& options, std::string_view value, bool interactive);

// Whether to draw the widget as under the pointer.
bool lit(const Response& response);

// The rounded box of a button, in the state of `response`.
void paint_control_box(const Response& response, Colour fill = theme::kFaintBackground);
void paint_chevron(const Painter& painter, Vec2 centre, Vec2 direction, Colour colour);

// Places a control after its caption, which this draws. Without a width of its own, the control
// takes the rest of a column's width, or else `usual_width`.
Rect allocate_captioned(const WidgetOptions& options, float own_width, float usual_width);

// Opens a popup beside or below `owner`, if it is the open one at this depth.
Scope popup(Id id, std::string_view name, Rect owner, Vec2 direction, float min_width = 0);
void open_popup(Id id, bool in_menu_bar = false);
bool popup_open(Id id);

// An editable line of text in `rect`. `focus` gives it the keyboard, with everything selected.
// The response is `held` while it has the keyboard, and `finished` when it loses it other than by Escape.
Response edit_text(Id id, Rect rect, std::string& text, bool multiline, bool focus);

}  // namespace qeb::gui
