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

Status LasCloudBuilder::resize(uint64_t count) {
  QEB_TRY(columns_.resize(count));
  if (header_.rgb_offset()) colors_.resize(count);
  return {};
}

void LasCloudBuilder::decode(Bytes records, size_t first) {
  columns_.decode(records, first, header_, extent_.origin, LasColorDepth::None);
  const auto rgb_offset = header_.rgb_offset();
  if (!rgb_offset) return;
  for (size_t at = *rgb_offset; at < records.size(); at += header_.record_length) {
    colors_[first++] = load_le<Rgb16>(&records[at]);
  }
}

LasColorDepth LasCloudBuilder::sampled_depth() const {
  LasColorCounters counters;
  for (size_t i = 0; i < colors_.size(); i += las_color_sample_step(colors_.size())) counters.add(colors_[i]);
  return counters.depth();
}

LasColorDepth LasCloudBuilder::widest_depth() const {
  Rgb16 largest(0);
  for (const Rgb16 rgb : colors_) largest = glm::max(largest, rgb);
  LasColorCounters counters;
  counters.add(largest);
  return counters.depth();
}

PointCloud LasCloudBuilder::finish(LasColorDepth depth, uint8_t darkest_grey) && {
  parallel_for(size(), [&](size_t i) {
    uint32_t& color = columns_.points[i].color;
    color = depth == LasColorDepth::None ? pack_color(glm::max(rgb_of(color), darkest_grey))
                                         : las_color(depth, colors_[i], 0);
  });
  PointCloud cloud = std::move(columns_).into_cloud(extent_);
  cloud.has_colours = depth != LasColorDepth::None;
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
  PointCloud cloud = std::move(columns).into_cloud(extent);
  cloud.has_colours = counters.depth() != LasColorDepth::None;
  return cloud;
}

}  // namespace qeb
