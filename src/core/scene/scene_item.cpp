#include "core/scene/scene_item.h"

#include <algorithm>

namespace qeb {

std::optional<SceneItem> take_scene_item(std::vector<SceneItem>& items, uint64_t id) {
  const auto found = std::ranges::find(items, id, &SceneItem::id);
  if (found == items.end()) return std::nullopt;
  SceneItem item = std::move(*found);
  items.erase(found);
  return item;
}

}  // namespace qeb
