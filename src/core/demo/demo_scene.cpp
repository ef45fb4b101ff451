#include "core/demo/demo_scene.h"

#include "core/demo/recipes.h"

namespace qeb {
namespace {

struct SceneInfo {
  std::string_view menu_label;
  std::string_view dataset_name;
  uint64_t seed;
  void (*cloud_recipe)(DemoCloudBuilder&);
};

constexpr SceneInfo kScenes[] = {
    {"Indoor room (point cloud)", "Indoor room (demo)", 486543925, build_indoor_room},
    {"Terrain city (point cloud)", "Demo — Terrain city", 49535, build_terrain_city},
    {"Powerline corridor (point cloud)", "Demo — Powerline corridor", 36887, build_powerline_corridor},
    {"Streetscape (point cloud)", "Streetscape (demo)", 360167, build_streetscape},
    {"Factory pipework (point cloud)", "Factory pipework (demo)", 1027185, build_factory_pipework},
    {"Sculpture (mesh)", "Demo — Sculpture", 0, nullptr},
};

const SceneInfo& info_of(DemoScene scene) { return at(kScenes, std::to_underlying(scene)); }

}  // namespace

std::string_view demo_menu_label(DemoScene scene) { return info_of(scene).menu_label; }

std::string_view demo_dataset_name(DemoScene scene) { return info_of(scene).dataset_name; }

LoadedData generate_demo_data(DemoScene scene) {
  if (scene == DemoScene::Sculpture) return build_sculpture();
  return generate_demo_cloud(scene);
}

PointCloud generate_demo_cloud(DemoScene scene) {
  const SceneInfo& info = info_of(scene);
  if (!info.cloud_recipe) panic("{} is not a point cloud", info.dataset_name);
  DemoCloudBuilder builder(info.seed);
  info.cloud_recipe(builder);
  return std::move(builder).finish();
}

float demo_view_radius(DemoScene scene, const Bounds& bounds) {
  constexpr float kCloudFraming = 0.7f;
  const float radius = bounds.empty() ? 1 : std::max(bounds.diagonal() / 2, 1.0f);
  return scene == DemoScene::Sculpture ? radius : kCloudFraming * radius;
}

}  // namespace qeb
