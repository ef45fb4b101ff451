#include "app/analysis/normals.h"

#include "app/app.h"
#include "base/display.h"
#include "base/log.h"
#include "core/segment/normals.h"
#include "core/store/memory_guard.h"
#include "core/store/unpack.h"
#include "io/cache/normals_cache.h"

namespace qeb {
namespace {

// A position and a normal.
constexpr uint64_t kNormalsBytesPerPoint = 24;

std::vector<Vec3> normals_job(const PointStore& store, const std::optional<fs::path>& cache_source) {
  std::vector<Vec3> normals = estimate_normals(positions_of(store.points.slice()), kCloudNormalReps);
  if (const Status written = cache_source ? write_normals_cache(*cache_source, normals) : Status(); !written) {
    log::plain("[qeb] normals cache write failed: {}", written.error().chain());
  }
  return normals;
}

void take_normals(App& app, std::vector<Vec3> normals, std::string_view status) {
  app.scene.derived.point_normals = share(std::move(normals));
  app.messages.status_line = status;
  if (app.scene.colouring.colour_mode == ColourMode::normals()) recolour_points(app);
}

}  // namespace

void start_normals(App& app) {
  SceneState& scene = app.scene;
  if (!scene.store || scene.derived.point_normals || scene.jobs.normals.running()) return;
  const uint64_t count = scene.store->point_count;
  const Status room =
      require_memory(fmt::format("normals over {} points", format_thousands(count)), count, kNormalsBytesPerPoint);
  const auto source = scene.cache_source();
  if (auto cached =
          source && try_alloc_within_ram(count, sizeof(Vec3)) ? open_normals_cache(*source, count) : std::nullopt) {
    return take_normals(app, *std::move(cached), "Normals loaded from cache.");
  }
  scene.derived.normals_unavailable = !room;
  if (!room) return app.messages.notify_error("{}", room.error().chain());

  scene.jobs.normals.start("qeb-normals",
                           [store = scene.store, source](Progress&) { return normals_job(*store, source); });
  app.messages.status("Computing normals…");
}

void poll_normals(App& app) {
  auto polled = app.scene.jobs.normals.poll();
  if (polled.result) return take_normals(app, *std::move(polled.result), "Normals ready.");
  // Only a want of memory is sure to come again; surfels then stop asking until the points change or they are switched
  // on anew. A job that ended otherwise is started again by the next frame that needs it.
  if (polled.status == JobStatus::Died && polled.death == JobDeath::OutOfMemory) {
    app.scene.derived.normals_unavailable = true;
  }
}

bool compute_normals_now(SceneState& scene) {
  if (scene.derived.point_normals) return true;
  if (!scene.store || !try_alloc_within_ram(scene.store->point_count, kNormalsBytesPerPoint)) return false;
  scene.jobs.normals.reset();
  scene.derived.point_normals = share(normals_job(*scene.store, scene.cache_source()));
  return true;
}

void supply_surfel_normals(App& app) {
  DerivedResults& derived = app.scene.derived;
  if (!app.settings.surfels_on) derived.normals_unavailable = false;
  if (!app.settings.surfels_on || derived.surfel_normals_uploaded || derived.normals_unavailable) return;
  if (!derived.point_normals) return start_normals(app);
  app.renderer.set_point_normals(*derived.point_normals);
  derived.surfel_normals_uploaded = true;
}

}  // namespace qeb
