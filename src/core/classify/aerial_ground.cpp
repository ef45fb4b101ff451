#include "core/classify/aerial_ground.h"

#include <array>
#include <numeric>

#include "base/log.h"
#include "base/parallel.h"
#include "core/grid/plan_rect.h"
#include "core/grid/quantile.h"

namespace qeb {
namespace {

// Between neighbouring ground cells the lowest heights differ by at most this much, plus this much per metre of the
// step between neighbouring cells of the finest size: wider cells, or empty cells between two, would let a roof
// as high as a storey join the ground beside it, and a slope steeper than that breaks into patches that lie below
// the patches above them.
constexpr float kStepMetres = 0.5f;
constexpr float kStepPerMetre = 0.5f;
// A point is a stray return, not ground, when it lies more than this far under the lowest twentieth of the points of
// its wide cell of kStrayCells × kStrayCells cells: within 16 m (of cells of 2 m), bare ground falls that far only down
// a cliff.
constexpr int kStrayCells = 8;
constexpr float kStrayQuantile = 0.05f;
constexpr float kStrayBelowMetres = 20;
// Cells further apart along a line than this many empty cells are not neighbours.
constexpr int kBridgedCells = 2;
// A patch that meets no ground is ground when its cells lie at most this far above the ground interpolated under it.
constexpr float kEnclosedAboveMetres = 2;
// A lowest point this far off the plane through its neighbours is left out of that plane.
constexpr float kOutlierMetres = 0.3f;
// Where a sparse survey holds one or two points to a cell, the plane through a ground cell's neighbours passes under
// the lowest points of a rolling ground. So the ground rises towards every ground cell's lowest point that it leaves
// above it, by at most this much in each of this many passes: far enough for a rolling ground, not so far that a low
// return from a wall or a bush lifts the ground to it.
constexpr float kRiseToPointMetres = 0.3f;
constexpr int kRisePasses = 2;
// Where the lowest points of a cell and the cells around it lie off the plane through them by more than this on the
// mean, the cell lies on an edge of the surface, such as a wall whose lowest return is part of the way up, not on a
// slope: it joins a neighbour only by a step that level ground takes, kStepMetres.
constexpr float kEdgeMisfitMetres = 0.3f;

// The plan that a cloud covers is measured in cells of this size, wide enough that the sparsest survey leaves none of
// them empty.
constexpr float kDensityCellMetres = 8;
// Densities below the sparsest that the forest is fitted on get its scale.
constexpr float kLeastDensity = 0.2f;
// The points that a near and a wide neighbourhood, and a ground cell, hold on a level surface.
constexpr float kNearPoints = 10;
constexpr float kWidePoints = 30;
constexpr float kGroundCellPoints = 4;

// The four directions of the plan's lines, each with the row before it: along a row, a column and both diagonals.
constexpr std::array<IVec2, 4> kLines = {IVec2(1, 0), IVec2(0, 1), IVec2(1, 1), IVec2(-1, 1)};

double cells_across(float low, float high, float cell) {
  return std::floor(static_cast<double>(high) / cell) - std::floor(static_cast<double>(low) / cell) + 1;
}

struct Patches {
  std::vector<uint32_t> parent;

  uint32_t root(uint32_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  void join(uint32_t a, uint32_t b) {
    a = root(a);
    b = root(b);
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  }
};

enum class Status : uint8_t { Unknown, Ground, Raised };

// Where a patch meets another: which of them is higher there.
struct Meeting {
  uint32_t patch;
  uint32_t other;
  bool higher;

  auto operator<=>(const Meeting&) const = default;
};

class AerialGround {
 public:
  AerialGround(Positions reps, const UpFrame& frame, float cell, PlanRect plan) : cell_(cell), plan_(plan) {
    const std::vector<uint32_t> cell_of = parallel_map(reps.size(), [&](size_t r) {
      return static_cast<uint32_t>(plan.index(IVec2(floor_key({frame.plan(reps[r]) / cell, 0})) - plan.first));
    });
    const std::vector<float> floors = stray_floors(reps, frame, cell_of);
    lowest_.assign(plan.count(), Vec3(0, 0, kInfinity));
    for (size_t r = 0; r < reps.size(); ++r) {
      const float height = frame.height(reps[r]);
      Vec3& low = lowest_[cell_of[r]];
      if (height < low.z && height >= floors[wide_of(cell_of[r])]) low = {frame.plan(reps[r]), height};
    }
    for (size_t i = 0; i < lowest_.size(); ++i) {
      if (std::isfinite(lowest_[i].z)) occupied_.push_back(static_cast<uint32_t>(i));
    }
  }

