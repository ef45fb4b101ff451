#include "io/ooc/build.h"

#include <thread>

#include "base/env.h"
#include "base/log.h"
#include "core/lod/build.h"
#include "core/lod/point_sizes.h"
#include "core/store/memory_guard.h"
#include "io/cache/index_cache.h"
#include "io/cache/location.h"
#include "io/e57/scan.h"
#include "io/file_kind.h"
#include "io/las/las.h"
#include "io/ooc/merge.h"
#include "io/ooc/octree.h"
#include "io/ooc/source.h"
#include "os/volume.h"

namespace qeb {
namespace {

constexpr uint64_t kInMemoryBytesPerPoint = 56;
constexpr uint64_t kDiskBytesPerPoint = 2 * sizeof(OocRecord);

// Sorting, merging, building the octree and writing.
constexpr uint64_t kPasses = 4;

// Holds the runs and their merge, and is removed with them however the build ends.
class WorkDirectory {
 public:
  explicit WorkDirectory(fs::path cache_path) : path_(cache_path.replace_extension("ooctmp")) {
    os::remove_tree(path_);  // What a killed process has left.
  }
  WorkDirectory(const WorkDirectory&) = delete;
  ~WorkDirectory() { os::remove_tree(path_); }

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

uint64_t declared_point_count(const fs::path& path) {
  switch (file_kind(path)) {
    case FileKind::Las:
    case FileKind::Laz: return declared_las_point_count(path);
    case FileKind::E57: {
      const auto file = E57File::open(path);
      return file ? file->record_count() : 0;
    }
    default: return 0;
  }
}

// Two builds of one source would share a work directory: one that was cancelled may still be clearing up, or another
// instance of the program may be at work. The lock lasts as long as the returned file.
Result<os::File> wait_for_other_builds(const fs::path& source, const Progress& progress) {
  constexpr std::chrono::milliseconds kPollPeriod{20};
  auto file = QEB_TRY(context(os::File::open(source), "opening {}", source));
  for (; !progress.cancelled(); std::this_thread::sleep_for(kPollPeriod)) {
    if (file.try_lock()) return file;
  }
  return fail_cancelled();
}

Status check_disk_space(const fs::path& directory, const fs::path& source, uint64_t point_count) {
  const uint64_t needed = kDiskBytesPerPoint * point_count;
  const uint64_t available = os::free_disk_space(directory).value_or(UINT64_MAX);
  if (available >= needed) return {};
  return fail("building the index for {} needs ~{:.1f} GB free on the cache drive, only {:.1f} GB available", source,
              needed / 1e9, available / 1e9);
}

// Also settles the bounds of `source`.
Result<std::vector<fs::path>> write_sorted_runs(OocSource& source, const OctreeCube& root, const fs::path& directory,
                                                Progress& progress) {
  const uint64_t run_length = std::min(ooc_chunk_points(), source.point_count);
  QEB_TRY(require_memory("sorting this point cloud", run_length, RunWriter::kBytesPerRecord));
  RunWriter writer(directory, run_length, root, progress);
  QEB_TRY(source.read_into(writer));
  auto runs = QEB_TRY(writer.finish());
  if (runs.empty()) return fail("no points found");
  if (source.measures_bounds) source.set_bounds(writer.bounds());
  return runs;
}

template <class T>
Status write_column(const os::File& file, uint64_t offset, uint64_t first, OocRecords records, T OocRecord::* member) {
  LargeVector<T> values(records.size());
  std::ranges::transform(records, values.begin(), member);
  return file.write_at(offset + first * sizeof(T), bytes_of(values));
}

Status write_index(os::File& file, uint64_t key, const OocSource& source, const OctreeCube& root,
                   uint64_t node_capacity, const fs::path& merged_path, uint64_t budget, Progress& progress) {
  // Two batches are at hand, each of which keeps 8 bytes for a record that an inner node takes.
  constexpr uint64_t kBudgetBytesPerBatchRecord = 128;
  constexpr uint64_t kMostBatchRecords = 1 << 23;
  auto merged = QEB_TRY(os::MappedFile::open(merged_path));
  const uint64_t count = records_in(merged).size();
  const OocOctree octree(records_in(merged), root, node_capacity);
  progress.add(count);

  const std::string column_names[] = {"intensity", "classification"};
  const auto layout =
      QEB_TRY(write_index_cache_frame(file, key, source, octree.nodes(), count, source.has_colours, column_names));
  const uint64_t batch_records = std::min(budget / kBudgetBytesPerBatchRecord, kMostBatchRecords);
  QEB_TRY(octree.distribute(progress, batch_records, [&](uint64_t first, OocRecords records) -> Status {
    QEB_TRY(write_column(file, layout.points_offset, first, records, &OocRecord::point));
    QEB_TRY(write_column(file, layout.column_offsets[0], first, records, &OocRecord::intensity));
    return write_column(file, layout.column_offsets[1], first, records, &OocRecord::classification);
  }));
  // Deleted now, so that the system need not keep it in memory or write it out while the sizes are measured.
  merged = {};
  os::remove_file(merged_path);

  return os::edit_in_place(file, [&](std::span<uint8_t> bytes) {
    const std::span points(reinterpret_cast<PackedPoint*>(&bytes[layout.points_offset]), count);
    measure_point_sizes(points, octree.nodes(), root.point_size_cap(), budget);
  });
}

// The least budget that the build keeps to. The smallest runs that are sorted take 48 MB, and the largest part of a
// cloud whose point sizes are measured at once about 70 MB; below this they leave the passes too little room.
constexpr uint64_t kLeastBuildBudget = uint64_t{256} << 20;

uint64_t announced_build_budget() {
  const uint64_t budget = ooc_build_budget();
  if (budget != ooc_ram_budget()) {
    log::info("qeb_io", "a RAM budget of {} MB is too small to index out of core within; indexing within {} MB",
              ooc_ram_budget() >> 20, budget >> 20);
  }
  return budget;
}

}  // namespace

uint64_t ooc_ram_budget() {
  constexpr uint64_t kDefaultMegabytes = 4096;
  return saturating_mul(env::number<uint64_t>("QEB_RAM_BUDGET_MB").value_or(kDefaultMegabytes), 1 << 20);
}

uint64_t ooc_build_budget() { return std::max(ooc_ram_budget(), kLeastBuildBudget); }

uint64_t ooc_chunk_points() {
  constexpr uint64_t kFewestPoints = 1024;
  constexpr uint64_t kBudgetBytesPerPoint = 64;
  if (const auto chosen = env::number<uint64_t>("QEB_OOC_CHUNK_PTS")) return std::max(*chosen, kFewestPoints);
  return std::clamp<uint64_t>(ooc_ram_budget() / kBudgetBytesPerPoint, 1'000'000, 16'000'000);
}

Status write_index_out_of_core(const fs::path& path, uint64_t node_capacity, Progress& progress) {
  const auto lock = QEB_TRY(wait_for_other_builds(path, progress));
  const uint64_t budget = announced_build_budget();
  const uint64_t key = source_key(path);
  auto source = QEB_TRY((file_kind(path) == FileKind::E57 ? open_e57_source : open_las_source)(path, progress));
  QEB_TRY(check_store_capacity(source.point_count));
  const auto root = OctreeCube::around(source.bounds());
  progress.done = 0;
  progress.total = kPasses * source.point_count;

  fs::path cache_path = preferred_cache_path(path);
  std::optional<WorkDirectory> work(std::in_place, cache_path);
  // A source in a folder that cannot be written to, such as a read-only share, is indexed in the per-user folder.
  if (!os::create_directories(work->path())) {
    cache_path = local_cache_path(path);
    work.emplace(cache_path);
    QEB_TRY(os::create_directories(work->path()));
  }
  QEB_TRY(check_disk_space(work->path(), path, source.point_count));

  progress.stage = LoadStage::Sorting;
  const auto runs = QEB_TRY(write_sorted_runs(source, root, work->path(), progress));
  source.read_into = nullptr;  // Lets go of the source's map.

  progress.stage = LoadStage::Merging;
  const fs::path merged_path = work->path() / "merged.bin";
  QEB_TRY(merge_runs(runs, merged_path, budget, progress));

  progress.stage = LoadStage::WritingIndex;
  auto index = QEB_TRY(os::AtomicFile::create(cache_path));
  QEB_TRY(write_index(index.file(), key, source, root, node_capacity, merged_path, budget, progress));
  QEB_TRY(progress.check_cancelled());
  return publish_index_cache(index, path, key);
}

Result<std::optional<PointStore>> build_store_out_of_core(const fs::path& path, Progress& progress) {
  const uint64_t count = declared_point_count(path);
  const bool within_budget = saturating_mul(count, kInMemoryBytesPerPoint) <= ooc_ram_budget();
  if (within_budget && try_alloc_within_ram(count, kInMemoryBytesPerPoint)) return std::nullopt;

  QEB_TRY(write_index_out_of_core(path, kNodeCapacity, progress));
  auto store = open_point_store_cache(path);
  if (!store) return fail("external build completed but the cache failed to open");
  return store;
}

}  // namespace qeb
