#include "io/e57/e57.h"

#include "base/log.h"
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

// A cloud with a row for every record, until those without a position are dropped at the end.
class CloudRows {
 public:
  explicit CloudRows(DVec3 origin) { cloud_.origin = origin; }

  Status resize(uint64_t count, bool with_intensity) {
    QEB_TRY(require_cloud_memory(count, with_intensity));
    cloud_.points.resize(count);
    if (with_intensity) intensity_.resize(count);
    return {};
  }

  // Decodes the block of records from `first` into the rows from `row`, and returns their number.
  Result<size_t> decode_block(const E57ScanDecoder& scan, uint64_t first, size_t row) {
    const auto points = QEB_TRY(context(scan.decode(first, kBlockRecords), "decoding E57 point"));
    bool has_intensity = false;
    for (const E57Point& point : points) {
      cloud_.points[row] = {Vec3(point.position - cloud_.origin), point.color};
      if (!intensity_.empty()) intensity_[row] = point.intensity.value_or(0);
      has_intensity |= point.intensity && is_finite(point.position);
      ++row;
    }
    if (has_intensity) saw_intensity_ = true;
    return points.size();
  }

  bool saw_intensity() const { return saw_intensity_; }

  PointCloud finish(bool with_intensity) {
    if (with_intensity) cloud_.attributes.push_back({"intensity", std::move(intensity_)});
    keep_finite_points(cloud_);
    return std::move(cloud_);
  }

 private:
  PointCloud cloud_;
  LargeVector<float> intensity_;
  std::atomic<bool> saw_intensity_ = false;
};

Result<PointCloud> decode_scans(std::span<const E57ScanDecoder> scans, DVec3 origin, Progress& progress) {
  uint64_t count = 0;
  for (const E57ScanDecoder& scan : scans) count = saturating_add(count, scan.record_count());
  CloudRows rows(origin);
  QEB_TRY(rows.resize(count, std::ranges::any_of(scans, &E57ScanDecoder::has_intensity)));

  size_t first_row = 0;
  for (const E57ScanDecoder& scan : scans) {
    QEB_TRY(run_tasks(div_ceil(scan.record_count(), kBlockRecords), progress, [&](size_t block) -> Status {
      progress.add(QEB_TRY(rows.decode_block(scan, block * kBlockRecords, first_row + block * kBlockRecords)));
      return {};
    }));
    first_row += scan.record_count();
  }
  return rows.finish(rows.saw_intensity());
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
  // Fields of no bits take no room in the file, so nothing else bounds the work on such a scan.
  QEB_TRY(require_cloud_memory(file.record_count(), 0));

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
  CloudRows rows(bulk->origin);
  QEB_TRY(rows.resize(std::min(blocks * kBlockRecords, count), true));
  QEB_TRY(run_tasks(blocks, progress, [&](size_t block) -> Status {
    QEB_TRY(rows.decode_block(bulk->scan, block * stride, block * kBlockRecords));
    return {};
  }));
  PointCloud cloud = rows.finish(true);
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