  const std::vector<uint32_t>& occupied() const { return occupied_; }

  std::vector<float> surface() {
    find_patches();
    std::vector<Status> status = decide_by_meetings();
    std::vector<float> surface = interpolated(status);
    bool changed = false;
    for (size_t patch = 0; patch < status.size(); ++patch) {
      if (status[patch] != Status::Unknown) continue;
      std::vector<float> above;
      for (const uint32_t i : cells_of_[patch]) above.push_back(lowest_[i].z - surface[i]);
      status[patch] = quantile(above, 0.5f) <= kEnclosedAboveMetres ? Status::Ground : Status::Raised;
      changed |= status[patch] == Status::Ground;
    }
    return changed ? interpolated(status) : surface;
  }

 private:
  // The wide cells of the plan, kStrayCells on a side, in which stray returns are told from ground.
  size_t wide_of(size_t i) const {
    const IVec2 place = plan_.place(i) / kStrayCells;
    return static_cast<size_t>(place.y) * (plan_.size.x / kStrayCells + 1) + place.x;
  }

  // For every wide cell, the height below which a point is a stray return.
  std::vector<float> stray_floors(Positions reps, const UpFrame& frame, std::span<const uint32_t> cell_of) const {
    std::vector<size_t> start((plan_.size.x / kStrayCells + 1) * (plan_.size.y / kStrayCells + 1) + 1, 0);
    for (const uint32_t i : cell_of) ++start[wide_of(i) + 1];
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    std::vector<float> heights(reps.size());
    std::vector<size_t> filled(start.begin(), start.end() - 1);
    for (size_t r = 0; r < reps.size(); ++r) heights[filled[wide_of(cell_of[r])]++] = frame.height(reps[r]);
    return parallel_map(start.size() - 1, [&](size_t c) {
      const std::span<float> wide = std::span(heights).subspan(start[c], start[c + 1] - start[c]);
      return wide.empty() ? 0 : quantile(wide, kStrayQuantile) - kStrayBelowMetres;
    });
  }

  bool occupied_at(IVec2 place) const { return plan_.contains(place) && std::isfinite(lowest_[plan_.index(place)].z); }

  float step_length(IVec2 offset) const { return offset.x && offset.y ? 1.4142135f * cell_ : cell_; }

  // The most that the lowest heights of neighbours along a line in the direction `offset` may differ by in one patch:
  // the step between neighbouring cells, but no wider than cells of the finest size.
  float largest_step(IVec2 offset) const {
    return kStepMetres +
           kStepPerMetre * (offset.x && offset.y ? 1.4142135f : 1) * std::min(cell_, kLowestGroundCellMetres);
  }

  // Calls `visit(i, j, line)` for every pair of occupied cells that are nearest neighbours along a line of the plan
  // with at most kBridgedCells empty cells between them, once: a sparse survey leaves cells empty.
  template <class Visit>
  void for_each_neighbour_pair(Visit&& visit) const {
    for (const IVec2 line : kLines) {
      for (const uint32_t i : occupied_) {
        const IVec2 place = plan_.place(i);
        for (int steps = 1; steps <= kBridgedCells + 1; ++steps) {
          const IVec2 other = place + steps * line;
          if (!plan_.contains(other)) break;
          if (!occupied_at(other)) continue;
          visit(i, static_cast<uint32_t>(plan_.index(other)), line);
          break;
        }
      }
    }
  }

