#include "core/segment/convex_hull.h"

#include <algorithm>

namespace qeb {
namespace {

std::vector<Vec2> sorted_distinct(std::span<const Vec2> points) {
  std::vector<Vec2> sorted(points.begin(), points.end());
  // Adding zero makes -0 and +0 one key.
  std::ranges::sort(sorted, {},
                    [](Vec2 p) { return std::pair(total_order_key(p.x + 0.0f), total_order_key(p.y + 0.0f)); });
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return sorted;
}

// Appends `next` after dropping the corners beyond the first `kept` at which the chain would not turn left.
void extend_chain(std::vector<Vec2>& chain, size_t kept, Vec2 next) {
  while (chain.size() > kept) {
    const Vec2 base = chain[chain.size() - 2];
    const Vec2 along = chain.back() - base;
    const Vec2 onward = next - base;
    if (!(along.x * onward.y - along.y * onward.x <= 0)) break;
    chain.pop_back();
  }
  chain.push_back(next);
}

}  // namespace

// Andrew's monotone chain.
std::vector<Vec2> convex_hull_2d(std::span<const Vec2> points) {
  if (points.size() <= 2) return {points.begin(), points.end()};
  std::vector<Vec2> sorted = sorted_distinct(points);
  if (sorted.size() < 3) return sorted;

  std::vector<Vec2> hull;
  for (const Vec2 point : sorted) extend_chain(hull, 1, point);
  const size_t lower_size = hull.size();
  for (size_t i = sorted.size() - 1; i-- > 0;) extend_chain(hull, lower_size, sorted[i]);
  hull.pop_back();
  return hull;
}

}  // namespace qeb
