#include "core/classify/aerial_ground.h"

#include <array>

#include "base/display.h"
#include "base/log.h"
#include "base/parallel.h"
#include "core/grid/plan_rect.h"
#include "core/grid/quantile.h"
#include "core/grid/union_find.h"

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

enum class Status : uint8_t { Unknown, Ground, Raised };

// Where a patch meets another: which of them is higher there.
struct Meeting {
  uint32_t patch;
  uint32_t other;
  bool higher;

  auto operator<=>(const Meeting&) const = default;
};

// The ground is worked out in the cells of `plan` that hold a representative and in the cells beside them, the only
// ones that the lookup of the ground reaches, so that it takes the memory of its points, not of the rectangle that they
// span. They are numbered in the order of the rectangle's rows.
class AerialGround {
 public:
  AerialGround(Positions reps, const UpFrame& frame, float cell, PlanRect plan) : cell_(cell), plan_(plan) {
    const std::vector<IVec2> place_of =
        parallel_map(reps.size(), [&](size_t r) { return plan.place_of(plan_key(frame, cell, reps[r])); });
    const std::vector<float> floors = stray_floors(reps, frame, place_of);
    // The cells that hold a representative that is not a stray return, and the blocks of cells around them.
    const auto stray = [&](size_t r) {
      return !plan.contains(place_of[r]) || !(frame.height(reps[r]) >= floors[wide_of(place_of[r])]);
    };
    const CellPartition occupied_cells = partition_by_key(reps.size(), [&](size_t r) {
      return stray(r) ? std::nullopt : std::optional(CellKey(plan.first + place_of[r], 0));
    });
    CellPartition blocks = blocks_beside(plan, occupied_cells.cells.size(),
                                         [&](size_t o) { return plan.place_of(occupied_cells.cells.keys()[o]); });
    cells_ = std::move(blocks.cells);
    std::vector<std::pair<size_t, uint32_t>> by_row = parallel_map(cells_.size(), [&](size_t c) {
      return std::pair(plan.index(plan.place_of(cells_.keys()[c])), static_cast<uint32_t>(c));
    });
    std::ranges::sort(by_row);
    number_of_.resize(cells_.size());
    places_.resize(cells_.size());
    for (size_t i = 0; i < by_row.size(); ++i) {
      number_of_[by_row[i].second] = static_cast<uint32_t>(i);
      places_[i] = plan.place_of(cells_.keys()[by_row[i].second]);
    }
    // The number of the cell at k of the block around occupied cell o, counted as in `around_`.
    const auto number = [&](size_t o, int k) {
      const uint32_t cell = blocks.cell_of[9 * o + k];
      return cell == kNoIndex ? kNoIndex : number_of_[cell];
    };
    std::array<uint32_t, 9> none;
    none.fill(kNoIndex);
    around_.assign(cells_.size(), none);
    parallel_for(occupied_cells.cells.size(), [&](size_t o) {
      for (int k = 0; k < 9; ++k) around_[number(o, 4)][k] = number(o, k);
    });
    // Ordered once for the two interpolations.
    parallel_for(
        kLines.size(),
        [&](size_t l) {
          // Along a line of a direction that rises through the rows, the order of the rows is the order of the steps.
          std::vector<std::pair<int64_t, uint32_t>> lines(places_.size());
          for (uint32_t i = 0; i < lines.size(); ++i) lines[i] = {across(l, i), i};
          if (kLines[l].y) std::ranges::sort(lines);
          on_lines_[l].resize(lines.size());
          for (size_t n = 0; n < lines.size(); ++n) on_lines_[l][n] = lines[n].second;
        },
        1);

    lowest_.assign(cells_.size(), Vec3(0, 0, kInfinity));
    for (size_t r = 0; r < reps.size(); ++r) {
      if (occupied_cells.cell_of[r] == kNoIndex) continue;
      const float height = frame.height(reps[r]);
      Vec3& low = lowest_[number(occupied_cells.cell_of[r], 4)];
      if (height < low.z) low = {frame.plan(reps[r]), height};
    }
    for (size_t i = 0; i < lowest_.size(); ++i) {
      if (std::isfinite(lowest_[i].z)) occupied_.push_back(static_cast<uint32_t>(i));
    }
    // Found once for the patches and their meetings.
    for (size_t l = 0; l < kLines.size(); ++l) {
      next_on_line_[l] = parallel_map(occupied_.size(), [&](size_t k) {
        const uint32_t i = occupied_[k];
        for (int steps = 1; steps <= kBridgedCells + 1; ++steps) {
          if (!plan_.contains(places_[i] + steps * kLines[l])) break;
          const std::optional<uint32_t> j = beside(i, steps * kLines[l]);
          if (j && occupied(*j)) return *j;
        }
        return kNoIndex;
      });
    }
  }

