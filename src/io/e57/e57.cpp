#include "io/e57/e57.h"

#include "base/log.h"
#include "core/store/memory_guard.h"
#include "io/reader.h"

namespace qeb {
namespace {

constexpr uint64_t kBlockRecords = E57ScanDecoder::kBlockRecords;

// Whether the bulk path takes the file.
Result<bool> plan_e57_prototype(const E57File& file) {
  const auto& scans = file.document.scans;
  if (scans.size() != 1 || scans[0].record_count == 0) return false;
  const e57::Scan& scan = scans[0];
  for (const e57::Field& field : scan.fields) {
    const uint32_t bits = QEB_TRY(field.bit_width());
    const bool spherical =
        field.name == "sphericalRange" || field.name == "sphericalAzimuth" || field.name == "sphericalElevation";
    if (bits == 0 || bits % 8 != 0 || spherical) return false;
  }
  if (!scan.find("cartesianX") || !scan.find("cartesianY") || !scan.find("cartesianZ")) return false;
  QEB_TRY(e57::find_first_packet({file.map.bytes(), e57::Checksums::Skip}, scan));
  return true;
}

// The box around the declared one once the pose has turned it.
Bounds e57_scan_bounds(const e57::Scan& scan, const E57ScanDecoder& decoder, DVec3 origin) {
  Bounds bounds;
  for (int corner = 0; scan.bounds && corner < 8; ++corner) {
    const auto side = [&](int axis) { return (corner >> axis & 1 ? scan.bounds->max : scan.bounds->min)[axis]; };
    bounds.add(Vec3(decoder.to_file_frame({side(0), side(1), side(2)}) - origin));
  }
  return bounds.finite() ? bounds : Bounds();
}

// A cloud with a row for every record decoded, until those without a position are dropped.
class CloudRows {
 public:
  // Reserves room for `expected` rows where the memory guard allows; otherwise the rows grow as they are added.
  CloudRows(DVec3 origin, uint64_t expected, bool with_intensity) : with_intensity_(with_intensity) {
    cloud_.origin = origin;
    reserved_ = try_alloc_within_ram(expected, bytes_per_row());
    if (reserved_) reserve(expected);
  }

  bool reserved() const { return reserved_; }
  size_t size() const { return cloud_.points.size(); }

  // `count` more rows, to be filled by `decode_block`. Fails only when the guard refuses their room.
  Status add_rows(uint64_t count) {
    const uint64_t rows = saturating_add(size(), count);
    if (rows > cloud_.points.capacity()) {
      const uint64_t roomy = std::max(rows, cloud_.points.capacity() + cloud_.points.capacity() / 2);
      const uint64_t capacity = try_alloc_within_ram(roomy, bytes_per_row()) ? roomy : rows;
      QEB_TRY(require_cloud_memory(capacity, with_intensity_ ? 1 : 0));
      reserve(capacity);
    }
    cloud_.points.resize(rows);
    if (with_intensity_) intensity_.resize(rows);
    return {};
  }

  // Decodes the block of records from `first` into the rows from `row`, and returns their number.
  Result<size_t> decode_block(const E57ScanDecoder& scan, uint64_t first, size_t row) {
    const auto points = QEB_TRY(context(scan.decode(first, kBlockRecords), "decoding E57 point"));
    bool has_intensity = false;
    for (const E57Point& point : points) {
      cloud_.points[row] = {Vec3(point.position - cloud_.origin), point.color};
      if (with_intensity_) intensity_[row] = point.intensity.value_or(0);
      has_intensity |= point.intensity && is_finite(point.position);
      ++row;
    }
    if (has_intensity) saw_intensity_ = true;
    return points.size();
  }

