#pragma once

#include <vector>

#include "core/store/column.h"

namespace qeb {

// The pose of a photograph's camera, in the coordinates of the cloud's points.
struct SourceCamera {
  Vec3 position;
  Vec3 axis_long;   // Along the longer side of the image.
  Vec3 axis_short;  // axis_view × axis_long.
  Vec3 axis_view;
  float fov;     // Radians across the shorter side.
  float aspect;  // Longer side over shorter side.
};

// A cloud in the order of its file. Every attribute has one value per point.
struct PointCloud : Extent {
  LargeVector<PackedPoint> points;
  std::vector<AttributeColumn> attributes;
  std::vector<SourceCamera> cameras;
  bool has_colours = true;  // False where the file gives none, and the points carry a grey of its reader's choosing.
};

}  // namespace qeb
