#include "app/meshing/meshing.h"

#include "app/analysis/primary_points.h"
#include "app/app.h"
#include "app/scene/layers.h"
#include "base/display.h"
#include "core/lod/sample.h"
#include "core/meshing/reconstruct.h"
#include "core/meshing/sampling.h"
#include "core/meshing/segment_mesh.h"
#include "core/segment/normals.h"
#include "core/segment/segment_colour.h"
#include "core/store/unpack.h"

namespace qeb {
namespace {

// The outer optional is the job's; the inner one is empty when the points hold no surface.
using MeshJobResult = std::optional<std::optional<MeshData>>;

constexpr size_t kSurfaceNormalReps = 400'000;
constexpr int kNeutralSplatDepth = 7;

struct CleanMeshDetail {
  uint64_t points;
  float detail_factor;
};
constexpr CleanMeshDetail kFastCleanMesh{200'000, 2.2f};
constexpr CleanMeshDetail kBalancedCleanMesh{500'000, 1.4f};

MeshJobResult finished(std::optional<MeshData> mesh) { return MeshJobResult(std::in_place, std::move(mesh)); }

// A mesh of a cloud takes its colours from the points, so it has colours of its own only where the cloud has.
MeshJobResult finished(std::optional<MeshData> mesh, const PointStore& of) {
  if (mesh) mesh->has_colours = of.has_colours;
  return finished(std::move(mesh));
}

MeshJobResult reconstruct_cloud(const PointStore& store, const PerPoint<Vec3>& known_normals, int depth,
                                Progress& progress) {
  const auto nodes = sample_nodes(store, kSurfacePoints);
  const auto sample = gather_nodes<LargeVector<PackedPoint>>(nodes, store.points.slice());
  const auto positions = positions_of(sample);
  const auto normals = known_normals ? gather_nodes<std::vector<Vec3>>(nodes, std::span(*known_normals))
                                     : estimate_normals(positions, kSurfaceNormalReps);
  if (progress.cancelled()) return std::nullopt;

  const float longest_side = std::max(max_component(store.bounds().size()), 1.0f);
  const float cell = std::clamp(std::ldexp(longest_side, -(depth + 4)), 0.01f, 1.0f);
  const auto colours = parallel_map(sample.size(), [&](size_t i) { return Rgba8(rgb_of(sample[i].color), 255); });
  return finished(reconstruct_surface(positions, normals, colours, cell, store.origin, progress), store);
}

MeshJobResult reconstruct_splats(const SplatSet& splats, int depth, Progress& progress) {
  progress.advance_to(Progress::kPerMille / 10);
  if (progress.cancelled()) return std::nullopt;
  return finished(mesh_splats_once(splats, std::ldexp(base_splat_cell(splats), kNeutralSplatDepth - depth)));
}

MeshJobResult clean_mesh_job(const PrimaryPoints& points, uint64_t budget, const MeshCleanSettings& settings) {
  if (points.splats) {
    const OrientedSamples samples = splats_to_points(*points.splats, budget);
    return finished(clean_mesh(samples.positions, samples.colours, samples.origin, settings));
  }
  const PointStore& store = *points.store;
  const auto sample = gather_nodes<LargeVector<PackedPoint>>(sample_nodes(store, budget), store.points.slice());
  const auto colours = parallel_map(sample.size(), [&](size_t i) { return rgb_of(sample[i].color); });
  return finished(clean_mesh(positions_of(sample), colours, store.origin, settings), store);
}

// How a derived mesh joins the scene.
struct MeshArrival {
  std::string_view item_name;
  std::string_view status_prefix;
  bool hides_points;
};

void show_derived_mesh(App& app, MeshData mesh, const MeshArrival& arrival) {
  SceneState& scene = app.scene;
  const MeshData& shown = *(scene.derived.segment_mesh = std::make_shared<const MeshData>(std::move(mesh)));
  app.renderer.set_mesh(shown);
  std::erase_if(scene.items, [](const SceneItem& item) { return item.kind == LayerKind::Mesh; });
  for (const SceneItem& item : scene.items) {
    if (arrival.hides_points && item.visible) toggle_item_visibility(app, item.id);
  }
  add_scene_item(app, std::string(arrival.item_name), LayerKind::Mesh, shown, shown.positions.size());
  app.messages.status("{} {} triangles. The Scene eyes toggle mesh and cloud.", arrival.status_prefix,
                      format_thousands(shown.triangle_count()));
}

// A segment takes the colour of its last point's class, or its own colour if there are no classes.
std::vector<Rgb8> segment_colours(const Labels& labels, const Taxonomy& taxonomy) {
  auto colours = parallel_map(std::max<uint64_t>(labels.seg_count, 1), [](size_t id) { return segment_colour(id); });
  const auto& segments = *labels.segment_labels;
  if (!labels.class_labels || labels.class_labels->size() != segments.size()) return colours;
  std::vector<uint8_t> class_of(colours.size());
  for (size_t i = 0; i < segments.size(); ++i) {
    if (segments[i] < class_of.size()) class_of[segments[i]] = (*labels.class_labels)[i];
  }
  std::ranges::transform(class_of, colours.begin(), [&](uint8_t id) {
    return taxonomy.class_colour(std::min<size_t>(id, taxonomy.class_count() - 1));
  });
  return colours;
}

void poll_surface(App& app) {
  auto polled = app.scene.jobs.surface.poll();
  if (polled.status == JobStatus::Died) return app.messages.notify_error("Poisson reconstruction failed.");
  if (!polled.ended()) return;
  if (polled.result && *polled.result) {
    return show_derived_mesh(app, **std::move(polled.result), {"Poisson mesh", "Poisson surface:", false});
  }
  if (polled.cancel_requested) return app.messages.status("Cancelled.");
  app.messages.status("Poisson reconstruction produced no surface (too few points?).");
}

void poll_clean_mesh(App& app) {
  auto polled = app.scene.jobs.clean_mesh.poll();
  if (!polled.ended()) return;
  if (!polled.result) return app.messages.status("Clean mesher failed.");
  if (!*polled.result) return app.messages.status("Clean mesher produced no surface (too few points?).");
  show_derived_mesh(app, **std::move(polled.result), {"Clean mesh", "Clean mesh:", true});
}

}  // namespace

void mesh_segments(App& app) {
  const Labels& labels = app.scene.labels;
  if (!labels.segment_labels) return app.messages.status("Segment (or Classify) the scene first, then Mesh Segments.");
  if (!app.scene.has_points()) return app.messages.status("No data to mesh.");
  const PrimaryPoints points(app.scene);
  if (labels.segment_labels->size() != points.count()) {
    return app.messages.status("The segmentation does not match this cloud; segment it again.");
  }

  MeshData mesh =
      mesh_planar_segments(points.positions(), *labels.segment_labels, segment_colours(labels, app.settings.taxonomy));
  if (mesh.indices.empty()) return app.messages.status("No planar segments to mesh.");
  mesh.origin = points.extent().origin;
  show_derived_mesh(app, std::move(mesh), {"Segment mesh", "Meshed segments »", true});
}

void start_poisson(App& app) {
  SceneState& scene = app.scene;
  if (scene.jobs.surface.running() || !scene.has_points()) return;
  scene.jobs.surface.start("qeb-poisson", [points = PrimaryPoints(scene), normals = scene.derived.point_normals,
                                           depth = static_cast<int>(app.settings.poisson_depth)](Progress& progress) {
    return points.store ? reconstruct_cloud(*points.store, normals, depth, progress)
                        : reconstruct_splats(*points.splats, depth, progress);
  });
  app.messages.status("Building surface…");
}

void start_clean_mesh(App& app) {
  SceneState& scene = app.scene;
  if (scene.jobs.clean_mesh.running() || !scene.has_points()) return;
  const CleanMeshDetail detail = app.settings.meshclean_fast ? kFastCleanMesh : kBalancedCleanMesh;
  const MeshCleanSettings settings{.detail_factor = detail.detail_factor,
                                   .open_scan = app.settings.meshclean_open_scan};
  scene.jobs.clean_mesh.start("qeb-meshclean", [points = PrimaryPoints(scene), detail, settings](Progress&) {
    return clean_mesh_job(points, detail.points, settings);
  });
  app.messages.status("Clean mesher running…");
}

double poisson_seconds_estimate(const App& app) {
  constexpr double kPointsPerSecond = 150'000;
  const auto points = static_cast<double>(std::min(app.scene.point_count(), kSurfacePoints));
  return std::max(std::ldexp(points / kPointsPerSecond, static_cast<int>(app.settings.poisson_depth) - 7), 1.0);
}

void poll_meshers(App& app) {
  poll_surface(app);
  poll_clean_mesh(app);
}

}  // namespace qeb
