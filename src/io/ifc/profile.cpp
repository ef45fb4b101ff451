#include "io/ifc/profile.h"

#include "io/ifc/attributes.h"
#include "io/ifc/polygon.h"

namespace qeb {
namespace {

using Dimensions = std::span<const double>;

Outline rectangle_outline(Dimensions size) {
  const double x = size[0] / 2;
  const double y = size[1] / 2;
  return {{-x, -y}, {x, -y}, {x, y}, {-x, y}};
}

Outline circle_outline(Dimensions radius) {
  constexpr int kSides = 24;
  Outline outline;
  for (int i = 0; i < kSides; ++i) {
    const double angle = 2 * std::numbers::pi * i / kSides;
    outline.push_back(radius[0] * DVec2(std::cos(angle), std::sin(angle)));
  }
  return outline;
}

// From the overall width and depth and the thicknesses of web and flange.
Outline i_shape_outline(Dimensions size) {
  const double edge = size[0] / 2;
  const double top = size[1] / 2;
  const double web = size[2] / 2;
  const double under = top - size[3];
  return {{-edge, -top}, {edge, -top}, {edge, -under}, {web, -under}, {web, under},   {edge, under},
          {edge, top},   {-edge, top}, {-edge, under}, {-web, under}, {-web, -under}, {-edge, -under}};
}

struct ParametricProfile {
  std::string_view name;
  size_t dimension_count;
  Outline (*outline)(Dimensions);
};

constexpr ParametricProfile kParametricProfiles[] = {
    {"IFCRECTANGLEPROFILEDEF", 2, rectangle_outline},
    {"IFCCIRCLEPROFILEDEF", 1, circle_outline},
    {"IFCISHAPEPROFILEDEF", 4, i_shape_outline},
};

// The parameters are the profile's type, name and position, and then its dimensions.
std::optional<Outline> parametric_outline(const IfcModel& model, const StepValue& params,
                                          const ParametricProfile& kind) {
  std::vector<double> dimensions;
  for (size_t i = 0; i < kind.dimension_count; ++i) {
    const auto length = params[3 + i].number();
    if (!length) return std::nullopt;
    dimensions.push_back(*length * model.unit);
  }
  Outline outline = kind.outline(dimensions);
  ifc_place_2d(model, params[2].ref(), outline);
  return outline;
}

std::optional<Outline> polyline_outline(const IfcModel& model, StepRef curve) {
  constexpr double kSamePointMetres = 1e-8;
  if (model.name(curve) != "IFCPOLYLINE") return std::nullopt;
  const auto points = ifc_ref_points(model, model.params(curve)[0]);
  Outline outline(points.begin(), points.end());
  if (!outline.empty() && glm::distance(outline.front(), outline.back()) < kSamePointMetres) outline.pop_back();
  return outline.size() < 3 ? std::nullopt : std::optional(std::move(outline));
}

// Those of a profile with voids that are polylines.
std::vector<Outline> void_outlines(const IfcModel& model, const StepValue& curves, const Outline& outline) {
  std::vector<Outline> voids;
  for (const uint32_t curve : curves.refs()) {
    auto found = polyline_outline(model, curve);
    if (!found) continue;
    if (is_counter_clockwise(*found) == is_counter_clockwise(outline)) std::ranges::reverse(*found);
    voids.push_back(*std::move(found));
  }
  return voids;
}

}  // namespace

std::optional<Profile> ifc_profile(const IfcModel& model, StepRef id) {
  const std::string_view name = model.name(id);
  const StepValue params = model.params(id);
  if (name == "IFCARBITRARYCLOSEDPROFILEDEF" || name == "IFCARBITRARYPROFILEDEFWITHVOIDS") {
    auto outline = polyline_outline(model, params[2].ref());
    if (!outline) return std::nullopt;
    auto voids =
        name == "IFCARBITRARYPROFILEDEFWITHVOIDS" ? void_outlines(model, params[3], *outline) : std::vector<Outline>();
    return Profile{*std::move(outline), std::move(voids)};
  }
  for (const ParametricProfile& kind : kParametricProfiles) {
    if (name != kind.name) continue;
    auto outline = parametric_outline(model, params, kind);
    return outline ? std::optional(Profile{*std::move(outline)}) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace qeb
