#pragma once

#include "core/primitives/regions.h"

namespace qeb {

// The tests of a cylinder, in the order in which it can fail them. Too few points to test is also Extent.
enum class CylinderReason : uint8_t { Radius, Coverage, Gap, Entropy, Residual, Inliers, Extent, Accepted };

std::string_view cylinder_reason_name(CylinderReason reason);
void count_cylinder_reason(CylinderTally& tally, CylinderReason reason);

// How far a position lies outside the surface; negative inside.
float radial_error(const CylinderFit& cylinder, Vec3 position);

// Takes the axis from the fan of the normals or, for what is too thin to have one, from the local directions, and fits
// a circle across it. `moments` are those of `members`.
std::optional<CylinderFit> fit_cylinder(std::span<const uint32_t> members, const RegionMoments& moments, Positions reps,
                                        const RepGeometry& geometry);

struct CylinderLimits {
  float min_radius;
  float max_radius;
  float spacing;  // Of the cloud's points.
  float cell;
};

struct CylinderVerdict {
  CylinderReason reason;
  float residual = kInfinity;  // The RMS radial error, if accepted.
};

// Whether points of the cloud lie on the cylinder, evenly around at least a third of it and along twice its diameter.
CylinderVerdict test_cylinder(const CylinderFit& cylinder, Positions samples, const CylinderLimits& limits);

}  // namespace qeb
