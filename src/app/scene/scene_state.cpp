#include "app/scene/scene_state.h"

#include "app/graph/graph_state.h"
#include "app/measure/measure_state.h"
#include "app/panorama/e57_photos.h"
#include "app/panorama/panorama_state.h"
#include "app/placing/placing.h"
#include "app/review/review_state.h"

namespace qeb {

SceneState::SceneState() = default;
SceneState::SceneState(SceneState&&) noexcept = default;
SceneState& SceneState::operator=(SceneState&&) noexcept = default;
SceneState::~SceneState() = default;

std::optional<fs::path> SceneState::cache_source() const {
  if (!source_path || is_preview) return std::nullopt;
  const auto placement = layer_placements.find(items.front().id);
  return placement == layer_placements.end() || placement->second.is_neutral() ? source_path : std::nullopt;
}

const SceneItem* SceneState::find_item(uint64_t id) const {
  const auto found = std::ranges::find(items, id, &SceneItem::id);
  return found == items.end() ? nullptr : &*found;
}

SceneItem* SceneState::find_item(uint64_t id) { return const_cast<SceneItem*>(std::as_const(*this).find_item(id)); }

std::optional<size_t> SceneState::layer_index(uint64_t id) const {
  const auto found = std::ranges::find(comparison_layers, id, &ComparisonLayer::item_id);
  return found == comparison_layers.end() ? std::nullopt : std::optional(found - comparison_layers.begin());
}

Bounds SceneState::display_bounds() const { return to_display(up_axis, scene_bounds); }

}  // namespace qeb
