#include "app/analysis/voxels.h"

#include "app/analysis/primary_points.h"
#include "app/app.h"
#include "app/colour/point_colours.h"
#include "base/display.h"
#include "core/scene/voxel_set.h"

namespace qeb {
namespace {

VoxelSet voxel_job(const PrimaryPoints& points, uint32_t resolution, const PointColourFn& colour_of) {
  const DVec3 origin = points.extent().origin;
  if (points.store) return voxelize_points(points.store->points.slice(), origin, resolution, colour_of);
  return voxelize_points(pack_points(*points.splats).points, origin, resolution);
}

}  // namespace

void start_voxelize(App& app) {
  SceneState& scene = app.scene;
  if (scene.jobs.voxels.running()) return;
  if (!scene.has_points()) return app.messages.status("Load a dataset before voxelizing.");

  const PointColourFn colour_of = scene.store ? point_colour_source(app).colour_of : nullptr;
  scene.jobs.voxels.start("qeb-voxel", [points = PrimaryPoints(scene), resolution = app.settings.voxel_res,
                                        colour_of](Progress&) { return voxel_job(points, resolution, colour_of); });
  scene.colouring.voxel_view = true;
  app.messages.status("Voxelizing…");
}

void hide_voxel_view(App& app) {
  app.scene.colouring.voxel_view = false;
  app.scene.jobs.voxels.reset();
  app.renderer.set_voxel_view(false);
  // The cubes took the mesh's place in the renderer.
  if (const auto& mesh = app.scene.derived.segment_mesh) app.renderer.set_mesh(*mesh);
  recolour_points(app);
}

void poll_voxels(App& app) {
  const auto polled = app.scene.jobs.voxels.poll();
  if (!polled.ended()) return;
  if (polled.result) {
    app.renderer.set_voxels(*polled.result);
    app.messages.status("Voxelized — {} cubes.", format_thousands(polled.result->voxels.size()));
  } else {
    app.scene.colouring.voxel_view = app.renderer.voxels_shown();
    app.messages.status("Voxelization failed.");
  }
}

}  // namespace qeb
