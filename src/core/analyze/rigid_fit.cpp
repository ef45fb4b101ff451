// Horn, "Closed-form solution of absolute orientation using unit quaternions", 1987.

#include "core/analyze/rigid_fit.h"

#include <algorithm>
#include <array>

namespace qeb {
namespace {

// The quaternion w, x, y, z that maximises this quadratic form is the best rotation. `s[i][j]` sums the products of
// the centred moving points' coordinate i and the reference points' coordinate j.
glm::dmat4 horn_matrix(const glm::dmat3& s) {
  const double xx = s[0][0], xy = s[0][1], xz = s[0][2];
  const double yx = s[1][0], yy = s[1][1], yz = s[1][2];
  const double zx = s[2][0], zy = s[2][1], zz = s[2][2];
  return {{xx + yy + zz, yz - zy, zx - xz, xy - yx},
          {yz - zy, xx - yy - zz, xy + yx, zx + xz},
          {zx - xz, xy + yx, yy - xx - zz, yz + zy},
          {xy - yx, zx + xz, yz + zy, zz - xx - yy}};
}

// Jacobi's method: leaves the eigenvalues on the diagonal and returns the eigenvectors as columns.
glm::dmat4 diagonalise(glm::dmat4& matrix) {
  constexpr int kSweeps = 10;
  glm::dmat4 vectors(1);
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    for (int p = 0; p < 4; ++p) {
      for (int q = p + 1; q < 4; ++q) {
        if (matrix[p][q] == 0) continue;
        const double angle = std::atan(2 * matrix[p][q] / (matrix[q][q] - matrix[p][p])) / 2;
        glm::dmat4 turn(1);
        turn[p][p] = turn[q][q] = std::cos(angle);
        turn[q][p] = std::sin(angle);
        turn[p][q] = -std::sin(angle);
        matrix = glm::transpose(turn) * matrix * turn;
        vectors *= turn;
      }
    }
  }
  return vectors;
}

std::optional<glm::dquat> best_rotation(const glm::dmat3& products) {
  // Two eigenvalues closer than this share are one, within what float coordinates can tell.
  constexpr double kMinEigenvalueGap = 1e-9;
  glm::dmat4 matrix = horn_matrix(products);
  const glm::dmat4 vectors = diagonalise(matrix);
  std::array ranked{0, 1, 2, 3};
  std::ranges::sort(ranked, std::greater{}, [&](int i) { return total_order_key(matrix[i][i]); });
  const double largest = matrix[ranked[0]][ranked[0]];
  if (!(largest - matrix[ranked[1]][ranked[1]] > kMinEigenvalueGap * largest)) return std::nullopt;
  const glm::dvec4 best = vectors[ranked[0]];
  return glm::normalize(glm::dquat(best[0], best[1], best[2], best[3]) * (best[0] < 0 ? -1.0 : 1.0));
}

}  // namespace

std::optional<RigidTransform> rigid_fit(std::span<const PointPair> pairs) {
  if (pairs.size() < 3) return std::nullopt;
  DVec3 moving_centre{};
  DVec3 reference_centre{};
  for (const PointPair& pair : pairs) {
    moving_centre += DVec3(pair.moving);
    reference_centre += DVec3(pair.reference);
  }
  moving_centre /= static_cast<double>(pairs.size());
  reference_centre /= static_cast<double>(pairs.size());

  glm::dmat3 products(0);
  for (const PointPair& pair : pairs)
    products += glm::outerProduct(DVec3(pair.reference) - reference_centre, DVec3(pair.moving) - moving_centre);
  const auto rotation = best_rotation(products);
  if (!rotation) return std::nullopt;
  return RigidTransform{Quat(*rotation), Vec3(reference_centre - *rotation * moving_centre)};
}

}  // namespace qeb
