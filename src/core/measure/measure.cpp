#include "core/measure/measure.h"

#include "base/format.h"

namespace qeb {

Distances distances_between(Vec3 a, Vec3 b) {
  const DVec3 step = DVec3(b) - DVec3(a);
  return {glm::length(step), std::hypot(step.x, step.y), std::abs(step.z)};
}

AreaAndPerimeter polygon_area_perimeter(std::span<const Vec3> vertices) {
  if (vertices.size() < 3) return {};
  // Far from the origin the cross products would dwarf the area that is left when they cancel.
  const DVec3 first(vertices.front());
  DVec3 twice_vector_area{};
  double perimeter = 0;
  for (size_t i = 0; i < vertices.size(); ++i) {
    const DVec3 from = DVec3(vertices[i]) - first;
    const DVec3 to = DVec3(vertices[(i + 1) % vertices.size()]) - first;
    twice_vector_area += glm::cross(from, to);
    perimeter += glm::distance(from, to);
  }
  return {glm::length(twice_vector_area) / 2, perimeter};
}

std::string format_measure_value(double value) {
  const double magnitude = std::abs(value);
  const int decimals = magnitude >= 1000 ? 0 : magnitude >= 10 ? 1 : magnitude >= 0.1 ? 2 : 3;
  std::string text = fmt::format("{:.{}f}", magnitude, decimals);
  for (size_t group = std::min(text.find('.'), text.size()); group > 3;) text.insert(group -= 3, 1, ' ');
  return value < 0 ? "-" + text : text;
}

}  // namespace qeb
