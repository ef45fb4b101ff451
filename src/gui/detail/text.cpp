#include "gui/detail/text.h"

#include <bit>

#include "gui/detail/state.h"

namespace qeb::gui {
namespace {

// Widths are rounded up to whole points, so text measured once must fit that width again.
constexpr float kSlack = 0.01f;

// The length in bytes of the longest start of `line` that is at most `max_width` wide.
size_t fitting_length(std::string_view line, Font font, float max_width) {
  float width = 0;
  for (std::string_view rest = line; !rest.empty();) {
    const size_t length = line.size() - rest.size();
    width += state().glyphs.advance(take_character(rest), font);
    if (width > max_width + kSlack) return length;
  }
  return line.size();
}

// Takes one line off `paragraph`: up to the last blank that fits, or else the last slash or character.
std::string_view take_wrapped_line(std::string_view& paragraph, Font font, float max_width) {
  size_t length = fitting_length(paragraph, font, max_width);
  if (length == paragraph.size()) return std::exchange(paragraph, {});
  if (const size_t blank = paragraph.rfind(' ', length); blank != std::string_view::npos && blank > 0) {
    length = blank;
  } else if (const size_t slash = paragraph.substr(0, length).rfind('/');
             slash != std::string_view::npos && slash > 0) {
    length = slash + 1;
  } else if (length == 0) {
    std::string_view rest = paragraph;
    take_character(rest);
    length = paragraph.size() - rest.size();
  }
  const std::string_view line = paragraph.substr(0, length);
  paragraph.remove_prefix(std::min(paragraph.find_first_not_of(' ', length), paragraph.size()));
  return line;
}

}  // namespace

char32_t take_character(std::string_view& text) {
  const auto lead = static_cast<uint8_t>(text.front());
  const auto length = static_cast<size_t>(std::countl_one(lead));
  char32_t character = lead & (0x7f >> length);
  bool valid = length != 1 && length <= 4 && length <= text.size();
  for (size_t i = 1; valid && i < length; ++i) {
    valid = (text[i] & 0xc0) == 0x80;
    character = character << 6 | (text[i] & 0x3f);
  }
  text.remove_prefix(valid && length > 0 ? length : 1);
  return valid ? character : U'\uFFFD';
}

float line_width(std::string_view line, Font font) {
  float width = 0;
  while (!line.empty()) width += state().glyphs.advance(take_character(line), font);
  return std::ceil(width);
}

std::string elided(std::string_view text, Font font, float max_width) {
  constexpr std::string_view kEllipsis = "…";
  const std::string_view line = text.substr(0, text.find('\n'));
  if (fitting_length(line, font, max_width) == text.size()) return std::string(text);
  std::string_view kept = line.substr(0, fitting_length(line, font, max_width - line_width(kEllipsis, font)));
  while (kept.ends_with(' ')) kept.remove_suffix(1);
  return std::string(kept).append(kEllipsis);
}

TextBlock::TextBlock(std::string_view text, Font text_font, float max_width) : font(text_font) {
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string_view paragraph = text.substr(start, end - start);
    do {
      lines.push_back(take_wrapped_line(paragraph, font, max_width));
      size.x = std::max(size.x, line_width(lines.back(), font));
    } while (!paragraph.empty());
    start = end + 1;
  }
  size.y = line_height(font) + static_cast<float>(lines.size() - 1) * line_pitch(font);
}

void TextBlock::paint(const Painter& painter, Vec2 top_left, Colour colour) const {
  for (const std::string_view line : lines) {
    painter.glyphs(top_left, line, colour, font);
    top_left.y += line_pitch(font);
  }
}

Vec2 text_size(std::string_view text, Font font) { return TextBlock(text, font).size; }

}  // namespace qeb::gui
