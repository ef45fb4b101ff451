#include "core/colour/palette.h"

#include <array>

#include "base/colour.h"

namespace qeb {
namespace {

std::array<Rgb8, 256> make_category_palette() {
  constexpr size_t kChosenColours = 8;
  constexpr float kGoldenTurn = 0.618034f;
  std::array<Rgb8, 256> palette = {Rgb8{119, 184, 251}, {192, 111, 29}, {68, 231, 209},  {185, 99, 162},
                                   {214, 208, 95},      {84, 133, 215}, {252, 145, 128}, {31, 166, 205}};
  // Light and dark alternate, and the hue jumps by the golden angle, so that neighbouring values stay apart.
  for (size_t i = kChosenColours; i < palette.size(); ++i) {
    const float hue = std::fmod(static_cast<float>(i) * kGoldenTurn + 0.35f, 1.0f);
    palette[i] = hsv_to_rgb8(hue, 0.5f + 0.1f * static_cast<float>(i % 3), i % 2 == 0 ? 0.93f : 0.74f);
  }
  return palette;
}

}  // namespace

Rgb8 colour_ramp(float t) {
  static const std::array<Vec3, 5> kStops = {
      Vec3{40, 60, 180}, {40, 180, 200}, {60, 200, 90}, {230, 200, 50}, {220, 60, 50}};
  const float position = (t < 1 ? std::max(t, 0.0f) : 1) * (kStops.size() - 1);
  const size_t stop = std::min(static_cast<size_t>(position), kStops.size() - 2);
  return truncate_to_rgb8(kStops[stop] + (kStops[stop + 1] - kStops[stop]) * (position - static_cast<float>(stop)));
}

Rgb8 category_palette(uint32_t category) {
  static const auto kPalette = make_category_palette();
  return kPalette[category % kPalette.size()];
}

Rgb8 layer_colour(size_t position) {
  static const std::array<Rgb8, 6> kLayerColours = {Rgb8{126, 217, 160}, {110, 175, 250}, {185, 150, 240},
                                                    {95, 210, 205},      {232, 155, 210}, {135, 150, 230}};
  return kLayerColours[position % kLayerColours.size()];
}

}  // namespace qeb
