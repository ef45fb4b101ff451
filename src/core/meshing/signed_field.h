#pragma once

#include "base/progress.h"
#include "core/meshing/surface_nets.h"

namespace qeb {

// A patch of surface: an oriented point that has a say in the field as far as `support`.
struct SurfacePatch {
  Vec3 position;
  Vec3 normal;
  float support;
  Rgb8 colour;
};

// The cells in which the patches' signed distance field changes sign, as far as the patches cover the surface. Only
// the cells along the surface are ever visited, so the cost follows its area and not the size of the grid.
// There are none once `progress` is cancelled.
std::vector<CrossedCell> find_crossed_cells(std::span<const SurfacePatch> patches, float cell,
                                            const Progress& progress);

}  // namespace qeb
