#pragma once

#include "core/demo/demo_scene.h"
#include "io/load.h"

namespace qeb::bench {

// The demo clouds, which a case reads from "demo:" and one of these names.
inline constexpr std::pair<std::string_view, DemoScene> kDemoClouds[] = {
    {"indoor-room", DemoScene::IndoorRoom},
    {"terrain-city", DemoScene::TerrainCity},
    {"powerline-corridor", DemoScene::PowerlineCorridor},
    {"streetscape", DemoScene::Streetscape},
    {"factory-pipework", DemoScene::FactoryPipework},
};

inline Result<PointCloud> load_points(const fs::path& path) {
  if (const std::string_view name = path.native(); name.starts_with("demo:")) {
    for (const auto& [demo_name, scene] : kDemoClouds) {
      if (name.substr(5) == demo_name) return generate_demo_cloud(scene);
    }
    return fail("there is no demo cloud {}", name);
  }
  Progress progress;
  LoadedData data = QEB_TRY(load_file(path, progress));
  if (!std::holds_alternative<PointCloud>(data)) return fail("{} is not a point cloud", path);
  return std::get<PointCloud>(std::move(data));
}

}  // namespace qeb::bench
