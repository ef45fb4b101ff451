#pragma once

// How much of a volume the classification decides: the volume over every point against that over the material alone.

#include <bitset>

#include "core/measure/volume.h"

namespace qeb {

// By class id. Classes beyond these are never material.
using MaterialFlags = std::bitset<16>;

// A cell of the volume's grid whose height depends on the classification.
struct HotCell {
  double volume = 0;      // Its share of the difference, in cubic metres.
  Vec3 centre{};          // On the surface of the material.
  float height_diff = 0;  // The mean height of all its points above that of its material.
  uint32_t points = 0;
  uint32_t material_points = 0;
};

struct VolumeRisk {
  std::vector<HotCell> hot_cells;  // The few that matter most, the largest first.
  VolumeFigures all_points;
  VolumeFigures material;
  double difference = 0;  // Of the two net volumes.
  double share = 0;       // Of the larger one.
};

// None unless every point has a class and some lie inside the polygon.
std::optional<VolumeRisk> volume_at_risk(PositionView points, std::span<const uint8_t> class_labels,
                                         MaterialFlags material_flags, std::span<const Vec3> polygon, Vec3 up,
                                         VolumeBase base);

}  // namespace qeb
