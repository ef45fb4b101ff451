#pragma once

namespace qeb {

struct App;

// Turns the voxel view on and builds its cubes, in the colours of the view, at the chosen resolution.
void start_voxelize(App& app);

void hide_voxel_view(App& app);

void poll_voxels(App& app);

}  // namespace qeb
