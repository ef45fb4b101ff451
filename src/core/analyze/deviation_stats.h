#pragma once

#include <cstdint>

namespace qeb {

struct DeviationStats {
  uint64_t count = 0;
  float min = 0;
  float max = 0;
  float mean = 0;
  float rms = 0;
  float p95 = 0;
  float within = 0;  // The share of the distances that do not exceed the tolerance.
};

}  // namespace qeb
