#pragma once

#include <array>

#include "base/math.h"

namespace qeb {

// A symmetric matrix, row by row.
using SymMatrix3 = std::array<std::array<float, 3>, 3>;

struct Eigen3 {
  std::array<float, 3> values;  // Not sorted.
  std::array<Vec3, 3> vectors;  // vectors[j] is the unit eigenvector of values[j].

  // The same pairs with the largest value first; ties keep their order.
  Eigen3 descending() const;
};

// Jacobi's method with at most twelve rotations, which is enough for a covariance matrix.
Eigen3 eigen_sym3(SymMatrix3 matrix);

}  // namespace qeb
