#pragma once

// Readers of the small instances that IFC geometry is built from. A missing or malformed part takes its default.
// Points and lengths come out in metres.

#include <glm/mat4x4.hpp>

#include "io/ifc/model.h"

namespace qeb {

// By columns: the local X, Y and Z axes and the origin.
using IfcPlacement = glm::dmat4;

inline DVec3 place_point(const IfcPlacement& placement, DVec3 point) { return placement * glm::dvec4(point, 1); }

// The first three numbers of a list, unscaled.
DVec3 ifc_triple(const StepValue& list);

// Of unit length, or zero.
std::optional<DVec3> ifc_direction(const IfcModel& model, StepRef id);

std::optional<DVec3> ifc_point3(const IfcModel& model, StepRef id);

// The points that the elements of a list refer to.
std::vector<DVec3> ifc_ref_points(const IfcModel& model, const StepValue& list);

// IFCAXIS2PLACEMENT3D.
IfcPlacement ifc_axis_placement(const IfcModel& model, StepRef id);

// Applies an IFCAXIS2PLACEMENT2D.
void ifc_place_2d(const IfcModel& model, StepRef id, std::span<DVec2> points);

// A chain of IFCLOCALPLACEMENTs.
IfcPlacement ifc_object_placement(const IfcModel& model, StepRef id);

// IFCCARTESIANTRANSFORMATIONOPERATOR3D, and its non-uniform kind, whose missing scales are the first.
IfcPlacement ifc_transform_operator(const IfcModel& model, StepRef id);

// Metres per unit, if the instance is an SI unit of length.
std::optional<double> ifc_length_unit(const IfcModel& model, StepRef id);

// The first surface colour that a list of styles leads to.
std::optional<Rgba8> ifc_styles(const IfcModel& model, const StepValue& styles);

}  // namespace qeb
