#pragma once

// Uncompressed LAS point records, wherever they came from.

#include "base/progress.h"
#include "core/data/point_cloud.h"
#include "io/las/header.h"

namespace qeb {

using Rgb16 = glm::u16vec3;

// How a file's 16-bit colour fields are meant. Many writers store 8-bit values in them, or leave them zero.
enum class LasColorDepth { None, EightBit, SixteenBit };

// Counts the sampled colours that decide a file's depth.
struct LasColorCounters {
  uint64_t coloured = 0;
  uint64_t above_255 = 0;

  void add(Rgb16 rgb) {
    coloured += max_component(rgb) > 0;
    above_255 += max_component(rgb) > 255;
  }
  LasColorDepth depth() const;
};

// Of `count` records, every so-manyth is sampled.
inline uint64_t las_color_sample_step(uint64_t count) { return std::max<uint64_t>(1, count >> 16); }

// Adds a sample of `records` to `counters`.
void detect_las_color_depth(Bytes records, const LasHeaderInfo& header, LasColorCounters& counters);

// A record's colour; without one, the grey of its intensity.
inline uint32_t las_color(LasColorDepth depth, Rgb16 rgb, uint16_t intensity) {
  if (depth == LasColorDepth::None) return pack_color(Rgb8(intensity >> 8));
  return pack_color(Rgb8(depth == LasColorDepth::SixteenBit ? rgb >> uint16_t{8} : rgb));
}

// Reads the fields of one record.
class LasRecordDecoder {
 public:
  LasRecordDecoder(const LasHeaderInfo& header, DVec3 origin)
      : scale_(header.scale),
        offset_(header.offset),
        origin_(origin),
        rgb_offset_(header.rgb_offset().value_or(0)),
        extended_(header.format >= 6) {}

  Vec3 position(const uint8_t* record) const {
    return Vec3(scale_ * DVec3(load_le<IVec3>(record)) + offset_ - origin_);
  }
  uint16_t intensity(const uint8_t* record) const { return load_le<uint16_t>(record + 12); }
  uint8_t classification(const uint8_t* record) const { return extended_ ? record[16] : record[15] & 0x1F; }
  Rgb16 rgb(const uint8_t* record) const { return rgb_offset_ ? load_le<Rgb16>(record + rgb_offset_) : Rgb16(0); }

  PackedPoint point(const uint8_t* record, LasColorDepth depth) const {
    return {position(record), las_color(depth, rgb(record), intensity(record))};
  }

 private:
  DVec3 scale_;
  DVec3 offset_;
  DVec3 origin_;
  size_t rgb_offset_;
  bool extended_;
};

// The columns of a LAS cloud while they are being filled.
struct LasColumns {
  LargeVector<PackedPoint> points;
  LargeVector<float> intensity;
  LargeVector<float> classification;

  // Asks the memory guard first.
  Status resize(uint64_t count);

  // Decodes `records` into the rows from `first`. Threads may fill different rows at once.
  void decode(Bytes records, size_t first, const LasHeaderInfo& header, DVec3 origin, LasColorDepth depth);

  PointCloud into_cloud(const Extent& extent) &&;
};

// Builds a cloud from records that pass by only once, so that their colour depth is known only at the end.
class LasCloudBuilder {
 public:
  LasCloudBuilder(const LasHeaderInfo& header, const Extent& extent) : header_(header), extent_(extent) {}

  size_t size() const { return columns_.points.size(); }

  // Asks the memory guard first.
  Status resize(uint64_t count);

  // Decodes `records` into the rows from `first`. Threads may fill different rows at once.
  void decode(Bytes records, size_t first);

  // By a sample, as for an uncompressed file.
  LasColorDepth sampled_depth() const;

  // By the largest channel of all points.
  LasColorDepth widest_depth() const;

  // The grey of a point without colour is at least `darkest_grey`.
  PointCloud finish(LasColorDepth depth, uint8_t darkest_grey = 0) &&;

 private:
  LasHeaderInfo header_;
  Extent extent_;
  LasColumns columns_;
  LargeVector<Rgb16> colors_;  // Empty for a format without colour.
};

// A load's progress in passes over the points: decoding them, then ordering them and measuring their sizes, which take
// two. Decompressing makes decoding count twice.
struct LoadPasses {
  uint64_t decoding;
  uint64_t total;
};
inline constexpr LoadPasses kLasLoadPasses{.decoding = 1, .total = 3};
inline constexpr LoadPasses kLazLoadPasses{.decoding = 2, .total = 4};

// One point per record, with "intensity" and "classification" columns and the header's extent. Adds a pass of progress
// for each record.
Result<PointCloud> decode_las_records(Bytes records, const LasHeaderInfo& header, Progress& progress);

}  // namespace qeb