  // The lowest points of the cells around cell i, and of i itself, that `counted` takes, relative to i's centre.
  struct Around {
    std::array<DVec3, 9> points;
    size_t count = 0;
  };
  template <class Counted>
  Around lowest_around(size_t i, Counted&& counted) const {
    const IVec2 place = plan_.place(i);
    const Vec2 centre = (Vec2(place + plan_.first) + 0.5f) * cell_;
    Around around;
    for (int k = 0; k < 9; ++k) {
      const IVec2 other = place + IVec2(k % 3 - 1, k / 3 - 1);
      if (!plan_.contains(other) || !counted(plan_.index(other))) continue;
      const Vec3 low = lowest_[plan_.index(other)];
      around.points[around.count++] = DVec3(DVec2(Vec2(low) - centre), low.z);
    }
    return around;
  }

  // The least-squares plane through the points around a cell but the one `left_out`, as its height at the centre and
  // its rise along the two axes; none where the points do not span the plan.
  std::optional<DVec3> fit_plane(const Around& around, size_t left_out) const {
    glm::dmat3 normal(0);
    DVec3 right(0);
    for (size_t k = 0; k < around.count; ++k) {
      if (k == left_out) continue;
      const DVec3 row(1, around.points[k].x, around.points[k].y);
      normal += glm::outerProduct(row, row);
      right += row * around.points[k].z;
    }
    const double area = static_cast<double>(cell_) * cell_;
    const double count = static_cast<double>(around.count);
    if (!(std::abs(glm::determinant(normal)) > 1e-3 * count * count * count * area * area)) return std::nullopt;
    return glm::inverse(normal) * right;
  }

  static double off_plane(const DVec3& plane, const DVec3& point) {
    return std::abs(point.z - glm::dot(plane, DVec3(1, point.x, point.y)));
  }

  // How far, on the root mean square, the lowest points of an occupied cell and its occupied neighbours lie off the
  // plane through them; 0 where too few of them span the plan to tell.
  float plane_misfit(size_t i) const {
    constexpr size_t kLeastPoints = 4;
    const Around around = lowest_around(i, [&](size_t other) { return std::isfinite(lowest_[other].z); });
    if (around.count < kLeastPoints) return 0;
    const auto plane = fit_plane(around, around.count);
    if (!plane) return 0;
    double sum = 0;
    for (size_t k = 0; k < around.count; ++k) sum += std::pow(off_plane(*plane, around.points[k]), 2);
    return static_cast<float>(std::sqrt(sum / around.count));
  }

  void find_patches() {
    Patches patches{std::vector<uint32_t>(plan_.count())};
    for (const uint32_t i : occupied_) patches.parent[i] = i;
    const std::vector<uint8_t> on_edge = parallel_map(plan_.count(), [&](size_t i) -> uint8_t {
      return occupied_at(plan_.place(i)) && plane_misfit(i) > kEdgeMisfitMetres;
    });
    for_each_neighbour_pair([&](uint32_t i, uint32_t j, IVec2 line) {
      const float step = std::abs(lowest_[i].z - lowest_[j].z);
      if (step <= kStepMetres || (step <= largest_step(line) && !on_edge[i] && !on_edge[j])) patches.join(i, j);
    });
    patch_of_.assign(plan_.count(), kNoIndex);
    for (const uint32_t i : occupied_) {
      const uint32_t root = patches.root(i);
      if (patch_of_[root] == kNoIndex) {
        patch_of_[root] = static_cast<uint32_t>(cells_of_.size());
        cells_of_.emplace_back();
      }
      patch_of_[i] = patch_of_[root];
      cells_of_[patch_of_[i]].push_back(i);
    }
  }

