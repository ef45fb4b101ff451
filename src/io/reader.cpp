#include "io/reader.h"

#include <mutex>

#include "core/store/memory_guard.h"

namespace qeb {

Result<os::MappedFile> map_source(const fs::path& path, std::string_view what) {
  return context(os::MappedFile::open(path), "opening {}", what);
}

Status require_utf8(std::string_view text, std::string_view message) {
  if (is_valid_utf8(text)) return {};
  return context(Status(fail("invalid byte sequence")), "{}", message);
}

std::string_view without_byte_order_mark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  return text.starts_with(kMark) ? text.substr(kMark.size()) : text;
}

Status require_cloud_memory(uint64_t count, uint64_t column_count) {
  // A file may have far more columns than points.
  const uint64_t column_bytes = saturating_add(saturating_mul(count, sizeof(float)), 2 * sizeof(AttributeColumn));
  const uint64_t point_bytes = saturating_mul(count, sizeof(PackedPoint));
  return require_memory("this point cloud", saturating_add(point_bytes, saturating_mul(column_count, column_bytes)), 1);
}

void keep_finite_points(PointCloud& cloud) {
  const auto is_lost = [](const PackedPoint& point) { return !is_finite(point.pos); };
  std::atomic<bool> any_lost = false;
  parallel_chunks(cloud.points.size(), kDefaultChunkSize, [&](Chunk chunk) {
    if (std::ranges::any_of(Points(cloud.points).subspan(chunk.begin, chunk.size()), is_lost)) any_lost = true;
  });

  if (any_lost) {
    for (AttributeColumn& column : cloud.attributes) {
      auto& values = column.values.make_owned();
      size_t kept = 0;
      for (size_t i = 0; i < values.size(); ++i) {
        if (!is_lost(cloud.points[i])) values[kept++] = values[i];
      }
      values.resize(kept);
    }
    std::erase_if(cloud.points, is_lost);
  }
  cloud.set_bounds(bounds_of(cloud.points));
}

DVec3 centre_of_finite(std::span<const DVec3> positions) {
  const auto partials = parallel_map_chunks(positions.size(), kDefaultChunkSize, [&](Chunk chunk) {
    DBounds partial;
    for (const DVec3& position : positions.subspan(chunk.begin, chunk.size())) {
      if (is_finite(position)) partial.add(position);
    }
    return partial;
  });
  DBounds bounds;
  for (const DBounds& partial : partials) bounds.add(partial);
  return bounds.empty() ? DVec3(0) : bounds.centre();
}

void centre_on_bounds(std::span<Vec3> positions, Extent& extent) {
  const Bounds bounds = bounds_of(positions);
  if (bounds.empty()) return;
  const Vec3 centre = bounds.min * 0.5f + bounds.max * 0.5f;  // Halved first, so that it cannot overflow.
  parallel_for(positions.size(), [&](size_t i) { positions[i] -= centre; });
  extent = {centre, bounds.min - centre, bounds.max - centre};
}

Status run_tasks(size_t count, const Progress& progress, FunctionRef<Status(size_t)> task) {
  std::mutex mutex;
  std::atomic<size_t> first_failed = count;
  Status outcome;
  parallel_chunks(count, 1, [&](Chunk chunk) {
    if (chunk.index > first_failed || progress.cancelled()) return;
    Status status = task(chunk.index);
    if (status) return;
    const std::scoped_lock lock(mutex);
    if (chunk.index < first_failed) {
      first_failed = chunk.index;
      outcome = std::move(status);
    }
  });
  QEB_TRY(progress.check_cancelled());
  return outcome;
}

}  // namespace qeb
