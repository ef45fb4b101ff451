#pragma once

#include <array>
#include <string_view>

#include "core/scene/up_axis.h"

namespace qeb {

// In the order of UpAxis.
inline constexpr std::array<std::string_view, kUpAxisCount> kUpAxisNames = {"Z up (default)", "Y up", "Y up (flip)",
                                                                            "X up", "Upside down"};

// A number that is no choice means Z.
inline UpAxis up_axis_from_index(uint64_t index) {
  return index < kUpAxisNames.size() ? static_cast<UpAxis>(index) : UpAxis::Z;
}

}  // namespace qeb
