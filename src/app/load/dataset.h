#pragma once

#include <string>
#include <variant>

#include "app/view/view_sphere.h"
#include "base/progress.h"
#include "core/data/loaded_data.h"
#include "core/scene/scene_item.h"
#include "core/store/point_store.h"

namespace qeb {

// Everything a new scene or layer is made from.
struct LoadedDataset {
  std::string name;
  std::variant<PointStore, SplatSet, MeshData> data;
  ViewSphere view_sphere;
  std::vector<SourceCamera> source_cameras;

  const Extent& extent() const;
  LayerKind kind() const;

  // Points, splats or vertices.
  uint64_t count() const;
};

// Indexes a cloud, and finds the sphere that frames the data.
Result<LoadedDataset> make_dataset(std::string name, LoadedData data, Progress* progress = nullptr);

// The same for a cloud that is indexed already.
LoadedDataset make_dataset(std::string name, PointStore store);

}  // namespace qeb
