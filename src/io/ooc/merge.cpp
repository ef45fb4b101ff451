#include "io/ooc/merge.h"

#include <queue>

#include "base/log.h"
#include "io/reader.h"
#include "os/file.h"

namespace qeb {
namespace {

constexpr uint64_t kMinParallelRecords = 8'000'000;
constexpr size_t kMaxPartitions = 256;
constexpr size_t kOutputBufferRecords = 1 << 15;
constexpr uint64_t kMaxRunBufferBytes = 8 << 20;
constexpr uint64_t kMinBufferBudgetBytes = 64 << 20;

// Merges `windows`, the records of each run that are at hand, into `output` from record `position` on. `refill` gives
// a run's next records when its window is used up, and none at its end.
Status merge_windows(std::vector<OocRecords> windows, FunctionRef<Result<OocRecords>(size_t)> refill,
                     const os::File& output, uint64_t position, Progress& progress) {
  using Head = std::pair<uint64_t, size_t>;  // A run's next key, and the run.
  std::priority_queue<Head, std::vector<Head>, std::greater<>> heads;
  const auto enqueue = [&](size_t run) -> Status {
    if (windows[run].empty()) windows[run] = QEB_TRY(refill(run));
    if (!windows[run].empty()) heads.emplace(windows[run].front().key, run);
    return {};
  };
  for (size_t run = 0; run < windows.size(); ++run) QEB_TRY(enqueue(run));

  std::vector<OocRecord> buffer;
  buffer.reserve(kOutputBufferRecords);
  while (!heads.empty()) {
    const size_t run = heads.top().second;
    heads.pop();
    // Scanners keep neighbours together, so a run usually stays in front for long.
    const Head rival = heads.empty() ? Head(UINT64_MAX, SIZE_MAX) : heads.top();
    OocRecords& window = windows[run];
    const size_t most = std::min(window.size(), kOutputBufferRecords - buffer.size());
    size_t taken = 1;
    while (taken < most && Head(window[taken].key, run) < rival) ++taken;
    buffer.insert(buffer.end(), window.begin(), window.begin() + taken);
    window = window.subspan(taken);
    QEB_TRY(enqueue(run));

    if (buffer.size() < kOutputBufferRecords && !heads.empty()) continue;
    QEB_TRY(progress.check_cancelled());
    QEB_TRY(output.write_at(position * sizeof(OocRecord), bytes_of(buffer)));
    position += buffer.size();
    progress.add(buffer.size());
    buffer.clear();
  }
  return {};
}

// Keys that cut the runs into ranges of about equal size, beginning with 0 and ending above every key. All runs are
// sampled, because each may cover a different part of the cloud.
std::vector<uint64_t> partition_keys(std::span<const os::MappedFile> runs) {
  constexpr uint64_t kSamplesPerPartition = 16;
  const size_t partitions = std::clamp<size_t>(4 * worker_count(), 1, kMaxPartitions);
  uint64_t total = 0;
  for (const os::MappedFile& run : runs) total += records_in(run).size();
  const uint64_t step = std::max<uint64_t>(total / (partitions * kSamplesPerPartition), 1);

  std::vector<uint64_t> samples;
  uint64_t next = 0;
  for (const os::MappedFile& run : runs) {
    const OocRecords records = records_in(run);
    for (; next < records.size(); next += step) samples.push_back(records[next].key);
    next -= records.size();
  }
  std::ranges::sort(samples);

  std::vector<uint64_t> keys = {0};
  for (size_t i = 1; i < partitions && !samples.empty(); ++i) keys.push_back(samples[i * samples.size() / partitions]);
  keys.push_back(UINT64_MAX);
  return keys;
}

Status merge_partition(std::span<const os::MappedFile> runs, uint64_t low_key, uint64_t end_key, const os::File& output,
                       Progress& progress) {
  std::vector<OocRecords> windows;
  uint64_t position = 0;
  for (const os::MappedFile& run : runs) {
    const OocRecords records = records_in(run);
    const auto first = std::ranges::lower_bound(records, low_key, {}, &OocRecord::key);
    windows.emplace_back(first, std::ranges::lower_bound(records, end_key, {}, &OocRecord::key));
    position += first - records.begin();
  }
  return merge_windows(std::move(windows), [](size_t) { return OocRecords(); }, output, position, progress);
}

Result<uint64_t> count_records(const fs::path& run) { return QEB_TRY(os::file_info(run)).size / sizeof(OocRecord); }

Status merge_several(std::span<const fs::path> runs, uint64_t record_count, const fs::path& output,
                     uint64_t memory_budget, Progress& progress) {
  if (record_count >= kMinParallelRecords) {
    const uint64_t done_before = progress.done;
    const Status merged = merge_in_parallel(runs, output, progress);
    if (merged || merged.error().is_cancellation()) return merged;
    log::plain("[qeb] parallel merge unavailable ({}); falling back to serial", merged.error().chain());
    progress.done = done_before;
  }
  return merge_serially(runs, output, memory_budget, progress);
}

}  // namespace

Status merge_in_parallel(std::span<const fs::path> runs, const fs::path& output, Progress& progress) {
  std::vector<os::MappedFile> maps;
  for (const fs::path& run : runs) maps.push_back(QEB_TRY(os::MappedFile::open(run)));
  const auto keys = partition_keys(maps);
  auto file = QEB_TRY(os::File::create(output));
  QEB_TRY(run_tasks(keys.size() - 1, progress,
                    [&](size_t i) { return merge_partition(maps, keys[i], keys[i + 1], file, progress); }));
  return file.close();
}

Status merge_serially(std::span<const fs::path> runs, const fs::path& output, uint64_t memory_budget,
                      Progress& progress) {
  const uint64_t share = std::max(memory_budget, kMinBufferBudgetBytes) / (runs.size() + 1);
  const uint64_t buffer_records = std::max<uint64_t>(std::min(share, kMaxRunBufferBytes) / sizeof(OocRecord), 1);
  std::vector<LargeVector<OocRecord>> buffers(runs.size());
  std::vector<uint64_t> records_read(runs.size());
  const auto refill = [&](size_t run) -> Result<OocRecords> {
    auto& buffer = buffers[run];
    buffer.resize(std::min(buffer_records, saturating_sub(QEB_TRY(count_records(runs[run])), records_read[run])));
    const std::span bytes(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size() * sizeof(OocRecord));
    const auto file = QEB_TRY(os::File::open(runs[run]));
    if (QEB_TRY(file.read_at(records_read[run] * sizeof(OocRecord), bytes)) < bytes.size())
      return fail("{} has shrunk", runs[run]);
    records_read[run] += buffer.size();
    return buffer;
  };
  auto file = QEB_TRY(os::File::create(output));
  QEB_TRY(merge_windows(std::vector<OocRecords>(runs.size()), refill, file, 0, progress));
  return file.close();
}

Status merge_runs(std::span<const fs::path> runs, const fs::path& output, uint64_t memory_budget, Progress& progress) {
  uint64_t record_count = 0;
  for (const fs::path& run : runs) record_count += QEB_TRY(count_records(run));
  if (runs.size() == 1) {
    progress.add(record_count);
    return os::rename_file(runs[0], output);
  }
  QEB_TRY(merge_several(runs, record_count, output, memory_budget, progress));
  for (const fs::path& run : runs) os::remove_file(run);
  return {};
}

}  // namespace qeb