  // The largest patch of each island is ground. Then, wave by wave, a patch that meets ground is ground unless it
  // stands above the ground on more of their common edge than it lies below it or below a patch not yet known: a
  // hillside stepped too steeply for one patch lies below the patch above it. One that meets no ground stays unknown.
  std::vector<Status> decide_by_meetings() const {
    std::vector<Status> status(cells_of_.size(), Status::Unknown);
    if (status.empty()) return status;
    std::vector<Meeting> meetings;
    for_each_neighbour_pair([&](uint32_t i, uint32_t j, IVec2) {
      const uint32_t a = patch_of_[i], b = patch_of_[j];
      if (a == b) return;
      meetings.push_back({a, b, lowest_[i].z > lowest_[j].z});
      meetings.push_back({b, a, lowest_[j].z > lowest_[i].z});
    });
    std::ranges::sort(meetings);
    std::vector<size_t> first(cells_of_.size() + 1, meetings.size());
    for (size_t m = meetings.size(); m-- > 0;) first[meetings[m].patch] = m;
    for (size_t patch = cells_of_.size(); patch-- > 0;) first[patch] = std::min(first[patch], first[patch + 1]);

    // Patches that meet form islands of the plan, which empty land parts; each island's largest patch is ground.
    Patches islands{std::vector<uint32_t>(cells_of_.size())};
    std::iota(islands.parent.begin(), islands.parent.end(), 0);
    for (const Meeting& meeting : meetings) islands.join(meeting.patch, meeting.other);
    std::vector<uint32_t> largest(cells_of_.size(), kNoIndex);
    for (uint32_t patch = 0; patch < cells_of_.size(); ++patch) {
      uint32_t& root = largest[islands.root(patch)];
      if (root == kNoIndex || cells_of_[patch].size() > cells_of_[root].size()) root = patch;
    }
    std::vector<uint32_t> wave;
    for (const uint32_t patch : largest) {
      if (patch != kNoIndex) wave.push_back(patch), status[patch] = Status::Ground;
    }
    // A patch that stands above the ground it meets but below a patch not yet known waits until that patch is known:
    // a roof below a taller one beside it is no hillside. When nothing else is left to decide, the waiting patches
    // are taken for hillsides.
    std::vector<uint32_t> waiting;
    bool stuck = false;
    while (!wave.empty() || !waiting.empty()) {
      std::vector<uint32_t> reached = waiting;
      for (const uint32_t patch : wave) {
        for (size_t m = first[patch]; m < first[patch + 1]; ++m) {
          if (status[meetings[m].other] == Status::Unknown) reached.push_back(meetings[m].other);
        }
      }
      std::ranges::sort(reached);
      reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
      std::vector<Status> decided(reached.size());
      for (size_t r = 0; r < reached.size(); ++r) {
        int above_ground = 0, below_unknown = 0;
        for (size_t m = first[reached[r]]; m < first[reached[r] + 1]; ++m) {
          const Status other = status[meetings[m].other];
          if (other == Status::Ground) above_ground += meetings[m].higher ? 1 : -1;
          if (other == Status::Unknown && !meetings[m].higher) ++below_unknown;
        }
        if (above_ground <= 0) {
          decided[r] = Status::Ground;
        } else if (above_ground > below_unknown) {
          decided[r] = Status::Raised;
        } else {
          decided[r] = stuck ? Status::Ground : Status::Unknown;
        }
      }
      wave.clear();
      waiting.clear();
      for (size_t r = 0; r < reached.size(); ++r) {
        status[reached[r]] = decided[r];
        if (decided[r] == Status::Ground) wave.push_back(reached[r]);
        if (decided[r] == Status::Unknown) waiting.push_back(reached[r]);
      }
      stuck = waiting.size() == reached.size();
    }
    return status;
  }

  // The plane at the centre of a ground cell through the lowest points of the ground cells around it, so that a slope
  // does not sink the ground to the downhill corner of every cell: its height there and its rise per metre.
  std::pair<float, Vec2> centre_plane(size_t i, std::span<const uint8_t> ground) const {
    constexpr size_t kLeastPoints = 4;
    const Around around = lowest_around(i, [&](size_t other) { return ground[other] != 0; });
    const size_t count = around.count;
    const std::pair<float, Vec2> own{lowest_[i].z, Vec2(0)};
    if (count < kLeastPoints) return own;
    auto plane = fit_plane(around, count);
    if (!plane) return own;
    const auto off = [&](size_t k) { return off_plane(*plane, around.points[k]); };
    size_t worst = 0;
    for (size_t k = 1; k < count; ++k) worst = off(k) > off(worst) ? k : worst;
    if (off(worst) > kOutlierMetres && count > kLeastPoints) plane = fit_plane(around, worst);
    if (!plane) return own;
    double least = kInfinity, most = -kInfinity;
    for (size_t k = 0; k < count; ++k) {
      least = std::min(least, around.points[k].z);
      most = std::max(most, around.points[k].z);
    }
    const Vec2 rise = glm::clamp(Vec2((*plane)[1], (*plane)[2]), -kStepPerMetre, kStepPerMetre);
    const double reach = kStepPerMetre * cell_;
    return {static_cast<float>(std::clamp((*plane)[0], least - reach, most + reach)), rise};
  }

