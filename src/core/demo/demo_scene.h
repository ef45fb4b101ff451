#pragma once

// Six datasets made on the spot, so that every feature can be tried without a file. Each repeats byte for byte.

#include <array>
#include <string_view>

#include "core/data/loaded_data.h"

namespace qeb {

enum class DemoScene : uint8_t { IndoorRoom, TerrainCity, PowerlineCorridor, Streetscape, FactoryPipework, Sculpture };

// In menu order.
inline constexpr std::array kDemoScenes{DemoScene::IndoorRoom,        DemoScene::TerrainCity,
                                        DemoScene::PowerlineCorridor, DemoScene::Streetscape,
                                        DemoScene::FactoryPipework,   DemoScene::Sculpture};

// The true classes in the "classification" column of the demo clouds, LAS codes where LAS has one. The indoor room
// uses the ids of the indoor template instead.
namespace demo_class {
enum : int8_t {
  Pavement = 0,
  Ground = 2,
  Vegetation = 5,
  Building = 6,
  Pipework = 7,
  Conductor = 14,
  Tower = 15,
  Car = 90,
  Sign = 121,
  Pole = 124,
  Wire = 125,
  Bin = 127,
};
}

std::string_view demo_menu_label(DemoScene scene);
std::string_view demo_dataset_name(DemoScene scene);

// A mesh for the sculpture; otherwise a cloud, not yet indexed, with the columns "intensity" and "classification".
LoadedData generate_demo_data(DemoScene scene);

// The same for a scene known to be a cloud.
PointCloud generate_demo_cloud(DemoScene scene);

// The radius on which the camera frames the scene. Clouds are framed closer than their bounds suggest.
float demo_view_radius(DemoScene scene, const Bounds& bounds);

}  // namespace qeb
