#include "io/las/las.h"

#include "core/store/memory_guard.h"
#include "io/las/records.h"
#include "io/reader.h"

namespace qeb {
namespace {

// Decoding is the first third of a load; ordering the points and measuring their sizes follow.
constexpr uint64_t kPassesPerLoad = 3;

// `refusal` ends the message for a compressed or unknown format.
Result<Bytes> las_record_bytes(Bytes file, const LasHeaderInfo& header, std::string_view refusal) {
  if (header.compressed || header.format > kLastLasFormat) {
    return fail("compressed (LAZ) or unsupported point format {} {}", header.format, refusal);
  }
  return complete_las_records(file, header);
}

Result<PointCloud> decode_as_first_pass(Bytes records, const LasHeaderInfo& header, Progress& progress) {
  progress.total = kPassesPerLoad * (records.size() / header.record_length);
  return decode_las_records(records, header, progress);
}

}  // namespace

uint64_t declared_las_point_count(const fs::path& path) {
  const auto file = os::MappedFile::open(path);
  if (!file) return 0;
  const auto header = peek_las_header(file->bytes());
  return header ? header->point_count : 0;
}

Result<PointCloud> read_las_fast(const fs::path& path, std::optional<uint64_t> max_records, Progress& progress) {
  QEB_TRY(progress.check_cancelled());
  const auto file = QEB_TRY(map_source(path, path.native()));
  auto header = QEB_TRY(parse_las_header(file.bytes()));
  header.point_count = std::min(header.point_count, max_records.value_or(UINT64_MAX));
  const Bytes records = QEB_TRY(las_record_bytes(file.bytes(), header, "— fast path is uncompressed LAS only"));
  return decode_as_first_pass(records, header, progress);
}

Result<PointCloud> read_las_strided(const fs::path& path, uint64_t max_points, Progress& progress) {
  QEB_TRY(progress.check_cancelled());
  const auto file = QEB_TRY(map_source(path, path.native()));
  const auto header = QEB_TRY(parse_las_header(file.bytes()));
  const Bytes records = QEB_TRY(las_record_bytes(file.bytes(), header, "on LAS strided path"));
  const size_t length = header.record_length;
  const uint64_t stride = records.size() / length / std::max<uint64_t>(max_points, 1);
  if (stride <= 1) return decode_as_first_pass(records, header, progress);

  const uint64_t count = div_ceil(records.size() / length, stride);
  QEB_TRY(require_memory("this preview", count, length));
  LargeVector<uint8_t> chosen(count * length);
  parallel_chunks(count, kDefaultChunkSize, [&](Chunk chunk) {
    if (progress.cancelled()) return;
    for (size_t i = chunk.begin; i < chunk.end; ++i) {
      std::memcpy(&chosen[i * length], &records[i * stride * length], length);
    }
  });
  QEB_TRY(progress.check_cancelled());
  return decode_as_first_pass(chosen, header, progress);
}

}  // namespace qeb
