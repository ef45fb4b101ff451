#include "gui/detail/fonts.h"

#include "base/embed.h"

QEB_EMBED(regular_font, QEB_FONT_REGULAR);
QEB_EMBED(strong_font, QEB_FONT_STRONG);
QEB_EMBED(monospace_font, QEB_FONT_MONOSPACE);
QEB_EMBED(symbols_font, QEB_FONT_SYMBOLS);

namespace qeb::gui {

std::span<const uint8_t> font_data(FontFile file) {
  const std::span<const uint8_t> fonts[] = {{regular_font_begin, regular_font_end},
                                            {strong_font_begin, strong_font_end},
                                            {monospace_font_begin, monospace_font_end},
                                            {symbols_font_begin, symbols_font_end}};
  return fonts[static_cast<size_t>(file)];
}

}  // namespace qeb::gui
