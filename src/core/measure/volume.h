#pragma once

// Cut and fill between a base plane and the surface that points form, integrated over a grid of mean heights.

#include <array>
#include <optional>

#include "core/analyze/position_view.h"
#include "core/measure/boundary.h"

namespace qeb {

// A volume looks at no more points than this; mean heights converge long before.
inline constexpr uint64_t kMaxVolumePoints = 8'000'000;

// The heights above the base plane of the points inside a boundary, gathered in square cells.
struct HeightGrid {
  struct Cell {
    double sum = 0;
    uint32_t count = 0;

    double mean() const { return count > 0 ? sum / count : 0; }
  };

  DVec2 min;
  double cell_size;
  size_t columns;
  size_t rows;
  std::vector<Cell> cells;  // Row by row from `min`.

  // In plan coordinates.
  DVec2 centre_of(size_t cell) const { return min + (DVec2(cell % columns, cell / columns) + 0.5) * cell_size; }
};

// Takes every `stride`-th point. None if the grid over the boundary would be too large.
std::optional<HeightGrid> bin_heights(const VolumeBoundary& boundary, PositionView points, size_t stride,
                                      double cell_size);

// The centre of a cell at its mean height above the base plane.
struct VolumeExtreme {
  Vec3 position{};
  float height = 0;
};

// Mean heights across the longer side of a boundary; NaN where there were no points.
struct VolumeProfile {
  VolumeProfile() { heights.fill(kNan); }

  std::array<float, 56> heights;
  float span = 0;  // In metres; 0 if there is no profile.
};

// In metres, square metres and cubic metres.
struct VolumeFigures {
  double area = 0;  // Of the boundary seen from above.
  double fill = 0;
  double cut = 0;  // Positive.
  double net = 0;
  uint64_t cells = 0;  // Those that hold points.
  uint64_t points_inside = 0;
  double mean_height = 0;  // Over those cells.
  float cell = 0;          // Their side.
  Datum datum;
  VolumeProfile profile;
  VolumeExtreme peak;
  VolumeExtreme trough;
};

// Takes every `stride`-th point. All figures are zero for a polygon without area.
VolumeFigures polygon_volume(std::span<const Vec3> polygon, PositionView points, size_t stride, Vec3 up,
                             VolumeBase base);

// The share of the boundary, from 0 to 1, that the points cover.
float volume_coverage(const VolumeFigures& volume);

// The volume of a scene's polygon, and what it was taken from.
struct VolumeResult : VolumeFigures {
  uint64_t points_used = 0;
  uint64_t points_total = 0;
  VolumeBase base = VolumeBase::Fitted;

  bool is_subsampled() const { return points_used > 0 && points_used < points_total; }
};

}  // namespace qeb
