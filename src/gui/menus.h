// Menus and combo boxes. A scope is true while its list is open, and a clicked item closes the list.
#pragma once

#include <ranges>

#include "gui/layout.h"
#include "gui/widgets.h"

namespace qeb::gui {

// A title in the menu bar.
Scope menu(std::string_view title);
// A framed button with a menu.
Scope menu_button(std::string_view text, std::string_view tip = {});
Scope submenu(std::string_view title);
Widget menu_item(std::string_view text);

struct ComboOptions {
  float width = 0;  // of the box; 0 fits it to the layout
  bool caption = true;
  std::string_view tip;
};

// A box showing `current`; fill its list with `menu_item(...).selected(...)`.
Scope combo(std::string_view caption, std::string_view current, ComboOptions options = {});

// One row of a table of choices. Any type with `value`, `label` and optionally `tip` will do.
template <class T>
struct Choice {
  T value;
  std::string_view label;
  std::string_view tip = {};
};

namespace detail {
Scope chip_row(std::string_view caption, std::span<const std::string_view> labels);

template <class Choices, class T>
bool choose(const Choices& choices, T& value, Widget (*widget)(std::string_view)) {
  const T before = value;
  for (const auto& choice : choices) {
    Widget item = widget(choice.label).selected(before == static_cast<T>(choice.value));
    if constexpr (requires { choice.tip; }) item.tip(choice.tip);
    if (item) value = static_cast<T>(choice.value);
  }
  return value != before;
}
}  // namespace detail

// A combo box over a table of choices. True when `value` changed.
template <std::ranges::range Choices, class T>
bool choice_combo(std::string_view caption, const Choices& choices, T& value, ComboOptions options = {}) {
  std::string_view current;
  for (const auto& choice : choices) {
    if (value == static_cast<T>(choice.value)) current = choice.label;
  }
  const Scope list = combo(caption, current, options);
  return list && detail::choose(choices, value, menu_item);
}

// A row of chips over a table of choices, after its caption or, short of room, below it. The caption may be empty.
// True when `value` changed.
template <std::ranges::range Choices, class T>
bool choice_chips(std::string_view caption, const Choices& choices, T& value) {
  std::vector<std::string_view> labels;
  for (const auto& choice : choices) labels.push_back(choice.label);
  const Scope chips = detail::chip_row(caption, labels);
  return detail::choose(choices, value, [](std::string_view text) { return chip(text, false); });
}

}  // namespace qeb::gui
