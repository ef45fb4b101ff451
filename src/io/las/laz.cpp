#include "io/las/laz.h"

#include "io/las/las.h"
#include "io/las/records.h"
#include "io/reader.h"

namespace qeb {
namespace {

struct LazSource {
  os::MappedFile file;
  LasHeaderInfo header;
  laz::Decompressor decompressor;
};

Result<LazSource> open_laz(const fs::path& path, const Progress& progress) {
  QEB_TRY(progress.check_cancelled());
  const auto file = QEB_TRY(map_source(path, path.native()));
  const auto header = QEB_TRY(parse_las_header(file.bytes()));
  const auto vlr = QEB_TRY(read_laszip_info(file.bytes()));
  if (header.point_count == 0) return fail("LAZ header reports 0 points");
  const auto decompressor =
      QEB_TRY(open_decompressor(file.bytes(), header, vlr, "initialising parallel LAZ decompressor"));
  return LazSource{file, header, decompressor};
}

// The points of `chunks`, one after another. Records are decoded while they are still in the processor's cache.
Result<PointCloud> decompress_laz_chunks(const LazSource& source, std::span<const laz::LazChunk> chunks,
                                         Progress& progress) {
  std::vector<uint64_t> first_rows = {0};
  for (const laz::LazChunk& chunk : chunks) first_rows.push_back(first_rows.back() + chunk.point_count);
  const uint64_t count = first_rows.back();
  if (count > plausible_laz_points(source.file.bytes())) return fail("the LAZ file is very small for {} points", count);
  progress.total = kLazLoadPasses.total * count;

  LasCloudBuilder builder(source.header, source.header.extent());
  QEB_TRY(builder.resize(count));
  QEB_TRY(run_tasks(chunks.size(), progress, [&](size_t i) {
    return source.decompressor.decode(chunks[i], laz::Fields::Displayed, [&](uint64_t first_point, Bytes records) {
      builder.decode(records, first_rows[i] + (first_point - chunks[i].first_point));
      progress.add(kLazLoadPasses.decoding * (records.size() / source.header.record_length));
      return progress.check_cancelled();
    });
  }));
  const LasColorDepth depth = builder.sampled_depth();
  return std::move(builder).finish(depth);
}

Result<PointCloud> read_first_points(const LazSource& source, uint64_t count, Progress& progress) {
  const auto chunks = QEB_TRY(context(source.decompressor.chunks(count), "initialising parallel LAZ decompressor"));
  QEB_TRY(context(laz::check_chunks_cover(chunks, count), "decompressing LAZ points"));
  return context(decompress_laz_chunks(source, chunks, progress), "decompressing LAZ points");
}

std::vector<laz::LazChunk> spread_chunks(std::span<const laz::LazChunk> chunks, uint64_t point_count, uint64_t budget) {
  const uint64_t average = std::max<uint64_t>(point_count / chunks.size(), 1);
  const uint64_t wanted = std::clamp<uint64_t>(budget / average, 1, chunks.size());
  std::vector<laz::LazChunk> chosen;
  for (size_t i = 0; i < chunks.size(); i += chunks.size() / wanted) chosen.push_back(chunks[i]);
  return chosen;
}

}  // namespace

Result<laz::LaszipVlrInfo> read_laszip_info(Bytes file) {
  return context(laz::parse_laszip_vlr(QEB_TRY(laz::read_laszip_vlr(file))), "parsing LASzip VLR");
}

Result<laz::Decompressor> open_decompressor(Bytes file, const LasHeaderInfo& header, laz::LaszipVlrInfo vlr,
                                            std::string_view purpose) {
  return context(laz::Decompressor::create(file, header.point_data_offset, header.record_length, std::move(vlr)), "{}",
                 purpose);
}

Result<PointCloud> read_laz_parallel(const fs::path& path, std::optional<uint64_t> max_points, Progress& progress) {
  const auto source = QEB_TRY(open_laz(path, progress));
  const uint64_t count = std::min(source.header.point_count, max_points.value_or(UINT64_MAX));
  if (count == 0) return fail("LAZ header reports 0 points");
  return read_first_points(source, count, progress);
}

Result<PointCloud> read_laz_strided(const fs::path& path, uint64_t max_points, Progress& progress) {
  const auto source = QEB_TRY(open_laz(path, progress));
  const uint64_t count = source.header.point_count;
  const auto chunks = source.decompressor.chunks(count);
  if (!source.decompressor.is_chunked() || !chunks || chunks->empty())
    return read_first_points(source, std::clamp<uint64_t>(max_points, 1, count), progress);
  return context(decompress_laz_chunks(source, spread_chunks(*chunks, count, max_points), progress),
                 "decompressing LAZ chunk");
}

}  // namespace qeb
