#pragma once

#include "core/classify/class_model.h"
#include "core/classify/point_features.h"

namespace qeb {

// Repairs in space the classes that whole segments gave their representatives: finds canopies, smooths, dissolves
// specks and, if QEB_PL_POLE_RECOVERY asks for it, recovers poles.
void corridor_cleanup(const RepGrid& grid, std::span<const PointFeatures> features, Vec3 up, Classes& rep_classes);

// Turns narrow stacks that rise from the ground to near a conductor into Pole/Structure.
void recover_poles(Positions reps, std::span<const PointFeatures> features, Vec3 up, Classes& rep_classes);

}  // namespace qeb
