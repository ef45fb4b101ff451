#include "core/grid/interval.h"
#include "core/grid/union_find.h"
#include "core/powerline/cleanup.h"

namespace qeb {
namespace {

constexpr float kColumnMetres = 0.5f;
constexpr float kMaxFootprintMetres = 2;
constexpr float kWireCellMetres = 2;

bool is_natural(uint8_t id) { return id == powerline_class::Ground || id == powerline_class::Vegetation; }

struct Column {
  Interval heights;  // Above ground.
  uint32_t count = 0;
  uint32_t natural_count = 0;
  uint32_t top_rep = 0;

  void add(uint32_t rep, float height, uint8_t class_id) {
    if (height > heights.max) top_rep = rep;
    heights.add(height);
    ++count;
    natural_count += is_natural(class_id);
  }

  bool could_be_pole() const {
    return count >= 4 && heights.min < 1.5f && heights.length() > 2.5f && 2 * natural_count < count;
  }
};

// The likely pole columns that touch, even at a corner.
IndexLists group_candidates(const CellIndex& cells, std::span<const Column> columns) {
  UnionFind groups = union_find_new(columns.size());
  for (uint32_t own = 0; own < columns.size(); ++own) {
    if (!columns[own].could_be_pole()) continue;
    for (int i = 0; i < 9; ++i) {
      const auto other = cells.find(offset_key(cells.keys()[own], i / 3 - 1, i % 3 - 1));
      if (other && columns[*other].could_be_pole()) groups.union_sets(own, *other);
    }
  }
  return number_sets(groups, [&](uint32_t column) { return columns[column].could_be_pole(); }).members();
}

bool is_slender(std::span<const uint32_t> group, const CellIndex& cells) {
  DBounds footprint;
  for (const uint32_t column : group) footprint.add(cells.keys()[column]);
  return max_component(footprint.size()) * kColumnMetres <= kMaxFootprintMetres;
}

bool is_near(const CellIndex& wire_cells, Vec3 position) {
  const CellKey key = cell_key({}, kWireCellMetres, position);
  for (int i = 0; i < 27; ++i) {
    if (wire_cells.contains(offset_key(key, i % 3 - 1, i / 3 % 3 - 1, i / 9 - 1))) return true;
  }
  return false;
}

}  // namespace

void recover_poles(Positions reps, std::span<const PointFeatures> features, Vec3 up, Classes& rep_classes) {
  const CellPartition plan = partition_plan(reps, up_frame(up), kColumnMetres);
  std::vector<Column> columns(plan.cells.size());
  for (uint32_t rep = 0; rep < reps.size(); ++rep) {
    columns[plan.cell_of[rep]].add(rep, features[rep].height_above_ground, rep_classes[rep]);
  }
  const CellPartition wires = partition_by_key(reps.size(), [&](size_t rep) {
    const bool is_wire = rep_classes[rep] == powerline_class::Powerline;
    return is_wire ? std::optional(cell_key({}, kWireCellMetres, reps[rep])) : std::nullopt;
  });

  const IndexLists groups = group_candidates(plan.cells, columns);
  std::vector<bool> is_pole(columns.size());
  for (size_t i = 0; i < groups.size(); ++i) {
    const uint32_t tallest =
        std::ranges::max(groups[i], {}, [&](uint32_t column) { return columns[column].heights.max; });
    if (!is_slender(groups[i], plan.cells) || !is_near(wires.cells, reps[columns[tallest].top_rep])) continue;
    for (const uint32_t column : groups[i]) is_pole[column] = true;
  }
  for (size_t rep = 0; rep < reps.size(); ++rep) {
    uint8_t& own = rep_classes[rep];
    if (is_pole[plan.cell_of[rep]] && !is_natural(own) && own != powerline_class::Powerline)
      own = powerline_class::Pole;
  }
}

}  // namespace qeb
