#pragma once

// Principal component analysis of a set of points.

#include <array>

#include "base/math.h"

namespace qeb {

// A sum of outer products v vᵀ.
template <class T>
struct Scatter {
  using Vector = glm::vec<3, T>;

  Vector squares{};   // xx, yy, zz
  Vector products{};  // xy, xz, yz

  void add(Vector v, T weight = 1) {
    const Vector weighted = weight * v;
    squares += weighted * v;
    products += Vector(weighted.x * v.y, weighted.x * v.z, weighted.y * v.z);
  }
  void merge(const Scatter& other) {
    squares += other.squares;
    products += other.products;
  }
};

// Sums from which mean and covariance follow. They are doubles, as the covariance is a small difference of them.
class Moments {
 public:
  void add(DVec3 position) {
    ++count_;
    sum_ += position;
    scatter_.add(position);
  }
  void merge(const Moments& other);

  uint64_t count() const { return count_; }

  // Both are zero without points.
  DVec3 mean() const { return sum_ / std::max<double>(count_, 1); }
  Scatter<double> covariance() const;

 private:
  uint64_t count_ = 0;
  DVec3 sum_{};
  Scatter<double> scatter_;
};

// Eigenvalues in ascending order with their unit eigenvectors. Equal values keep the solver's order.
struct PrincipalAxes {
  std::array<float, 3> values;
  std::array<Vec3, 3> vectors;

  Vec3 normal() const { return vectors[0]; }
  Vec3 direction() const { return vectors[2]; }
  float linearity() const { return (values[2] - values[1]) / values[2]; }
};

// A vector that the solver cannot give, as for a matrix that is not finite, is (0, 0, 1).
PrincipalAxes principal_axes(const Scatter<float>& scatter);

inline PrincipalAxes principal_axes(const Scatter<double>& scatter) {
  return principal_axes(Scatter<float>{scatter.squares, scatter.products});
}

}  // namespace qeb
