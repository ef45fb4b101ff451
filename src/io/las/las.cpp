#include "io/las/las.h"

#include "core/store/memory_guard.h"
#include "io/las/records.h"
#include "io/reader.h"
#include "os/file.h"

namespace qeb {
namespace {

// `refusal` ends the message for a compressed or unknown format.
Result<Bytes> las_record_bytes(Bytes file, const LasHeaderInfo& header, std::string_view refusal) {
  if (header.compressed || header.format > kLastLasFormat) {
    return fail("compressed (LAZ) or unsupported point format {} {}", header.format, refusal);
  }
  return complete_las_records(file, header);
}

Result<PointCloud> decode_as_first_pass(Bytes records, const LasHeaderInfo& header, Progress& progress) {
  progress.total = kLasLoadPasses.total * (records.size() / header.record_length);
  return decode_las_records(records, header, progress);
}

// Read, not mapped: mapping every page of a huge file for the sake of a few bytes of each costs more than a copy.
Result<LargeVector<uint8_t>> gather_records(const os::File& file, const LasHeaderInfo& header, uint64_t count,
                                            uint64_t stride, const Progress& progress) {
  constexpr uint64_t kBytesPerRead = 256 << 10;
  constexpr uint64_t kWidestGapRead = 16 << 10;
  const uint64_t length = header.record_length, step = stride * length;
  const uint64_t records_per_read = step > kWidestGapRead ? 1 : kBytesPerRead / step;
  QEB_TRY(require_memory("this preview", count, length));

  LargeVector<uint8_t> chosen(count * length);
  QEB_TRY(run_tasks(div_ceil(count, kDefaultChunkSize), progress, [&](size_t task) -> Status {
    const uint64_t end = std::min(count, (task + 1) * kDefaultChunkSize);
    LargeVector<uint8_t> block;
    for (uint64_t first = task * kDefaultChunkSize; first < end; first += records_per_read) {
      const uint64_t taken = std::min(records_per_read, end - first);
      block.resize((taken - 1) * step + length);
      if (QEB_TRY(file.read_at(header.point_data_offset + first * step, block)) < block.size()) {
        return fail("the file has shrunk");
      }
      for (uint64_t i = 0; i < taken; ++i) std::memcpy(&chosen[(first + i) * length], &block[i * step], length);
    }
    return {};
  }));
  return chosen;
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
  const uint64_t count = records.size() / header.record_length;
  const uint64_t stride = count / std::max<uint64_t>(max_points, 1);
  if (stride <= 1) return decode_as_first_pass(records, header, progress);

  const auto opened = QEB_TRY(context(os::File::open(path), "opening {}", path));
  const auto chosen = QEB_TRY(gather_records(opened, header, div_ceil(count, stride), stride, progress));
  return decode_as_first_pass(chosen, header, progress);
}

}  // namespace qeb
