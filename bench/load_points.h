#pragma once

#include "io/load.h"

namespace qeb::bench {

inline Result<PointCloud> load_points(const fs::path& path) {
  Progress progress;
  LoadedData data = QEB_TRY(load_file(path, progress));
  if (!std::holds_alternative<PointCloud>(data)) return fail("{} is not a point cloud", path);
  return std::get<PointCloud>(std::move(data));
}

}  // namespace qeb::bench
