#pragma once

// The variable-length record that says how a LAZ file is compressed.

#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace qeb::laz {

enum class Compressor : uint16_t { None, PointWise, PointWiseChunked, LayeredChunked };

enum class ItemType : uint16_t {
  Bytes = 0,
  Point10 = 6,
  GpsTime11,
  Rgb12,
  WavePacket13,
  Point14,
  Rgb14,
  RgbNir14,
  WavePacket14,
  Bytes14,
};

// A run of a record's bytes with a codec of its own.
struct LaszipItem {
  ItemType type;
  uint16_t size;
  uint16_t version;
};

inline constexpr uint16_t kLaszipRecordId = 22204;

struct LaszipVlrInfo {
  static constexpr uint32_t kVariableChunks = kMaxU32;

  Compressor compressor;
  uint16_t coder;
  uint32_t chunk_size;  // In points.
  std::vector<LaszipItem> items;
};

// The payload of that record, cut at the end of the file.
Result<Bytes> read_laszip_vlr(Bytes file);

Result<LaszipVlrInfo> parse_laszip_vlr(Bytes payload);

// Fails unless the items can be decoded and make up a record of that length.
Status check_items(const LaszipVlrInfo& vlr, uint64_t record_length);

}  // namespace qeb::laz
