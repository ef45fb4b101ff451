#include "io/ifc/attributes.h"

#include <set>

namespace qeb {
namespace {

constexpr DVec3 kAxisX{1, 0, 0};
constexpr DVec3 kAxisY{0, 1, 0};
constexpr DVec3 kAxisZ{0, 0, 1};

std::optional<DVec3> coordinates_of(const IfcModel& model, StepRef id) {
  const StepValue params = model.params(id);
  return params[0].is_list() ? std::optional(ifc_triple(params[0])) : std::nullopt;
}

IfcPlacement placement_of(DVec3 x, DVec3 y, DVec3 z, DVec3 origin) { return {{x, 0}, {y, 0}, {z, 0}, {origin, 1}}; }

std::optional<Rgba8> shading_colour(const IfcModel& model, const StepValue& shading) {
  // A surface that is fully transparent stays faintly visible.
  constexpr uint8_t kMinAlpha = 60;
  const StepValue rgb = model.params(shading[0].ref());
  Rgba8 colour;
  for (int channel = 0; channel < 3; ++channel) {
    const auto share = rgb[channel + 1].number();
    if (!share) return std::nullopt;
    colour[channel] = saturate_cast<uint8_t>(*share * 255);
  }
  colour.a = std::max(saturate_cast<uint8_t>((1 - shading[1].number().value_or(0)) * 255), kMinAlpha);
  return colour;
}

std::optional<Rgba8> first_colour(const IfcModel& model, const StepValue& styles, std::set<uint32_t>& visited,
                                  int depth) {
  constexpr int kMaxDepth = 32;
  if (depth > kMaxDepth) return std::nullopt;
  for (const uint32_t id : styles.refs()) {
    if (!visited.insert(id).second) continue;
    const std::string_view name = model.name(id);
    std::optional<Rgba8> colour;
    if (name == "IFCSURFACESTYLERENDERING" || name == "IFCSURFACESTYLESHADING") {
      colour = shading_colour(model, model.params(id));
    } else if (name == "IFCSURFACESTYLE") {
      colour = first_colour(model, model.params(id)[2], visited, depth + 1);
    } else if (name == "IFCPRESENTATIONSTYLEASSIGNMENT") {
      colour = first_colour(model, model.params(id)[0], visited, depth + 1);
    }
    if (colour) return colour;
  }
  return std::nullopt;
}

}  // namespace

DVec3 ifc_triple(const StepValue& list) {
  return {list[0].number().value_or(0), list[1].number().value_or(0), list[2].number().value_or(0)};
}

std::optional<DVec3> ifc_direction(const IfcModel& model, StepRef id) {
  const auto ratios = coordinates_of(model, id);
  return ratios ? std::optional(normalize_or(*ratios, DVec3{})) : std::nullopt;
}

std::optional<DVec3> ifc_point3(const IfcModel& model, StepRef id) {
  const auto coordinates = coordinates_of(model, id);
  return coordinates ? std::optional(*coordinates * model.unit) : std::nullopt;
}

std::vector<DVec3> ifc_ref_points(const IfcModel& model, const StepValue& list) {
  std::vector<DVec3> points;
  points.reserve(list.elements().size());
  for (const StepValue& element : list.elements()) {
    if (const auto point = ifc_point3(model, element.ref())) points.push_back(*point);
  }
  return points;
}

IfcPlacement ifc_axis_placement(const IfcModel& model, StepRef id) {
  const StepValue params = model.params(id);
  const DVec3 z = ifc_direction(model, params[1].ref()).value_or(kAxisZ);
  const auto across_z = [&](DVec3 direction) { return try_normalize(direction - glm::dot(direction, z) * z); };
  auto x = across_z(ifc_direction(model, params[2].ref()).value_or(kAxisX));
  // Of a reference direction along the axis, only rounding is left, which may point anywhere.
  if (!x || std::abs(glm::dot(*x, z)) > 1e-6) x = across_z(std::abs(z.x) < 0.9 ? kAxisX : kAxisY);
  return placement_of(x.value(), glm::cross(z, *x), z, ifc_point3(model, params[0].ref()).value_or(DVec3{}));
}

void ifc_place_2d(const IfcModel& model, StepRef id, std::span<DVec2> points) {
  const StepValue params = model.params(id);
  const DVec2 location = ifc_point3(model, params[0].ref()).value_or(DVec3{});
  const StepValue direction = model.params(params[1].ref());
  const DVec2 x =
      normalize_or(DVec2(direction[0][0].number().value_or(1), direction[0][1].number().value_or(0)), DVec2{});
  for (DVec2& point : points) point = x * point.x + DVec2(-x.y, x.x) * point.y + location;
}

IfcPlacement ifc_object_placement(const IfcModel& model, StepRef id) {
  constexpr int kMaxChainLength = 64;
  IfcPlacement placement(1);
  for (int link = 0; id && link < kMaxChainLength; ++link) {
    const StepValue params = model.params(id);
    placement = ifc_axis_placement(model, params[1].ref()) * placement;
    id = params[0].ref();
  }
  return placement;
}

IfcPlacement ifc_transform_operator(const IfcModel& model, StepRef id) {
  const StepValue params = model.params(id);
  const DVec3 x = ifc_direction(model, params[0].ref()).value_or(kAxisX);
  const DVec3 y = ifc_direction(model, params[1].ref()).value_or(kAxisY);
  const DVec3 z = ifc_direction(model, params[4].ref()).value_or(normalize_or(glm::cross(x, y), DVec3{}));
  // The non-uniform operator scales its Y and Z axes by the sixth and seventh parameters.
  const double scale = params[3].number().value_or(1);
  const double scale_y = params[5].number().value_or(scale), scale_z = params[6].number().value_or(scale);
  return placement_of(x * scale, y * scale_y, z * scale_z, ifc_point3(model, params[2].ref()).value_or(DVec3{}));
}

std::optional<double> ifc_length_unit(const IfcModel& model, StepRef id) {
  constexpr std::pair<std::string_view, double> kPrefixes[] = {
      {"DECI", 0.1}, {"CENTI", 0.01}, {"MILLI", 0.001}, {"KILO", 1000}};
  if (model.name(id) != "IFCSIUNIT") return std::nullopt;
  const StepValue params = model.params(id);
  if (params[1].word() != "LENGTHUNIT") return std::nullopt;
  for (const auto& [prefix, factor] : kPrefixes) {
    if (params[2].word() == prefix) return factor;
  }
  return 1;
}

std::optional<Rgba8> ifc_styles(const IfcModel& model, const StepValue& styles) {
  std::set<uint32_t> visited;
  return first_colour(model, styles, visited, 0);
}

}  // namespace qeb
