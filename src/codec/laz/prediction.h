#pragma once

// How LASzip predicts a point from those before it.

#include <algorithm>
#include <array>

#include "codec/laz/models.h"

namespace qeb::laz {

// Not the median of the last five values: it drops its largest or its smallest, by turns that depend on the data.
class RunningMedian {
 public:
  int32_t prediction() const { return sorted_[2]; }

  void add(int32_t value) {
    const int32_t middle = sorted_[2];
    const int32_t* kept = &sorted_[drops_smallest_];
    const auto between = [&](int32_t low, int32_t high) { return std::min(std::max(value, low), high); };
    sorted_ = {std::min(value, kept[0]), between(kept[0], kept[1]), between(kept[1], kept[2]),
               between(kept[2], kept[3]), std::max(value, kept[3])};
    drops_smallest_ = int64_t{value} >= int64_t{middle} + drops_smallest_;
  }

 private:
  std::array<int32_t, 5> sorted_{};
  uint32_t drops_smallest_ = 0;
};

// The models of x, y and z. The size of one step says what to expect of the next.
struct PositionModels {
  static uint32_t y_context(bool single_return, uint32_t x_class) {
    return single_return + std::min(x_class & ~1u, 20u);
  }
  static uint32_t z_context(bool single_return, uint32_t x_class, uint32_t y_class) {
    return single_return + std::min((x_class + y_class) / 2 & ~1u, 18u);
  }

  std::array<RunningMedian, 16> x_steps;
  std::array<RunningMedian, 16> y_steps;
  std::array<uint32_t, 8> heights{};  // By the distance of the return from the last one.
  IntegerModels x{32, 2};
  IntegerModels y{32, 22};
  IntegerModels z{32, 20};
};

// The first 20 bytes of a record of formats 0 to 5. Coordinates are unsigned because their sums wrap.
struct Point10 {
  uint32_t x, y, z;
  uint16_t intensity;
  uint8_t returns;
  uint8_t classification;
  uint8_t scan_angle;
  uint8_t user_data;
  uint16_t source;

  int return_number() const { return returns & 7; }
  int return_count() const { return returns >> 3 & 7; }
  int scan_direction() const { return returns >> 6 & 1; }
  int return_level() const { return std::abs(return_count() - return_number()); }

  // Returns of one kind share their medians and their last intensity.
  uint32_t return_kind() const {
    static constexpr uint8_t kKinds[8][8] = {{15, 14, 13, 12, 11, 10, 9, 8},  {14, 0, 1, 3, 6, 10, 10, 9},
                                             {13, 1, 2, 4, 7, 11, 11, 10},    {12, 3, 4, 5, 8, 12, 12, 11},
                                             {11, 6, 7, 8, 9, 13, 13, 12},    {10, 10, 11, 12, 13, 14, 14, 13},
                                             {9, 10, 11, 12, 13, 14, 15, 14}, {8, 9, 10, 11, 12, 13, 14, 15}};
    return kKinds[return_count()][return_number()];
  }
};
static_assert(sizeof(Point10) == 20);

struct Point10Models {
  // The bits of the symbol that says which fields changed.
  enum Change { kSource = 1, kUserData = 2, kScanAngle = 4, kClass = 8, kIntensity = 16, kReturns = 32 };

  Symbols<64> changes;
  std::array<Symbols<256>, 256> returns;  // By the previous value, like the next two.
  std::array<Symbols<256>, 256> classification;
  std::array<Symbols<256>, 256> user_data;
  std::array<Symbols<256>, 2> scan_angle;
  IntegerModels intensity{16, 4};
  IntegerModels source{16, 1};
  std::array<uint16_t, 16> intensities{};
  PositionModels position;
};

// The guess for a byte of green or blue: its old value, moved as the channels before it moved.
inline int color_guess(int old_value, int change) { return std::clamp(old_value + change, 0, 255); }

}  // namespace qeb::laz
