#pragma once

// Distances and areas between picked points, and how their figures are written.

#include <span>
#include <string>

#include "base/math.h"

namespace qeb {

// Horizontal and vertical refer to the data's own axes, with Z as the vertical.
struct Distances {
  double direct;
  double horizontal;
  double vertical;
};

Distances distances_between(Vec3 a, Vec3 b);

struct AreaAndPerimeter {
  double area = 0;
  double perimeter = 0;
};

// Of the closed polygon, in its own plane whatever its tilt. Zero for fewer than three vertices.
AreaAndPerimeter polygon_area_perimeter(std::span<const Vec3> vertices);

// With fewer decimals the larger it is, and spaces between thousands: "1 234 568", "123.4", "5.43", "0.050".
std::string format_measure_value(double value);

}  // namespace qeb
