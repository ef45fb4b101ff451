#include "io/las/records.h"

#include "io/reader.h"

namespace qeb {

LasColorDepth LasColorCounters::depth() const {
  if (coloured == 0) return LasColorDepth::None;
  // A stray wide value, in fewer than one point of a thousand, does not darken a whole 8-bit file.
  return above_255 * 1000 >= coloured ? LasColorDepth::SixteenBit : LasColorDepth::EightBit;
}

void detect_las_color_depth(Bytes records, const LasHeaderInfo& header, LasColorCounters& counters) {
  const auto rgb_offset = header.rgb_offset();
  if (!rgb_offset) return;
  const uint64_t count = records.size() / header.record_length;
  const uint64_t step = las_color_sample_step(count);
  // Each sample of a mapped file is a page fault, so they are spread over the workers.
  const auto samples = parallel_map(
      div_ceil(count, step),
      [&](size_t i) { return load_le<Rgb16>(&records[i * step * header.record_length + *rgb_offset]); }, 1024);
  for (const Rgb16 rgb : samples) counters.add(rgb);
}

Status LasColumns::resize(uint64_t count) {
  if (count > points.capacity()) QEB_TRY(require_cloud_memory(count, 2));
  points.resize(count);
  intensity.resize(count);
  classification.resize(count);
  return {};
}

void LasColumns::decode(Bytes records, size_t first, const LasHeaderInfo& header, DVec3 origin, LasColorDepth depth) {
  const LasRecordDecoder decoder(header, origin);
  const size_t end = first + records.size() / header.record_length;
  QEB_CHECK(end <= points.size());
  const uint8_t* record = records.data();
  for (size_t i = first; i < end; ++i, record += header.record_length) {
    points[i] = decoder.point(record, depth);
    intensity[i] = decoder.intensity(record);
    classification[i] = decoder.classification(record);
  }
}

PointCloud LasColumns::into_cloud(const Extent& extent) && {
  PointCloud cloud;
  cloud.set_extent(extent);
  cloud.points = std::move(points);
  cloud.attributes.push_back({"intensity", std::move(intensity)});
  cloud.attributes.push_back({"classification", std::move(classification)});
  return cloud;
}

Result<PointCloud> decode_las_records(Bytes records, const LasHeaderInfo& header, Progress& progress) {
  constexpr size_t kRecordsPerTask = 1 << 16;
  const uint64_t count = records.size() / header.record_length;
  const Extent extent = header.extent();
  LasColorCounters counters;
  detect_las_color_depth(records, header, counters);

  LasColumns columns;
  QEB_TRY(columns.resize(count));
  parallel_chunks(count, kRecordsPerTask, [&](Chunk chunk) {
    if (progress.cancelled()) return;
    const Bytes part = records.subspan(chunk.begin * header.record_length, chunk.size() * header.record_length);
    columns.decode(part, chunk.begin, header, extent.origin, counters.depth());
    progress.add(chunk.size());
  });
  QEB_TRY(progress.check_cancelled());
  return std::move(columns).into_cloud(extent);
}

}  // namespace qeb
