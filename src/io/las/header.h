#pragma once

// The public header of LAS and LAZ files (ASPRS LAS 1.0 to 1.4).

#include <optional>

#include "base/bytes.h"
#include "base/result.h"
#include "core/store/point.h"

namespace qeb {

struct LasHeaderInfo {
  uint64_t point_data_offset;
  uint64_t record_length;
  uint64_t point_count;
  DVec3 scale;
  DVec3 offset;
  DVec3 min;
  DVec3 max;
  uint8_t format;
  bool compressed;

  // The centre of the declared bounds as origin, and those bounds, whether or not they enclose the points.
  Extent extent() const;

  // Where a record holds its three 16-bit channels; none if it has no colour.
  std::optional<size_t> rgb_offset() const;
};

inline constexpr uint8_t kLastLasFormat = 10;
inline constexpr uint64_t kMinLasRecordLength = 18;

// The fields as they stand; none without the signature, or if the file is shorter than a LAS 1.4 header.
std::optional<LasHeaderInfo> peek_las_header(Bytes file);

// For the memory-mapped readers, which ignore the version and need a file as long as a LAS 1.4 header.
Result<LasHeaderInfo> parse_las_header(Bytes file);

// Reads only the fields that the file's own version has, so that the smallest files open too.
Result<LasHeaderInfo> parse_versioned_las_header(Bytes file);

// The complete records of an uncompressed file, at least one and at most as many as declared.
Result<Bytes> complete_las_records(Bytes file, const LasHeaderInfo& header);

}  // namespace qeb
