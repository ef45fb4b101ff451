#include "io/ooc/runs.h"

#include "base/parallel_sort.h"
#include "io/reader.h"
#include "os/file.h"

namespace qeb {
namespace {

constexpr uint64_t kDroppedKey = UINT64_MAX;

// Half the size of a record, and so quicker to sort.
struct SortEntry {
  uint64_t key;
  uint64_t index;

  // One comparison without a branch.
  bool operator<(const SortEntry& other) const { return wide() < other.wide(); }
  unsigned __int128 wide() const { return static_cast<unsigned __int128>(key) << 64 | index; }
};

Status write_in_order(const fs::path& path, OocRecords records, std::span<const SortEntry> order,
                      const Progress& progress) {
  constexpr size_t kRecordsPerWrite = 1 << 15;
  auto file = QEB_TRY(os::File::create(path));
  QEB_TRY(run_tasks(div_ceil(order.size(), kRecordsPerWrite), progress, [&](size_t block) {
    const size_t first = block * kRecordsPerWrite;
    LargeVector<OocRecord> sorted(std::min(kRecordsPerWrite, order.size() - first));
    for (size_t i = 0; i < sorted.size(); ++i) {
      sorted[i] = records[order[first + i].index];
      sorted[i].key = order[first + i].key;
    }
    return file.write_at(first * sizeof(OocRecord), bytes_of(sorted));
  }));
  return file.close();
}

}  // namespace

RunWriter::RunWriter(fs::path directory, size_t capacity, const OctreeCube& root, Progress& progress)
    : directory_(std::move(directory)), capacity_(capacity), cube_(root), progress_(progress) {
  records_.reserve(capacity);
}

Result<std::span<OocRecord>> RunWriter::append(size_t count) {
  QEB_CHECK(count <= capacity_);
  QEB_TRY(progress_.check_cancelled());
  if (records_.size() + count > capacity_) QEB_TRY(write_run());
  records_.resize(records_.size() + count);
  return std::span(records_).last(count);
}

Status RunWriter::write_run() {
  LargeVector<SortEntry> order(records_.size());
  const auto partial_bounds = parallel_map_chunks(records_.size(), kDefaultChunkSize, [&](Chunk chunk) {
    Bounds bounds;
    for (size_t i = chunk.begin; i < chunk.end; ++i) {
      const Vec3 position = records_[i].point.pos;
      const bool kept = is_finite(position);
      order[i] = {kept ? cube_.key(position) : kDroppedKey, i};
      if (kept) bounds.add(position);
    }
    return bounds;
  });
  for (const Bounds& partial : partial_bounds) bounds_.add(partial);
  parallel_sort(order);
  order.erase(std::ranges::lower_bound(order, kDroppedKey, {}, &SortEntry::key), order.end());

  if (!order.empty()) {
    paths_.push_back(directory_ / fmt::format("run{:04}.bin", paths_.size()));
    QEB_TRY(write_in_order(paths_.back(), records_, order, progress_));
  }
  progress_.add(records_.size());
  records_.clear();
  return {};
}

Result<std::vector<fs::path>> RunWriter::finish() {
  QEB_TRY(write_run());
  records_ = LargeVector<OocRecord>();
  return std::move(paths_);
}

}  // namespace qeb
