#include "core/grid/principal_axes.h"

#include "core/grid/eigen.h"

namespace qeb {

void Moments::merge(const Moments& other) {
  count_ += other.count_;
  sum_ += other.sum_;
  scatter_.merge(other.scatter_);
}

Scatter<double> Moments::covariance() const {
  const double count = std::max<double>(count_, 1);
  Scatter<double> covariance{scatter_.squares / count, scatter_.products / count};
  covariance.add(mean(), -1);
  return covariance;
}

PrincipalAxes principal_axes(const Scatter<float>& scatter) {
  const Vec3 squares = scatter.squares;
  const Vec3 products = scatter.products;
  auto [values, vectors] = eigen_sym3({{{squares[0], products[0], products[1]},
                                        {products[0], squares[1], products[2]},
                                        {products[1], products[2], squares[2]}}});
  for (const int i : {0, 1, 0}) {
    if (!total_less(values[i + 1], values[i])) continue;
    std::swap(values[i], values[i + 1]);
    std::swap(vectors[i], vectors[i + 1]);
  }
  for (Vec3& vector : vectors) vector = normalize_or(vector, Vec3(0, 0, 1));
  return {values, vectors};
}

}  // namespace qeb