  // Drops the rows from `first` on that have no position.
  void drop_lost_rows(size_t first) {
    size_t kept = first;
    for (size_t row = first; row < size(); ++row) {
      if (!is_finite(cloud_.points[row].pos)) continue;
      cloud_.points[kept] = cloud_.points[row];
      if (with_intensity_) intensity_[kept] = intensity_[row];
      ++kept;
    }
    cloud_.points.resize(kept);
    if (with_intensity_) intensity_.resize(kept);
  }

  bool saw_intensity() const { return saw_intensity_; }

  PointCloud finish(bool keep_intensity) {
    if (keep_intensity) cloud_.attributes.push_back({"intensity", std::move(intensity_)});
    keep_finite_points(cloud_);
    return std::move(cloud_);
  }

 private:
  uint64_t bytes_per_row() const { return sizeof(PackedPoint) + (with_intensity_ ? sizeof(float) : 0); }

  void reserve(uint64_t rows) {
    cloud_.points.reserve(rows);
    if (with_intensity_) intensity_.reserve(rows);
  }

  PointCloud cloud_;
  LargeVector<float> intensity_;
  bool with_intensity_;
  bool reserved_;
  std::atomic<bool> saw_intensity_ = false;
};

Result<PointCloud> decode_scans(std::span<const E57ScanDecoder> scans, DVec3 origin, Progress& progress) {
  // Without room for every record up front, so many are decoded at a time, and those without a position dropped.
  constexpr uint64_t kRecordsAtOnce = 64 * kBlockRecords;
  uint64_t count = 0;
  for (const E57ScanDecoder& scan : scans) count = saturating_add(count, scan.record_count());
  CloudRows rows(origin, count, std::ranges::any_of(scans, &E57ScanDecoder::has_intensity));
  const uint64_t at_once = rows.reserved() ? UINT64_MAX : kRecordsAtOnce;

  for (const E57ScanDecoder& scan : scans) {
    for (uint64_t first = 0; first < scan.record_count(); first += at_once) {
      const uint64_t records = std::min(at_once, scan.record_count() - first);
      const size_t first_row = rows.size();
      QEB_TRY(rows.add_rows(records));
      QEB_TRY(run_tasks(div_ceil(records, kBlockRecords), progress, [&](size_t block) -> Status {
        const uint64_t offset = block * kBlockRecords;
        progress.add(QEB_TRY(rows.decode_block(scan, first + offset, first_row + offset)));
        return {};
      }));
      if (!rows.reserved()) rows.drop_lost_rows(first_row);
    }
  }
  PointCloud cloud = rows.finish(rows.saw_intensity());
  cloud.has_colours = std::ranges::any_of(scans, &E57ScanDecoder::has_color);
  return cloud;
}

Result<std::optional<PointCloud>> decode_in_bulk(const E57File& file, const fs::path& path, Progress& progress) {
  if (const auto planned = plan_e57_prototype(file); !planned) {
    log::debug("qeb_io::e57fast", "E57 fast path declined {}: {}", path, planned.error().chain());
    return std::nullopt;
  }
  const auto bulk = QEB_TRY(open_e57_bulk(file, progress));
  if (!bulk) return std::nullopt;
  return QEB_TRY(decode_scans({&bulk->scan, 1}, bulk->origin, progress));
}

Result<PointCloud> decode_generally(const E57File& file, const fs::path& path, Progress& progress) {
  if (file.document.scans.empty()) return fail("E57 file {} contains no point clouds", path);
  std::vector<E57ScanDecoder> scans;
  scans.reserve(file.document.scans.size());
  for (size_t i = 0; i < file.document.scans.size(); ++i) {
    scans.push_back(QEB_TRY(context(E57ScanDecoder::open(file, i, E57Decoding::General), "reading E57 scan {}", i)));
  }
  // Fields of no bits take no room in the file, so nothing but this bounds the work on a scan made only of them.
  for (const e57::Scan& scan : file.document.scans) {
    if (std::ranges::none_of(scan.fields, [](const e57::Field& field) { return field.bit_width().value_or(0) > 0; }))
      QEB_TRY(require_cloud_memory(scan.record_count, 0));
  }

  std::optional<DVec3> origin;
  for (E57ScanDecoder& scan : scans) {
    QEB_TRY(context(scan.measure_intensity(progress), "decoding E57 point"));
    if (!origin) origin = QEB_TRY(context(scan.first_position(progress), "decoding E57 point"));
  }
  return origin ? decode_scans(scans, *origin, progress) : PointCloud();
}

Result<PointCloud> finished(PointCloud cloud, const fs::path& path, Progress& progress) {
  if (cloud.points.empty()) return fail("E57 file {} produced no valid points", path);
  progress.finished = true;
  return cloud;
}

Result<std::optional<PointCloud>> decode_spread_blocks(const fs::path& path, uint64_t budget,
                                                       const Progress& progress) {
  const auto file = QEB_TRY(E57File::open(path));
  const uint64_t count = file.record_count();
  if (budget == 0 || count <= budget) return std::nullopt;
  const auto bulk = QEB_TRY(open_e57_bulk(file, progress, budget));
  if (!bulk) return std::nullopt;

  const uint64_t blocks = div_ceil(budget, kBlockRecords);
  const uint64_t stride = std::max(count / blocks, kBlockRecords);
  const uint64_t rows_needed = std::min(blocks * kBlockRecords, count);
  CloudRows rows(bulk->origin, rows_needed, true);
  QEB_TRY(rows.add_rows(rows_needed));
  QEB_TRY(run_tasks(blocks, progress, [&](size_t block) -> Status {
    QEB_TRY(rows.decode_block(bulk->scan, block * stride, block * kBlockRecords));
    return {};
  }));
  PointCloud cloud = rows.finish(true);
  cloud.has_colours = bulk->scan.has_color();
  if (cloud.points.empty()) return std::nullopt;
  if (!bulk->bounds().empty()) cloud.set_bounds(bulk->bounds());
  return cloud;
}

}  // namespace

Result<std::optional<E57Bulk>> open_e57_bulk(const E57File& file, const Progress& progress, uint64_t sampled_records) {
  if (!QEB_TRY(plan_e57_prototype(file))) return std::nullopt;
  E57Bulk bulk{.scan = QEB_TRY(E57ScanDecoder::open(file, 0, E57Decoding::Bulk))};
  QEB_TRY(bulk.scan.measure_intensity(progress, std::max<uint64_t>(file.record_count() / sampled_records, 1)));
  bulk.origin = QEB_TRY(bulk.scan.first_position(progress)).value_or(DVec3(0));
  bulk.set_bounds(e57_scan_bounds(file.document.scans[0], bulk.scan, bulk.origin));
  return bulk;
}

Result<PointCloud> read_e57(const fs::path& path, Progress& progress) {
  const auto file = QEB_TRY(E57File::open(path));
  progress.total = file.record_count();
  auto cloud = decode_in_bulk(file, path, progress);
  if (cloud && *cloud) return finished(**std::move(cloud), path, progress);
  QEB_TRY(progress.check_cancelled());
  if (!cloud)
    log::warn("qeb_io::e57", "fast E57 path failed ({}); falling back to the general reader", cloud.error().chain());
  return finished(QEB_TRY(decode_generally(file, path, progress)), path, progress);
}

Result<PointCloud> read_e57_general(const fs::path& path, Progress& progress) {
  return finished(QEB_TRY(decode_generally(QEB_TRY(E57File::open(path)), path, progress)), path, progress);
}

Result<std::optional<PointCloud>> read_e57_fast(const fs::path& path, Progress& progress) {
  return decode_in_bulk(QEB_TRY(E57File::open(path)), path, progress);
}

std::optional<PointCloud> read_e57_strided(const fs::path& path, uint64_t budget, const Progress& progress) {
  return decode_spread_blocks(path, budget, progress).value_or(std::nullopt);
}

}  // namespace qeb