  // Ground cells keep the heights of their planes; every other cell takes, along each of the four lines through it,
  // the height between the nearest ground cells on either side, weighing short spans most. Where a line meets ground
  // on one side only, it carries on that side's plane, and counts a little.
  std::vector<float> interpolated(const std::vector<Status>& status) const {
    std::vector<uint8_t> ground(plan_.count(), 0);
    for (const uint32_t i : occupied_) ground[i] = status[patch_of_[i]] == Status::Ground;
    std::vector<float> heights(plan_.count(), kInfinity);
    std::vector<Vec2> rises(plan_.count());
    parallel_for(occupied_.size(), [&](size_t k) {
      if (ground[occupied_[k]])
        std::tie(heights[occupied_[k]], rises[occupied_[k]]) = centre_plane(occupied_[k], ground);
    });

    // The nearest ground cell on one side: its height, its rise per metre towards the cell, and how far it is.
    struct Reach {
      float height = 0;
      float rise = 0;
      float length = kInfinity;

      float carried() const { return height + rise * length; }
    };
    std::vector<float> weights(plan_.count(), 0), sums(plan_.count(), 0);
    std::vector<Reach> before(plan_.count()), after(plan_.count());
    for (const IVec2 line : kLines) {
      const float length = step_length(line);
      const Vec2 unit = glm::normalize(Vec2(line));
      // Visits every cell after the one that `direction` puts before it on the line.
      const auto sweep = [&](int direction, auto&& visit) {
        for (size_t n = 0; n < plan_.count(); ++n) {
          const int row = static_cast<int>(n / plan_.size.x), column = static_cast<int>(n % plan_.size.x);
          const bool backwards_in_row = (line.x < 0) == (direction > 0);
          const IVec2 place(backwards_in_row ? plan_.size.x - 1 - column : column,
                            direction > 0 ? row : plan_.size.y - 1 - row);
          const IVec2 from = place - direction * line;
          const size_t k = plan_.index(place);
          if (plan_.contains(from)) {
            const size_t i = plan_.index(from);
            Reach& reach = direction > 0 ? before[k] : after[k];
            const Reach& last = direction > 0 ? before[i] : after[i];
            reach = ground[i] ? Reach{heights[i], direction * glm::dot(rises[i], unit), length}
                              : Reach{last.height, last.rise, last.length + length};
          }
          visit(k);
        }
      };
      sweep(1, [](size_t) {});
      sweep(-1, [&](size_t k) {
        if (ground[k]) return;
        const Reach a = before[k], b = after[k];
        if (std::isfinite(a.length) && std::isfinite(b.length)) {
          const float span = a.length + b.length;
          weights[k] += 1 / (span * span);
          sums[k] += (a.height * b.length + b.height * a.length) / (span * span * span);
        } else if (std::isfinite(a.length) || std::isfinite(b.length)) {
          const Reach one = std::isfinite(a.length) ? a : b;
          const float weight = 0.25f / (one.length * one.length);
          weights[k] += weight;
          sums[k] += one.carried() * weight;
        }
      });
      std::ranges::fill(before, Reach{});
      std::ranges::fill(after, Reach{});
    }

    float fallback = kInfinity;
    for (const uint32_t i : occupied_) fallback = std::min(fallback, lowest_[i].z);
    parallel_for(plan_.count(), [&](size_t k) {
      if (!ground[k]) heights[k] = weights[k] > 0 ? sums[k] / weights[k] : fallback;
    });
    for (int pass = 0; pass < kRisePasses; ++pass) rise_to_lowest_points(heights, ground);
    return heights;
  }