  // The cells that the ground is worked out in, and the number of each in `surface`.
  const CellIndex& cells() const { return cells_; }
  uint32_t number_of(uint32_t cell) const { return number_of_[cell]; }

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
  size_t wide_of(IVec2 place) const {
    place /= kStrayCells;
    return static_cast<size_t>(place.y) * (plan_.size.x / kStrayCells + 1) + place.x;
  }

  // For every wide cell, the height below which a point is a stray return.
  std::vector<float> stray_floors(Positions reps, const UpFrame& frame, std::span<const IVec2> place_of) const {
    std::vector<size_t> start((plan_.size.x / kStrayCells + 1) * (plan_.size.y / kStrayCells + 1) + 1, 0);
    for (const IVec2 place : place_of) {
      if (plan_.contains(place)) ++start[wide_of(place) + 1];
    }
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    std::vector<float> heights(reps.size());
    std::vector<size_t> filled(start.begin(), start.end() - 1);
    for (size_t r = 0; r < reps.size(); ++r) {
      if (plan_.contains(place_of[r])) heights[filled[wide_of(place_of[r])]++] = frame.height(reps[r]);
    }
    return parallel_map(start.size() - 1, [&](size_t c) {
      const std::span<float> wide = std::span(heights).subspan(start[c], start[c + 1] - start[c]);
      return wide.empty() ? 0 : quantile(wide, kStrayQuantile) - kStrayBelowMetres;
    });
  }

  // The number of the cell at `place`, when the ground is worked out there.
  std::optional<uint32_t> at(IVec2 place) const {
    if (!plan_.contains(place)) return std::nullopt;
    const std::optional<uint32_t> cell = cells_.find(CellKey(plan_.first + place, 0));
    return cell ? std::optional(number_of_[*cell]) : std::nullopt;
  }
  // The number of the cell `offset` from occupied cell i, when the ground is worked out there.
  std::optional<uint32_t> beside(uint32_t i, IVec2 offset) const {
    if (glm::any(glm::greaterThan(glm::abs(offset), IVec2(1)))) return at(places_[i] + offset);
    const uint32_t other = around_[i][(offset.y + 1) * 3 + offset.x + 1];
    return other == kNoIndex ? std::nullopt : std::optional(other);
  }
  bool occupied(uint32_t i) const { return std::isfinite(lowest_[i].z); }

