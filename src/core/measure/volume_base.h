#pragma once

#include <cstdint>

namespace qeb {

// The datum of a volume: the plane fitted to the picks, or a level one through the lowest or the mean pick.
enum class VolumeBase : uint8_t { Fitted, Lowest, Mean };

}  // namespace qeb
