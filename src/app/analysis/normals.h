#pragma once

#include <cstddef>

namespace qeb {

struct App;
struct SceneState;

// The representatives that the normals of a whole cloud are fitted on.
inline constexpr size_t kCloudNormalReps = 600'000;

// Takes the cloud's normals from their cache, or starts estimating them. Does nothing if they are there or on their
// way.
void start_normals(App& app);

void poll_normals(App& app);

// Blocks until the cloud has normals. False if there is no cloud, or not enough memory.
bool compute_normals_now(SceneState& scene);

// Called every frame: while surfels are on, sees to it that the renderer gets the normals they need.
void supply_surfel_normals(App& app);

}  // namespace qeb
