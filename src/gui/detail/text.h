// Measuring and breaking UTF-8 text. Invalid bytes count as one replacement character each.
#pragma once

#include <string>
#include <vector>

#include "gui/painter.h"

namespace qeb::gui {

// Takes the first character off `text`, which must not be empty.
char32_t take_character(std::string_view& text);

float line_width(std::string_view line, Font font);

// The first line of `text`, ending in an ellipsis where it does not fit.
std::string elided(std::string_view text, Font font, float max_width);

// Text broken into lines, which point into it.
struct TextBlock {
  TextBlock(std::string_view text, Font font, float max_width = std::numeric_limits<float>::infinity());
  void paint(const Painter& painter, Vec2 top_left, Colour colour) const;

  Font font;
  std::vector<std::string_view> lines;
  Vec2 size{0};
};

}  // namespace qeb::gui
