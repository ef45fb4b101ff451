#include "io/las/las.h"
#include "io/las/laz.h"
#include "io/las/records.h"
#include "io/reader.h"

namespace qeb {
namespace {

constexpr uint8_t kDarkestGrey = 70;

struct SerialSource {
  os::MappedFile file;
  LasHeaderInfo header;
  laz::Decompressor records;
};

// A LAS file is read as a LAZ file of no compression.
laz::LaszipVlrInfo uncompressed(const LasHeaderInfo& header) {
  return {.compressor = laz::Compressor::None,
          .items = {{laz::ItemType::Bytes, static_cast<uint16_t>(header.record_length)}}};
}

Result<std::optional<SerialSource>> open_source(const fs::path& path) {
  const auto file = QEB_TRY(os::MappedFile::open(path));
  const auto header = QEB_TRY(parse_versioned_las_header(file.bytes()));
  if (header.format > kLastLasFormat) return fail("unsupported point format {}", header.format);
  if (header.point_count == 0) return std::nullopt;
  const auto vlr = header.compressed ? QEB_TRY(read_laszip_info(file.bytes())) : uncompressed(header);
  const auto records =
      QEB_TRY(laz::Decompressor::create(file.bytes(), header.point_data_offset, header.record_length, vlr));
  return SerialSource{file, header, records};
}

// The header's count is only a claim, so the cloud grows as the records arrive.
Result<PointCloud> read_points(const SerialSource& source, Progress& progress) {
  const LasHeaderInfo& header = source.header;
  const DVec3 centre = header.extent().origin;
  LasCloudBuilder builder(header, {.origin = is_finite(centre) ? centre : header.offset});
  const LoadPasses passes = header.compressed ? kLazLoadPasses : kLasLoadPasses;
  progress.total = saturating_mul(passes.total, header.point_count);
  const auto add_records = [&](uint64_t first, Bytes records) -> Status {
    const uint64_t count = records.size() / header.record_length;
    if (first + count > builder.size()) QEB_TRY(builder.resize(std::min(2 * (first + count), header.point_count)));
    builder.decode(records, first);
    progress.add(passes.decoding * count);
    return progress.check_cancelled();
  };
  QEB_TRY(source.records.decode_in_order(header.point_count, laz::Fields::Displayed, add_records));

  const LasColorDepth depth = builder.widest_depth();
  PointCloud cloud = std::move(builder).finish(depth, kDarkestGrey);
  keep_finite_points(cloud);
  return cloud;
}

}  // namespace

Result<PointCloud> read_las_serial(const fs::path& path, Progress& progress) {
  QEB_TRY(progress.check_cancelled());
  const auto source = QEB_TRY(context(open_source(path), "opening LAS/LAZ"));
  auto cloud = source ? QEB_TRY(context(read_points(*source, progress), "reading LAS point")) : PointCloud();
  progress.finished = true;
  if (cloud.points.empty()) return fail("LAS/LAZ contained no points");
  return cloud;
}

}  // namespace qeb
