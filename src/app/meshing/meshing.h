#pragma once

// Meshes made from the scene's points. The scene holds one at a time, and each replaces the last.

#include <cstdint>

namespace qeb {

struct App;

// The most points of a cloud that surface reconstruction works on.
inline constexpr uint64_t kSurfacePoints = 800'000;

// One flat polygon per planar segment, built within the frame.
void mesh_segments(App& app);

// These do nothing without points, or while their job runs.
void start_poisson(App& app);
void start_clean_mesh(App& app);

// A rough figure for the window that starts the reconstruction.
double poisson_seconds_estimate(const App& app);

void poll_meshers(App& app);

}  // namespace qeb
