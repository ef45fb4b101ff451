#pragma once

#include <cstdint>
#include <vector>

namespace qeb {

// A picture for the interface: RGBA8, top row first.
struct Bitmap {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

}  // namespace qeb