  // Which of the lines of direction kLines[l] cell i lies on, and how many steps along it.
  int64_t across(size_t l, uint32_t i) const {
    return int64_t{kLines[l].y} * places_[i].x - int64_t{kLines[l].x} * places_[i].y;
  }
  int along(size_t l, uint32_t i) const { return kLines[l].y ? places_[i].y : places_[i].x; }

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
    for (size_t l = 0; l < kLines.size(); ++l) {
      for (size_t k = 0; k < occupied_.size(); ++k) {
        if (next_on_line_[l][k] != kNoIndex) visit(occupied_[k], next_on_line_[l][k], kLines[l]);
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
    const Vec2 centre = (Vec2(places_[i] + plan_.first) + 0.5f) * cell_;
    Around around;
    for (const uint32_t other : around_[i]) {
      if (other == kNoIndex || !counted(other)) continue;
      const Vec3 low = lowest_[other];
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
    const Around around = lowest_around(i, [&](uint32_t other) { return occupied(other); });
    if (around.count < kLeastPoints) return 0;
    const auto plane = fit_plane(around, around.count);
    if (!plane) return 0;
    double sum = 0;
    for (size_t k = 0; k < around.count; ++k) sum += std::pow(off_plane(*plane, around.points[k]), 2);
    return static_cast<float>(std::sqrt(sum / around.count));
  }

  void find_patches() {
    UnionFind patches = union_find_new(lowest_.size());
    const std::vector<uint8_t> on_edge = parallel_map(lowest_.size(), [&](size_t i) -> uint8_t {
      return occupied(static_cast<uint32_t>(i)) && plane_misfit(i) > kEdgeMisfitMetres;
    });
    for_each_neighbour_pair([&](uint32_t i, uint32_t j, IVec2 line) {
      const float step = std::abs(lowest_[i].z - lowest_[j].z);
      if (step <= kStepMetres || (step <= largest_step(line) && !on_edge[i] && !on_edge[j])) patches.union_sets(i, j);
    });
    patch_of_.assign(lowest_.size(), kNoIndex);
    for (const uint32_t i : occupied_) {
      const uint32_t root = patches.find_root(i);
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
    UnionFind islands = union_find_new(cells_of_.size());
    for (const Meeting& meeting : meetings) islands.union_sets(meeting.patch, meeting.other);
    std::vector<uint32_t> largest(cells_of_.size(), kNoIndex);
    for (uint32_t patch = 0; patch < cells_of_.size(); ++patch) {
      uint32_t& root = largest[islands.find_root(patch)];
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
    const Around around = lowest_around(i, [&](uint32_t other) { return ground[other] != 0; });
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
    const size_t count = lowest_.size();
    std::vector<uint8_t> ground(count, 0);
    for (const uint32_t i : occupied_) ground[i] = status[patch_of_[i]] == Status::Ground;
    std::vector<float> heights(count, kInfinity);
    std::vector<Vec2> rises(count);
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
    std::vector<float> weights(count, 0), sums(count, 0);
    std::vector<Reach> before(count), after(count);
    for (size_t l = 0; l < kLines.size(); ++l) {
      const float length = step_length(kLines[l]);
      const Vec2 unit = glm::normalize(Vec2(kLines[l]));
      const std::vector<uint32_t>& order = on_lines_[l];
      // Carries the nearest ground cell along every line, forwards or backwards, into each cell from the cell before
      // it, step by step over the cells between, where no lookup reaches and there is no ground.
      const auto sweep = [&](int direction, std::vector<Reach>& reaches) {
        for (size_t n = 1; n < count; ++n) {
          const uint32_t i = order[direction > 0 ? n - 1 : count - n];
          const uint32_t k = order[direction > 0 ? n : count - 1 - n];
          if (across(l, i) != across(l, k)) continue;
          Reach reach = ground[i] ? Reach{heights[i], direction * glm::dot(rises[i], unit), length}
                                  : Reach{reaches[i].height, reaches[i].rise, reaches[i].length + length};
          for (int step = std::abs(along(l, k) - along(l, i)); step > 1 && std::isfinite(reach.length); --step) {
            reach.length += length;
          }
          reaches[k] = reach;
        }
      };
      sweep(1, before);
      sweep(-1, after);
      for (size_t k = 0; k < count; ++k) {
        if (ground[k]) continue;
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
      }
      std::ranges::fill(before, Reach{});
      std::ranges::fill(after, Reach{});
    }

    float fallback = kInfinity;
    for (const uint32_t i : occupied_) fallback = std::min(fallback, lowest_[i].z);
    parallel_for(count, [&](size_t k) {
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
    std::vector<float> raised(heights.size(), 0), weights(heights.size(), 0);
    for (const uint32_t i : occupied_) {
      if (!ground[i]) continue;
      const Vec3 low = lowest_[i];
      const Vec2 from_centres = Vec2(low) / cell_ - 0.5f;
      const IVec2 first = IVec2(glm::floor(from_centres)) - plan_.first;
      const Vec2 f = from_centres - glm::floor(from_centres);
      const std::array<float, 4> weight = {(1 - f.x) * (1 - f.y), f.x * (1 - f.y), (1 - f.x) * f.y, f.x * f.y};
      std::array<uint32_t, 4> corner;
      float lookup = 0, squares = 0;
      bool inside = true;
      for (int c = 0; c < 4; ++c) {
        const std::optional<uint32_t> at_corner = beside(i, first + IVec2(c % 2, c / 2) - places_[i]);
        inside = inside && at_corner;
        if (!inside) break;
        corner[c] = *at_corner;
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
  CellIndex cells_;
  std::vector<uint32_t> number_of_;  // By cell of `cells_`.
  std::vector<IVec2> places_;        // By number, as are the vectors below.
  // The cells of the 3 × 3 block around each occupied cell, kNoIndex where there is none.
  std::vector<std::array<uint32_t, 9>> around_;
  // The cells in the order of the lines of each direction of kLines, line by line and along each line step by step.
  std::array<std::vector<uint32_t>, kLines.size()> on_lines_;
  std::vector<Vec3> lowest_;  // Plan position and height of the lowest representative; +∞ where there is none.
  std::vector<uint32_t> occupied_;
  // For each line of kLines, the next occupied cell along it from each of `occupied_` within kBridgedCells empty ones;
  // kNoIndex for none.
  std::array<std::vector<uint32_t>, kLines.size()> next_on_line_;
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
  // The ground is carried along the lines of the plan step by step over the empty cells of the rectangle, so the time
  // that takes, though not the memory, grows with the rectangle, which is therefore bounded.
  const float asked = cell;
  while (cells_across(low.x, high.x, cell) * cells_across(low.y, high.y, cell) > max_cells) cell *= 2;
  if (cell != asked) {
    log::info("qeb_core::classify",
              "the aerial ground is measured in cells of {:.2f} m, not {:.2f} m, to stay within {} cells", cell, asked,
              format_thousands(static_cast<uint64_t>(max_cells)));
  }
  const IVec2 first(floor_key({low / cell, 0}));
  const IVec2 last(floor_key({high / cell, 0}));
  const PlanRect plan{first, last - first + 1};
  AerialGround ground(reps, frame, cell, plan);
  const std::vector<float> surface = ground.surface();
  std::vector<float> heights = parallel_map(
      ground.cells().size(), [&](size_t i) { return surface[ground.number_of(static_cast<uint32_t>(i))]; });
  return {ground.cells(), std::move(heights), cell, frame, true};
}

}  // namespace qeb
