#pragma once

#include "core/grid/raster.h"

namespace qeb {

// A closed outline in plan. The first vertex is not repeated at the end.
using Ring = std::vector<Vec2>;

// Positive when the ring runs counter-clockwise.
double ring_area(std::span<const Vec2> ring);
double ring_length(std::span<const Vec2> ring);

// By the even-odd rule.
bool ring_contains(std::span<const Vec2> ring, Vec2 point);

// Chains the boundary edges of a raster region, which lies to their left, into rings of grid corners: the outer
// boundary first. Where two rings meet at a corner they stay apart.
std::vector<Ring> trace_rings(PlanEdges edges);

// Douglas-Peucker on both halves. A ring that would collapse stays as it is.
Ring simplify_ring(const Ring& ring, float tolerance);

}  // namespace qeb
