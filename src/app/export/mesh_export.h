#pragma once

#include "io/export/glb_writer.h"

namespace qeb {

struct App;

// Writes the latest mesh made from the scene, or else the loaded one, within the frame: as a USD stage if the path's
// extension says so, otherwise as GLB with the cloud's colours baked into a texture where that is possible.
void export_mesh(App& app, const fs::path& path);

// Voxelises the cloud or the splats at the chosen resolution and writes the cubes as GLB, within the frame.
void export_voxels(App& app, const fs::path& path);

struct SplatLodJobResult {
  Result<std::vector<WrittenLevel>> levels;
};

// Meshes the splats at three resolutions in the background, and writes one GLB for each beside `path`.
void start_splat_lod(App& app, const fs::path& path);
void poll_splat_lod(App& app);

}  // namespace qeb
