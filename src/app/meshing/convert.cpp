#include "app/meshing/convert.h"

#include "app/app.h"
#include "app/project/project.h"
#include "app/scene/install.h"
#include "base/display.h"
#include "base/parallel.h"
#include "core/analyze/denoise.h"
#include "core/meshing/sampling.h"
#include "core/store/memory_guard.h"

namespace qeb {
namespace {

// By `conv_denoise_strength`.
constexpr std::array kDenoiseStdMultipliers = {2.5f, 2.0f, 1.5f};

// The samples with their normals, the cloud, and its ordered copy.
constexpr uint64_t kConversionBytesPerPoint = 64;

PointCloud sample_splats(const SplatSet& splats, uint64_t target) {
  const OrientedSamples samples = splats_to_points(splats, target);
  PointCloud cloud{.points = LargeVector<PackedPoint>(samples.positions.size())};
  parallel_for(cloud.points.size(),
               [&](size_t i) { cloud.points[i] = {samples.positions[i], pack_color(samples.colours[i])}; });
  cloud.origin = samples.origin;
  cloud.set_bounds(bounds_of(cloud.points));
  return cloud;
}

PointCloud sample_scene(const SceneState& scene, uint64_t target) {
  if (scene.splats) return sample_splats(*scene.splats, target);
  return sample_mesh_points(scene.scene_mesh ? *scene.scene_mesh : *scene.derived.segment_mesh, target);
}

// Filters a cloud without attributes, unless that would leave nothing. Returns the note for the status line.
std::string remove_noise(PointCloud& cloud, float std_multiplier) {
  const size_t before = cloud.points.size();
  const std::vector<uint8_t> keep = denoise_points(cloud.points, {.std_multiplier = std_multiplier});
  size_t kept = 0;
  for (size_t i = 0; i < before; ++i) {
    if (keep[i]) cloud.points[kept++] = cloud.points[i];
  }
  if (kept > 0) cloud.points.resize(kept);
  cloud.set_bounds(bounds_of(cloud.points));
  return fmt::format(" · denoise {} in / {} kept / {} removed", format_thousands(before),
                     format_thousands(cloud.points.size()), format_thousands(before - cloud.points.size()));
}

}  // namespace

std::string_view conversion_source(const SceneState& scene) {
  if (scene.splats) return "gaussian splats (oriented disk sampling)";
  if (scene.scene_mesh) return "mesh (area-weighted surface sampling)";
  return scene.derived.segment_mesh ? "segment mesh (area-weighted surface sampling)" : "";
}

void convert_to_point_cloud(App& app, double now, IfUnsaved if_unsaved) {
  const Prefs& settings = app.settings;
  if (conversion_source(app.scene).empty()) {
    return app.messages.status("Nothing to convert — load splats or a mesh first.");
  }
  if (if_unsaved == IfUnsaved::Ask && has_unsaved_changes(app)) {
    return request_confirmation(app, pending::Convert{now});
  }
  const auto target = saturate_cast<uint64_t>(settings.conv_target * 1e6);
  if (const Status room = require_memory("this conversion", target, kConversionBytesPerPoint); !room) {
    return app.messages.notify_error("{}", room.error().chain());
  }
  PointCloud cloud = sample_scene(app.scene, target);
  if (cloud.points.empty()) return app.messages.status("Conversion produced no points.");

  const std::string note =
      settings.conv_denoise ? remove_noise(cloud, at(kDenoiseStdMultipliers, settings.conv_denoise_strength)) : "";
  const std::string count = format_thousands(cloud.points.size());
  auto dataset = make_dataset(fmt::format("Sampled cloud ({})", count), std::move(cloud));
  if (!dataset) return app.messages.notify_error("{}", dataset.error().chain());
  dataset->view_sphere = sphere_around(dataset->extent().bounds());
  install_dataset(app, *std::move(dataset), now);
  app.messages.status("Converted to a {}-point cloud{} — segment, classify, voxel and export all apply.", count, note);
}

}  // namespace qeb
