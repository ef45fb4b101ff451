#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qeb {

// The datum of a volume: the plane fitted to the picks, or a level one through the lowest or the mean pick.
enum class VolumeBase : uint8_t { Fitted, Lowest, Mean };

inline std::string_view volume_base_label(VolumeBase base) {
  constexpr std::array<std::string_view, 3> kLabels = {"Fitted to picks", "Level at lowest pick", "Level at mean pick"};
  return kLabels[static_cast<size_t>(base)];
}

}  // namespace qeb
