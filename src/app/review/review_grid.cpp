#include "app/review/review_grid.h"

#include <numeric>

namespace qeb {
namespace {

// The share of a component's points that must have one class for it to count as labelled.
constexpr double kUniformShare = 0.95;

void vote_classes(ReviewGrid& grid, std::span<const uint8_t> point_classes) {
  const IndexLists members = group_indices(point_supers(*grid.decomposition), grid.size());
  const auto vote = [&](size_t id) {
    if (members[id].empty()) return;
    std::array<uint32_t, 256> votes{};
    for (const uint32_t point : members[id]) ++votes[point_classes[point]];
    const auto winner = std::ranges::max_element(votes);
    grid.classes[id] = static_cast<uint8_t>(winner - votes.begin());
    grid.uniform[id] = *winner >= kUniformShare * static_cast<double>(members[id].size());
  };
  parallel_for(grid.size(), vote, 16);
}

template <class Measure>
SelectRange full_range(std::span<const PrimSuper> components, Measure measure) {
  if (components.empty()) return {};
  const auto [least, most] = std::ranges::minmax_element(components, {}, measure);
  const double low = measure(*least);
  const double high = measure(*most);
  return {low, high, low, high};
}

SelectFilter select_everything(const PrimDecomposition& decomposition) {
  const auto along = [](Vec3 axis) { return [axis](const PrimSuper& c) { return glm::dot(c.centroid, axis); }; };
  const auto [across_x, across_y] = ground_axes(decomposition);
  return {.height = full_range(decomposition.supers, along(decomposition.up)),
          .points = full_range(decomposition.supers, [](const PrimSuper& c) { return static_cast<double>(c.points); }),
          .patch_x = full_range(decomposition.supers, along(across_x)),
          .patch_y = full_range(decomposition.supers, along(across_y))};
}

bool is_refined(const ReviewGrid& grid, uint32_t id) {
  if (grid.hide_labelled && grid.reviewed[id]) return false;
  switch (grid.filter.kind) {
    case GridFilter::Kind::All: return true;
    case GridFilter::Kind::Class: return grid.classes_as_built[id] == grid.filter.value;
    case GridFilter::Kind::Shape: return std::to_underlying(grid.component(id).kind) == grid.filter.value;
    case GridFilter::Kind::SourceLabel: return grid.source_labels[id] == grid.filter.value;
    case GridFilter::Kind::ToDo: return !grid.reviewed[id];
  }
  return true;
}

// A locked class can be neither given nor taken away.
std::optional<uint8_t> locked_among(const ClassLayerState& class_layers, uint8_t from, uint8_t to) {
  if (class_layers.is_locked(from)) return from;
  return class_layers.is_locked(to) ? std::optional(to) : std::nullopt;
}

void set_class(ReviewGrid& grid, uint32_t id, uint8_t class_id, bool painted) {
  grid.classes[id] = class_id;
  grid.reviewed[id] = grid.painted[id] = painted;
}

}  // namespace

std::pair<Vec3, Vec3> ground_axes(const PrimDecomposition& decomposition) {
  const Vec3 up = glm::abs(decomposition.up);
  return {up.x > 0.5f ? Vec3(0, 0, 1) : Vec3(1, 0, 0), up.y > 0.5f ? Vec3(0, 0, 1) : Vec3(0, 1, 0)};
}

ComponentIds Picks::ids() const {
  ComponentIds ids;
  for (uint32_t id = 0; id < flags_.size() && ids.size() < size_; ++id) {
    if (flags_[id]) ids.push_back(id);
  }
  return ids;
}

ReviewGrid::ReviewGrid(std::shared_ptr<const PrimDecomposition> components, PerPoint<uint8_t> point_classes,
                       uint8_t catch_all)
    : decomposition(std::move(components)),
      catch_all(catch_all),
      classes(decomposition->supers.size(), catch_all),
      reviewed(size()),
      painted(size()),
      uniform(size()),
      order(size()),
      picked(size()),
      select_filter(select_everything(*decomposition)) {
  if (point_classes && point_classes->size() == decomposition->point_component.size()) {
    point_classes_as_built = std::move(point_classes);
    vote_classes(*this, *point_classes_as_built);
  }
  classes_as_built = classes;
  for (const PrimSuper& super : decomposition->supers) {
    const auto members = decomposition->components_of(super);
    source_labels.push_back(members.empty() ? kNoIndex
                                            : at_or(decomposition->component_label, members.front(), kNoIndex));
  }
  std::iota(order.begin(), order.end(), 0u);
  std::ranges::stable_sort(order, std::greater(), [this](uint32_t id) { return component(id).points; });
}

void review_agreeing_components(ReviewGrid& grid) {
  for (uint32_t id = 0; id < grid.size(); ++id)
    grid.reviewed[id] = grid.uniform[id] && grid.classes[id] != grid.catch_all;
}

ComponentIds refined_components(const ReviewGrid& grid) { return shown_components(grid, {}); }

ComponentIds shown_components(const ReviewGrid& grid, const ClassLayerState& class_layers) {
  ComponentIds ids;
  std::ranges::copy_if(grid.order, std::back_inserter(ids),
                       [&](uint32_t id) { return is_refined(grid, id) && class_layers.is_drawn(grid.classes[id]); });
  return ids;
}

std::optional<std::vector<uint8_t>> grid_component_mask(const ReviewGrid& grid) {
  if (!grid.isolate || (grid.filter == GridFilter() && !grid.hide_labelled)) return std::nullopt;
  return parallel_map(grid.size(), [&](size_t id) -> uint8_t { return is_refined(grid, id); });
}

std::optional<std::vector<uint8_t>> point_visibility_mask(const ReviewGrid& grid, const ClassLayerState& class_layers) {
  auto mask = grid_component_mask(grid);
  if (class_layers.draws_all()) return mask;
  if (!mask) mask.emplace(grid.size(), 1);
  for (size_t id = 0; id < grid.size(); ++id) (*mask)[id] &= class_layers.is_drawn(grid.classes[id]);
  return mask;
}

std::vector<uint8_t> painted_point_classes(const ReviewGrid& grid) {
  const PrimDecomposition& decomposition = *grid.decomposition;
  return parallel_map(decomposition.point_component.size(), [&](size_t point) {
    const uint32_t id = super_of_point(decomposition, point);
    if (id < grid.size() && (grid.painted[id] || grid.classes[id] != grid.classes_as_built[id]))
      return grid.classes[id];
    return grid.point_classes_as_built ? (*grid.point_classes_as_built)[point] : grid.catch_all;
  });
}

std::optional<uint8_t> toggle_paint(ReviewGrid& grid, uint32_t id, const ClassLayerState& class_layers) {
  const bool taking_back = grid.classes[id] == grid.active_class && grid.reviewed[id];
  const uint8_t next = taking_back ? grid.classes_as_built[id] : grid.active_class;
  const auto locked = locked_among(class_layers, grid.classes[id], next);
  if (!locked) set_class(grid, id, next, !taking_back);
  return locked;
}

PaintOutcome paint_picked_components(ReviewGrid& grid, const ClassLayerState& class_layers) {
  PaintOutcome outcome;
  for (const uint32_t id : grid.picked.ids()) {
    if (const auto locked = locked_among(class_layers, grid.classes[id], grid.active_class)) {
      outcome.first_locked = outcome.first_locked.value_or(*locked);
      continue;
    }
    set_class(grid, id, grid.active_class, true);
    ++outcome.painted;
  }
  return outcome;
}

}  // namespace qeb
