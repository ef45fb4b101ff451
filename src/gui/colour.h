#pragma once

#include <algorithm>
#include <cstdint>

#include "base/math.h"

namespace qeb::gui {

// An sRGB colour with straight (not premultiplied) alpha.
struct Colour {
  uint8_t r = 0, g = 0, b = 0, a = 0;

  constexpr Colour() = default;
  constexpr Colour(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
      : r(red), g(green), b(blue), a(alpha) {}
  Colour(Rgb8 rgb) : Colour(rgb.r, rgb.g, rgb.b) {}

  // From channels that are already multiplied by their alpha.
  static constexpr Colour premultiplied(int red, int green, int blue, uint8_t alpha) {
    const auto straight = [alpha](int channel) {
      return static_cast<uint8_t>(alpha == 0 ? 0 : std::min((channel * 255 + alpha / 2) / alpha, 255));
    };
    return {straight(red), straight(green), straight(blue), alpha};
  }

  // The same colour at `alpha` out of 255.
  constexpr Colour with_alpha(float alpha) const {
    return {r, g, b, static_cast<uint8_t>(alpha > 0 ? std::min(alpha + 0.5f, 255.0f) : 0.0f)};
  }
  // The same colour with its opacity multiplied by `factor`.
  constexpr Colour faded(float factor) const { return with_alpha(a * factor); }
  // The colour `share` (0 to 1) of the way to `other`.
  constexpr Colour mixed(Colour other, float share) const {
    const auto mix = [share](float from, float to) {
      return saturate_cast<uint8_t>(from + (to - from) * share + 0.5f);
    };
    return {mix(r, other.r), mix(g, other.g), mix(b, other.b), mix(a, other.a)};
  }

  constexpr bool operator==(const Colour&) const = default;
};

struct Stroke {
  float width = 0;
  Colour colour;
};

}  // namespace qeb::gui
