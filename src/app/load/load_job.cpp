#include "app/load/load_job.h"

#include "base/env.h"
#include "base/log.h"
#include "core/lod/build.h"
#include "io/cache/index_cache.h"
#include "io/cache/location.h"
#include "io/load.h"
#include "io/ooc/build.h"
#include "io/preview.h"

namespace qeb {
namespace {

constexpr uint64_t kDefaultPreviewPoints = 4'000'000;
constexpr uint64_t kSecondPreviewFactor = 4;

void send_previews(const fs::path& path, const std::string& name, const Sender<LoadedDataset>& previews,
                   Progress& progress) {
  progress.stage = LoadStage::Previewing;
  const uint64_t first_budget = env::number<uint64_t>("QEB_PREVIEW_PTS").value_or(kDefaultPreviewPoints);
  for (const uint64_t budget : {first_budget, saturating_mul(first_budget, kSecondPreviewFactor)}) {
    auto cloud = load_preview(path, budget, progress);
    // Each read counts its own points; the bar goes on from where the last one left it.
    progress.begin_remainder();
    if (!cloud) break;
    auto store = build_point_store(*std::move(cloud));
    if (!store) break;
    const ViewSphere sphere = sphere_around(store->bounds(), 1);
    previews.send({name, *std::move(store), sphere});
  }
  progress.stage = LoadStage::Loading;
}

// The index does not keep the cameras of a glTF file, so they are read again.
std::vector<SourceCamera> source_cameras_of(const fs::path& path) {
  if (file_kind(path) != FileKind::Gltf) return {};
  Progress unwatched;
  auto data = load_file(path, unwatched);
  auto* cloud = data ? std::get_if<PointCloud>(&*data) : nullptr;
  return cloud ? std::move(cloud->cameras) : std::vector<SourceCamera>();
}

LoadedDataset from_index(const fs::path& path, const std::string& name, PointStore store, Progress& progress) {
  progress.finished = true;
  LoadedDataset dataset = make_dataset(name, std::move(store));
  dataset.source_cameras = source_cameras_of(path);
  return dataset;
}

Result<LoadedDataset> from_full_read(const fs::path& path, const std::string& name, Progress& progress) {
  const uint64_t key = source_key(path);
  LoadedData data = QEB_TRY(load_file(path, progress));
  QEB_TRY(progress.check_cancelled());
  LoadedDataset dataset = QEB_TRY(make_dataset(name, std::move(data), &progress));
  QEB_TRY(progress.check_cancelled());
  progress.finished = true;
  if (const auto* store = std::get_if<PointStore>(&dataset.data)) {
    std::ignore = save_point_store_cache(path, key, *store);  // Without a cache the next open is merely slower.
  }
  return dataset;
}

}  // namespace

Result<LoadedDataset> load_dataset_thread(const fs::path& path, const std::string& name,
                                          const std::optional<Sender<LoadedDataset>>& previews, Progress& progress) {
  if (auto cached = open_point_store_cache(path)) return from_index(path, name, *std::move(cached), progress);
  if (previews) send_previews(path, name, *previews, progress);

  auto built = build_store_out_of_core(path, progress);
  if (built && *built) return from_index(path, name, **std::move(built), progress);
  QEB_TRY(progress.check_cancelled());
  if (!built) log::plain("[qeb] external index build failed: {}", built.error().chain());
  progress.begin_remainder();
  return from_full_read(path, name, progress);
}

}  // namespace qeb
