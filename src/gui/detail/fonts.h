// The font files, embedded at build time.
#pragma once

#include <cstdint>
#include <span>

namespace qeb::gui {

enum class FontFile { regular, strong, monospace, symbols };

std::span<const uint8_t> font_data(FontFile file);

}  // namespace qeb::gui
