#pragma once

// What the meshers learn from each point's nearest neighbours. Unlike a voxel grid, these follow the local density, so
// they serve sparse and uneven scans alike.

#include <array>

#include "core/analyze/bucket_grid.h"

namespace qeb {

struct Neighbourhood {
  static constexpr size_t kSize = 14;

  std::array<uint32_t, kSize> nearest{};  // Nearest first.
  float radius = 0;                       // The distance of the last.

  // The side of the square of surface that the point stands for.
  float spacing() const { return radius * std::sqrt(kPi / kSize); }
};

// Takes finite points, more than Neighbourhood::kSize of them.
std::vector<Neighbourhood> find_neighbourhoods(std::span<const Vec3> points);

// The median spacing, leaving out heaps of identical points; 0 if there is nothing else.
float typical_spacing(std::span<const Neighbourhood> neighbourhoods);

// Plane fits whose signs agree along each connected surface, and face outward or else upward.
std::vector<Vec3> fit_oriented_normals(std::span<const Vec3> points, std::span<const Neighbourhood> neighbourhoods);

// Whether nearly all normals agree with their neighbours', as those of a surface do.
bool normals_are_coherent(std::span<const Vec3> normals, std::span<const Neighbourhood> neighbourhoods);

}  // namespace qeb
