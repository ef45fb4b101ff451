#pragma once

#include "core/store/point_store.h"

namespace qeb {

// The nearest point ahead of `origin` inside the cone around the unit vector `direction`, whose half angle has the
// tangent `slope`. Everything is in the coordinates of the store's points.
std::optional<Vec3> pick_point_on_ray(const PointStore& store, Vec3 origin, Vec3 direction, float slope);

// The same among positions without an index.
std::optional<Vec3> pick_point_on_ray(std::span<const Vec3> positions, Vec3 origin, Vec3 direction, float slope);

}  // namespace qeb
