#include "core/grid/eigen.h"

namespace qeb {
namespace {

constexpr int kMaxRotations = 12;
constexpr float kNegligible = 1e-9f;

std::pair<int, int> largest_off_diagonal(const SymMatrix3& a) {
  std::pair pivot{0, 1};
  if (std::abs(a[0][2]) > std::abs(a[0][1])) pivot = {0, 2};
  if (std::abs(a[1][2]) > std::abs(a[pivot.first][pivot.second])) pivot = {1, 2};
  return pivot;
}

}  // namespace

Eigen3 eigen_sym3(SymMatrix3 a) {
  std::array vectors = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
  for (int rotation = 0; rotation < kMaxRotations; ++rotation) {
    const auto [p, q] = largest_off_diagonal(a);
    if (std::abs(a[p][q]) < kNegligible) break;

    const float angle = 0.5f * std::atan2(2 * a[p][q], a[q][q] - a[p][p]);
    const auto rotate = [c = std::cos(angle), s = std::sin(angle)](auto& x, auto& y) {
      y = s * std::exchange(x, c * x - s * y) + c * y;
    };
    for (int k = 0; k < 3; ++k) rotate(a[k][p], a[k][q]);
    for (int k = 0; k < 3; ++k) rotate(a[p][k], a[q][k]);
    rotate(vectors[p], vectors[q]);
  }
  return {{a[0][0], a[1][1], a[2][2]}, vectors};
}

Eigen3 Eigen3::descending() const {
  Eigen3 sorted = *this;
  for (const int i : {0, 1, 0}) {
    if (!total_less(sorted.values[i], sorted.values[i + 1])) continue;
    std::swap(sorted.values[i], sorted.values[i + 1]);
    std::swap(sorted.vectors[i], sorted.vectors[i + 1]);
  }
  return sorted;
}

}  // namespace qeb
