#include "io/ifc/geometry.h"

#include <glm/matrix.hpp>

#include <algorithm>

#include "io/ifc/profile.h"

namespace qeb {
namespace {

constexpr uint32_t kMaxItemDepth = 32;

enum class ItemKind { Curve, Representation, Mapped, Brep, SurfaceModel, FaceSet, Extrusion, Boolean, Unsupported };

ItemKind item_kind(std::string_view name) {
  constexpr std::pair<std::string_view, ItemKind> kKinds[] = {
      {"IFCCURVE", ItemKind::Curve},
      {"IFCPOLYLINE", ItemKind::Curve},
      {"IFCTRIMMEDCURVE", ItemKind::Curve},
      {"IFCCOMPOSITECURVE", ItemKind::Curve},
      {"IFCGEOMETRICSET", ItemKind::Curve},
      {"IFCGEOMETRICCURVESET", ItemKind::Curve},
      {"IFCSHAPEREPRESENTATION", ItemKind::Representation},
      {"IFCMAPPEDITEM", ItemKind::Mapped},
      {"IFCFACETEDBREP", ItemKind::Brep},
      {"IFCFACETEDBREPWITHVOIDS", ItemKind::Brep},
      {"IFCFACEBASEDSURFACEMODEL", ItemKind::SurfaceModel},
      {"IFCSHELLBASEDSURFACEMODEL", ItemKind::SurfaceModel},
      {"IFCTRIANGULATEDFACESET", ItemKind::FaceSet},
      {"IFCEXTRUDEDAREASOLID", ItemKind::Extrusion},
      {"IFCBOOLEANRESULT", ItemKind::Boolean},
      {"IFCBOOLEANCLIPPINGRESULT", ItemKind::Boolean},
  };
  for (const auto& [known, kind] : kKinds) {
    if (name == known) return kind;
  }
  return ItemKind::Unsupported;
}

// The corners of a bound's loop.
std::vector<DVec3> bound_corners(const IfcModel& model, uint32_t bound, const IfcPlacement& placement) {
  std::vector<DVec3> corners = ifc_ref_points(model, model.params(model.params(bound)[0].ref())[0]);
  for (DVec3& corner : corners) corner = place_point(placement, corner);
  return corners;
}

// A face's outer bounds, and its plain bounds as holes in them. Of a face with plain bounds alone, the largest is the
// outer one.
struct FaceBounds {
  std::vector<IfcGeometry::Loop> outers;
  std::vector<IfcGeometry::Loop> holes;
};

FaceBounds face_bounds(const IfcModel& model, uint32_t face, const IfcPlacement& placement) {
  FaceBounds bounds;
  for (const uint32_t bound : model.params(face)[0].refs()) {
    const bool plain = model.name(bound) == "IFCFACEBOUND";
    (plain ? bounds.holes : bounds.outers).push_back(bound_corners(model, bound, placement));
  }
  if (bounds.outers.empty() && !bounds.holes.empty()) {
    const auto largest = std::ranges::max_element(
        bounds.holes, {}, [](const auto& loop) { return glm::length(doubled_area_normal(loop)); });
    bounds.outers.push_back(std::move(*largest));
    bounds.holes.erase(largest);
  }
  return bounds;
}

// The last list of lists among a face set's parameters; its normals, if it has any, come earlier.
std::span<const StepValue> index_triples(const StepValue& params) {
  for (size_t i = params.elements().size(); i-- > 0;) {
    if (params[i].is_list() && std::ranges::all_of(params[i].elements(), &StepValue::is_list))
      return params[i].elements();
  }
  return {};
}

// The plane that keeps what lies outside a half-space, in world coordinates. A polygonal boundary is not read.
std::optional<ClipPlane> half_space_plane(const IfcModel& model, StepRef operand, const IfcPlacement& placement) {
  const std::string_view name = model.name(operand);
  if (name != "IFCHALFSPACESOLID" && name != "IFCPOLYGONALBOUNDEDHALFSPACE") return std::nullopt;
  const StepValue params = model.params(operand);
  const StepRef position = model.params(params[0].ref())[0].ref();
  if (model.name(params[0].ref()) != "IFCPLANE" || !position) return std::nullopt;

  const IfcPlacement plane = placement * ifc_axis_placement(model, position);
  const double into_material = params[1].word() == "T" ? -1 : 1;
  const DVec3 normal = into_material * normalize_or(DVec3(plane[2]), DVec3{});
  return ClipPlane{normal, glm::dot(normal, DVec3(plane[3]))};
}

std::vector<const Outline*> rings_of(const Profile& profile) {
  std::vector<const Outline*> rings = {&profile.outline};
  for (const Outline& hole : profile.voids) rings.push_back(&hole);
  return rings;
}

}  // namespace

IfcGeometry::IfcGeometry(const IfcModel& model, const Progress& progress)
    : model_(model),
      progress_(progress),
      visits_left_(1'000'000 + 1000 * model.ids().size()),
      // Some seconds of work on a small file, and far more than the faces of a large one take.
      clipping_{300'000'000 + 1000 * model.ids().size()} {}

Status IfcGeometry::add_item(uint32_t item, Setting setting) {
  QEB_TRY(progress_.check_cancelled());
  if (visits_left_ == 0) return fail("the representation items of this IFC repeat each other without end");
  --visits_left_;
  const std::string_view name = model_.name(item);
  if (setting.depth > kMaxItemDepth || name.empty()) return {};
  if (const auto own = model_.item_colours.find(item); own != model_.item_colours.end()) setting.colour = own->second;

  switch (item_kind(name)) {
    case ItemKind::Curve: break;
    case ItemKind::Representation: return add_representation(item, setting);
    case ItemKind::Mapped: return add_mapped_item(model_.params(item), setting);
    case ItemKind::Brep:
      if (const StepRef shell = model_.params(item)[0].ref()) return add_shells(std::array{*shell}, setting);
      break;
    case ItemKind::SurfaceModel: return add_shells(model_.params(item)[0].refs(), setting);
    case ItemKind::FaceSet: add_face_set(model_.params(item), setting); break;
    case ItemKind::Extrusion: add_extrusion(model_.params(item), setting); break;
    case ItemKind::Boolean: return add_boolean_result(item, setting);
    case ItemKind::Unsupported: ++skipped_[name]; break;
  }
  return soup_.status();
}

Status IfcGeometry::add_representation(StepRef representation, Setting setting) {
  ++setting.depth;
  for (const uint32_t item : model_.params(representation)[3].refs()) QEB_TRY(add_item(item, setting));
  return {};
}

Status IfcGeometry::add_mapped_item(const StepValue& params, Setting setting) {
  if (!params[1].ref()) return {};
  const StepValue map = model_.params(params[0].ref());
  setting.placement *=
      ifc_transform_operator(model_, params[1].ref()) * glm::inverse(ifc_axis_placement(model_, map[0].ref()));
  return add_representation(map[1].ref(), setting);
}

Status IfcGeometry::add_shells(std::span<const uint32_t> shells, const Setting& setting) {
  for (const uint32_t shell : shells) {
    for (const uint32_t face : model_.params(shell)[0].refs()) {
      const auto [outers, holes] = face_bounds(model_, face, setting.placement);
      add_face(outers, holes, setting.colour);
      QEB_TRY(progress_.check_cancelled());
      QEB_TRY(soup_.status());
    }
  }
  return {};
}

// Holes are cut from a face with one outer bound. Of several, each is meshed whole.
void IfcGeometry::add_face(std::span<const Loop> outers, std::span<const Loop> holes, Rgba8 colour) {
  if (outers.size() != 1) holes = {};
  for (const Loop& outer : outers) {
    if (outer.size() < 3) continue;
    const std::vector<DVec3> corners = corners_with_holes<DVec3>(outer, holes);
    for (const auto [a, b, c] : triangulate_face(outer, holes, &clipping_))
      soup_.push_triangle(corners[a], corners[b], corners[c], colour);
  }
}

void IfcGeometry::add_face_set(const StepValue& params, const Setting& setting) {
  const StepValue point_list = model_.params(params[0].ref());
  std::vector<DVec3> points;
  for (const StepValue& coordinates : point_list[0].elements()) {
    if (coordinates.is_list()) points.push_back(place_point(setting.placement, ifc_triple(coordinates) * model_.unit));
  }
  for (const StepValue& triple : index_triples(params)) {
    // Indices count from 1, so a missing one wraps round to an invalid one.
    const auto index = [&](size_t corner) { return saturate_cast<size_t>(triple[corner].number().value_or(0)) - 1; };
    if (std::max({index(0), index(1), index(2)}) < points.size())
      soup_.push_triangle(points[index(0)], points[index(1)], points[index(2)], setting.colour);
  }
}

void IfcGeometry::add_extrusion(const StepValue& params, const Setting& setting) {
  constexpr double kMinDepthMetres = 1e-9;
  if (!params[0].ref()) return;
  const auto profile = ifc_profile(model_, params[0].ref());
  if (!profile) {
    ++skipped_[model_.name(params[0].ref())];
    return;
  }
  const double depth = params[3].number().value_or(0) * model_.unit;
  const DVec3 sweep = ifc_direction(model_, params[2].ref()).value_or(DVec3(0, 0, 1)) * depth;
  if (glm::length(sweep) < kMinDepthMetres) return;

  const IfcPlacement placement = setting.placement * ifc_axis_placement(model_, params[1].ref());
  const Outline corners = corners_with_holes<DVec2>(profile->outline, profile->voids);
  const auto bottom = [&](size_t i) { return place_point(placement, DVec3(corners[i], 0)); };
  const auto top = [&](size_t i) { return place_point(placement, DVec3(corners[i], 0) + sweep); };
  std::vector<uint8_t> capped(corners.size());
  for (const auto [a, b, c] : triangulate_polygon(profile->outline, profile->voids, &clipping_)) {
    soup_.push_triangle(bottom(a), bottom(c), bottom(b), setting.colour);
    soup_.push_triangle(top(a), top(b), top(c), setting.colour);
    capped[a] = capped[b] = capped[c] = true;
  }
  // The sides of the voids face into them, as they run against the outline. A void that could not be cut from the
  // caps, which then fill it, has none.
  for (size_t first = 0; const Outline* ring : rings_of(*profile)) {
    const bool filled =
        first > 0 && std::ranges::none_of(std::span(capped).subspan(first, ring->size()), std::identity());
    for (size_t i = 0; !filled && i < ring->size(); ++i) {
      const size_t here = first + i, next = first + (i + 1) % ring->size();
      soup_.push_triangle(bottom(here), bottom(next), top(next), setting.colour);
      soup_.push_triangle(bottom(here), top(next), top(here), setting.colour);
    }
    first += ring->size();
  }
}

// Follows the first operands down to a solid, and gathers the planes of the second operands on the way.
Status IfcGeometry::add_boolean_result(uint32_t item, Setting setting) {
  constexpr int kMaxChainLength = 64;
  std::vector<ClipPlane> planes;
  for (int link = 0; link < kMaxChainLength && item_kind(model_.name(item)) == ItemKind::Boolean; ++link) {
    const StepValue params = model_.params(item);
    if (!params[1].ref() || !params[2].ref()) return {};
    if (const auto plane = half_space_plane(model_, params[2].ref(), setting.placement)) {
      planes.push_back(*plane);
    } else {
      ++skipped_[model_.name(params[2].ref())];
    }
    item = *params[1].ref();
  }

  const size_t first = soup_.triangles().size();
  ++setting.depth;
  QEB_TRY(add_item(item, setting));
  clip_triangles_from(first, planes);
  return soup_.status();
}

// The cuts are left open.
void IfcGeometry::clip_triangles_from(size_t first, std::span<const ClipPlane> planes) {
  for (const SoupTriangle& triangle : soup_.take_from(first)) {
    std::vector<DVec3> kept(triangle.corners.begin(), triangle.corners.end());
    for (const ClipPlane& plane : planes) kept = clip_polygon(kept, plane);
    for (size_t i = 2; i < kept.size(); ++i) soup_.push_triangle(kept[0], kept[i - 1], kept[i], triangle.colour);
  }
}

}  // namespace qeb