  // Raises the heights at the cell centres where the bilinear lookup leaves the lowest points of ground cells above
  // the ground: each centre by the mean of the raises that the points around it ask of it, each weighed as the lookup
  // weighs that centre for that point, as in one level of the multilevel B-spline approximation of scattered data
  // (Lee, Wolberg and Shin, 1997) with bilinear pieces.
  void rise_to_lowest_points(std::vector<float>& heights, std::span<const uint8_t> ground) const {
    std::vector<float> raised(plan_.count(), 0), weights(plan_.count(), 0);
    for (const uint32_t i : occupied_) {
      if (!ground[i]) continue;
      const Vec3 low = lowest_[i];
      const Vec2 from_centres = Vec2(low) / cell_ - 0.5f;
      const IVec2 first = IVec2(glm::floor(from_centres)) - plan_.first;
      const Vec2 f = from_centres - glm::floor(from_centres);
      const std::array<float, 4> weight = {(1 - f.x) * (1 - f.y), f.x * (1 - f.y), (1 - f.x) * f.y, f.x * f.y};
      std::array<size_t, 4> corner;
      float lookup = 0, squares = 0;
      bool inside = true;
      for (int c = 0; c < 4; ++c) {
        const IVec2 place = first + IVec2(c % 2, c / 2);
        inside = inside && plan_.contains(place);
        if (!inside) break;
        corner[c] = plan_.index(place);
        lookup += weight[c] * heights[corner[c]];
        squares += weight[c] * weight[c];
      }
      // A point that the ground already passes through or over asks for no raise, and counts as such.
      const float rise = std::clamp(low.z - lookup, 0.0f, kRiseToPointMetres);
      if (!inside || !(squares > 0)) continue;
      for (int c = 0; c < 4; ++c) {
        raised[corner[c]] += weight[c] * weight[c] * weight[c] * rise / squares;
        weights[corner[c]] += weight[c] * weight[c];
      }
    }
    for (size_t k = 0; k < heights.size(); ++k) {
      if (weights[k] > 0) heights[k] += raised[k] / weights[k];
    }
  }

  float cell_;
  PlanRect plan_;
  std::vector<Vec3> lowest_;  // Plan position and height of the lowest representative, by cell.
  std::vector<uint32_t> occupied_;
  std::vector<uint32_t> patch_of_;
  std::vector<std::vector<uint32_t>> cells_of_;
};

}  // namespace

AerialScale aerial_scale(Positions reps, Vec3 up, float voxel) {
  const FeatureRadii dense = voxel_radii(voxel);
  const size_t columns = partition_plan(reps, up_frame(up), kDensityCellMetres).cells.size();
  const float density = static_cast<float>(reps.size()) / (columns * kDensityCellMetres * kDensityCellMetres);
  if (!(density > 0)) return {density, kLowestGroundCellMetres, dense};
  const float measured = std::max(density, kLeastDensity);
  const auto radius = [&](float points) { return std::sqrt(points / (kPi * measured)); };
  return {density,
          std::max(kLowestGroundCellMetres, std::sqrt(kGroundCellPoints / measured)),
          {std::max(dense.near, radius(kNearPoints)), std::max(dense.wide, radius(kWidePoints))}};
}

GroundGrid aerial_ground(Positions reps, Vec3 up, float cell, double max_cells) {
  const UpFrame frame = up_frame(up);
  Vec2 low(kInfinity), high(-kInfinity);
  for (const Vec3 rep : reps) {
    low = glm::min(low, frame.plan(rep));
    high = glm::max(high, frame.plan(rep));
  }
  if (reps.empty()) return {{}, {}, cell, frame, true};
  const float asked = cell;
  while (cells_across(low.x, high.x, cell) * cells_across(low.y, high.y, cell) > max_cells) cell *= 2;
  if (cell != asked) {
    log::info("qeb_core::classify", "the aerial ground is measured in cells of {} m, not {} m, to stay within {} cells",
              cell, asked, max_cells);
  }
  const IVec2 first(floor_key({low / cell, 0}));
  const IVec2 last(floor_key({high / cell, 0}));
  const PlanRect plan{first, last - first + 1};
  AerialGround ground(reps, frame, cell, plan);
  const std::vector<float> surface = ground.surface();

  // Only the cells next to an occupied one are ever looked up.
  const auto& occupied = ground.occupied();
  CellIndex kept = cells_beside(plan, occupied.size(), [&](size_t i) { return plan.place(occupied[i]); });
  std::vector<float> heights =
      parallel_map(kept.size(), [&](size_t i) { return surface[plan.index(plan.place_of(kept.keys()[i]))]; });
  return {std::move(kept), std::move(heights), cell, frame, true};
}

}  // namespace qeb
