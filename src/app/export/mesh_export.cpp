#include "app/export/mesh_export.h"

#include "app/app.h"
#include "base/display.h"
#include "base/text.h"
#include "core/meshing/bake.h"
#include "core/meshing/reconstruct.h"
#include "core/scene/voxel_set.h"
#include "core/store/memory_guard.h"
#include "core/store/unpack.h"
#include "io/export/usda_writer.h"

namespace qeb {
namespace {

constexpr uint32_t kBakedTexturePx = 8192;
constexpr uint64_t kBakeBytesPerPoint = 48;  // Positions, colours and the search grid over them.
constexpr uint32_t kSplatLevels = 3;

// The mesh coloured by a texture alone: viewers would multiply the vertex colours into it.
std::optional<MeshData> baked_copy(const MeshData& mesh, Points points) {
  const auto colours = parallel_map(points.size(), [&](size_t i) { return rgb_of(points[i].color); });
  auto baked = bake_mesh_texture(mesh, positions_of(points), colours, kBakedTexturePx);
  if (baked) std::ranges::fill(baked->colors, Rgba8(255));
  return baked;
}

// Returns the status line's note on how the mesh is coloured.
Result<std::string_view> write_mesh(const App& app, const fs::path& path, const MeshData& mesh) {
  const std::string extension = to_lower(path.extension().native());
  if (extension == ".usd" || extension == ".usda") {
    QEB_TRY(write_usda_mesh(path, mesh, app.settings.exp_usd_y_up ? UsdUpAxis::Y : UsdUpAxis::Z));
    return " (vertex colours - USD carries no texture atlas)";
  }

  const auto& store = app.scene.store;
  const bool bakes = store && !mesh.positions.empty() && try_alloc_within_ram(store->point_count, kBakeBytesPerPoint);
  const std::optional<MeshData> baked = bakes ? baked_copy(mesh, store->points.slice()) : std::nullopt;
  QEB_TRY(export_glb_mesh(path, baked ? *baked : mesh));
  if (!bakes) return "";
  return baked ? " with an 8K baked texture" : " (vertex colours — mesh too dense to bake usefully)";
}

Result<std::vector<WrittenLevel>> splat_lod_job(const SplatSet& splats, const fs::path& path, Progress& progress) {
  const auto levels = mesh_splats(splats, kSplatLevels);
  if (!levels) {
    return fail("The splats could not be meshed at any resolution - the scene may be too sparse to close a surface.");
  }
  QEB_TRY(progress.check_cancelled());
  progress.set_fraction(0.9f);
  auto written = QEB_TRY(export_glb_lod_chain(path, *levels));
  progress.set_fraction(1);
  progress.finished = true;
  return written;
}

void announce_levels(Messages& messages, std::span<const WrittenLevel> levels) {
  if (levels.empty()) return messages.status("The chain produced no levels.");
  std::vector<std::string> labels;
  for (const WrittenLevel& level : levels) {
    labels.push_back(fmt::format("LOD{} {} tris", labels.size(), format_thousands(level.triangle_count)));
  }
  messages.status("Wrote {} levels beside {} — {}", levels.size(), levels.front().path, fmt::join(labels, " · "));
}

}  // namespace

void export_mesh(App& app, const fs::path& path) {
  const auto& mesh = app.scene.derived.segment_mesh ? app.scene.derived.segment_mesh : app.scene.scene_mesh;
  if (!mesh) return app.messages.status("Mesh the segments first (Process › Mesh Segments).");
  const auto note = write_mesh(app, path, *mesh);
  if (!note) return app.messages.notify_error("Export failed: {}", note.error().message());
  app.messages.status("Exported mesh ({} tris){} » {}", format_thousands(mesh->triangle_count()), *note, path);
}

void export_voxels(App& app, const fs::path& path) {
  const SceneState& scene = app.scene;
  if (!scene.has_points()) return app.messages.status("No data loaded to voxelize.");
  const uint32_t resolution = app.settings.voxel_res;
  const VoxelSet voxels = scene.store
                              ? voxelize_points(scene.store->points.slice(), scene.store->origin, resolution)
                              : voxelize_points(pack_points(*scene.splats).points, scene.splats->origin, resolution);
  const MeshData cubes = voxels_to_mesh(voxels);
  if (const Status written = export_glb_mesh(path, cubes); !written) {
    return app.messages.status("Export failed: {}", written.error().message());
  }
  app.messages.status("Exported {} voxels ({} tris) » {}", format_thousands(voxels.voxels.size()),
                      format_thousands(cubes.triangle_count()), path);
}

void start_splat_lod(App& app, const fs::path& path) {
  auto& job = app.scene.jobs.splat_lod;
  if (job.running()) return;
  if (!app.scene.splats) return app.messages.notify_warning("Load a gaussian-splat scene first.");
  job.start("qeb-splat-lod", [splats = app.scene.splats, path](Progress& progress) {
    return SplatLodJobResult{splat_lod_job(*splats, path, progress)};
  });
  app.messages.status("Meshing the splats at three resolutions…");
}

void poll_splat_lod(App& app) {
  const auto polled = app.scene.jobs.splat_lod.poll();
  if (!polled.ended()) return;
  if (!polled.result) return app.messages.notify_error("The engine LOD export failed.");
  const auto& levels = polled.result->levels;
  if (levels) return announce_levels(app.messages, *levels);
  if (levels.error().is_cancellation()) return app.messages.status("Engine LOD export cancelled.");
  app.messages.notify_error("{}", levels.error().chain());
}

}  // namespace qeb
