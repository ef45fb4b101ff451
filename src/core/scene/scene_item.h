#pragma once

#include <glm/mat4x4.hpp>

#include <string>
#include <vector>

#include "core/store/point.h"

namespace qeb {

enum class LayerKind : uint8_t { PointCloud, GaussianSplat, Mesh, Voxels, Bim };

// An entry of the scene list. The renderer holds its geometry.
struct SceneItem : Extent {
  Mat4 transform{1};
  uint64_t id = 0;             // Unique within a run.
  uint64_t element_count = 0;  // Points, splats or vertices.
  std::string name;
  LayerKind kind = LayerKind::PointCloud;
  bool visible = true;
};

// Removes and returns the first item with that id.
std::optional<SceneItem> take_scene_item(std::vector<SceneItem>& items, uint64_t id);

}  // namespace qeb
