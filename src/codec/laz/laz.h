#pragma once

// Decompresses the point records of LAZ files (the LASzip format): point formats 0 to 10, with extra bytes.

#include "base/function_ref.h"
#include "codec/laz/vlr.h"

namespace qeb::laz {

// With `Displayed`, only the position, returns, intensity, class and colour of a record are sure to be right. Formats
// 6 to 10 then decode faster.
enum class Fields { All, Displayed };

// A run of points that decodes without any other.
struct LazChunk {
  uint64_t first_point;
  uint64_t point_count;
  Bytes bytes;
  bool whole;  // It is known to hold no further points.
};

// Is given uncompressed records a batch at a time, with the index of the first. A failure stops the decoding.
using RecordSink = FunctionRef<Status(uint64_t first_point, Bytes records)>;
inline constexpr size_t kMaxBatchPoints = 1024;

// Refers to the bytes of the file. Several threads may use it at once.
class Decompressor {
 public:
  // Fails if the items do not fit the record length or the offset lies outside the file.
  static Result<Decompressor> create(Bytes file, uint64_t point_data_offset, uint64_t record_length, LaszipVlrInfo vlr);

  // The oldest files are one long chunk.
  bool is_chunked() const { return vlr_.compressor >= Compressor::PointWiseChunked; }

  // The chunks that hold the first `point_count` points, from the chunk table; fewer if it ends before.
  Result<std::vector<LazChunk>> chunks(uint64_t point_count) const;

  Status decode(const LazChunk& chunk, Fields fields, RecordSink sink) const;

  // Decodes the first `point_count` points in order, also where the chunk table is lost.
  Status decode_in_order(uint64_t point_count, Fields fields, RecordSink sink) const;

 private:
  Result<Bytes> find_chunk_table() const;
  Status decode_without_table(uint64_t point_count, Fields fields, RecordSink sink) const;

  Bytes file_;
  uint64_t point_data_offset_;
  uint64_t record_length_;
  LaszipVlrInfo vlr_;
};

// Fails unless `chunks` reach `point_count`.
Status check_chunks_cover(std::span<const LazChunk> chunks, uint64_t point_count);

}  // namespace qeb::laz
