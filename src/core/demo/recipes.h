#pragma once

// The recipes of the demo scenes. Z is up and units are metres.

#include "core/data/mesh_data.h"
#include "core/demo/builder.h"

namespace qeb {

void build_indoor_room(DemoCloudBuilder& scene);
void build_terrain_city(DemoCloudBuilder& scene);
void build_powerline_corridor(DemoCloudBuilder& scene);
void build_streetscape(DemoCloudBuilder& scene);
void build_factory_pipework(DemoCloudBuilder& scene);
MeshData build_sculpture();

}  // namespace qeb
