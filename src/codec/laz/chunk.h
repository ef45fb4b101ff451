#pragma once

#include <memory>
#include <optional>

#include "codec/laz/laz.h"

namespace qeb::laz {

// Decodes a chunk's points after the first, which is stored as it is.
class ChunkDecoder {
 public:
  virtual ~ChunkDecoder() = default;

  // Turns `record` from the previous point into the next.
  virtual void decode(uint8_t* record) = 0;

  // Whether damage has shown so far.
  virtual bool failed() const = 0;

  // The most bytes that any stream in use has left.
  virtual size_t unread_bytes() const = 0;

  // What follows the chunk. Valid once its last point is decoded.
  virtual Bytes rest() const = 0;

  // The number of points, if the chunk states it.
  virtual std::optional<uint64_t> stated_count() const { return std::nullopt; }
};

// `first` is the chunk's first record, and `body` what follows it.
std::unique_ptr<ChunkDecoder> open_point_wise_chunk(const LaszipVlrInfo& vlr, Bytes first, Bytes body);
Result<std::unique_ptr<ChunkDecoder>> open_layered_chunk(const LaszipVlrInfo& vlr, Bytes first, Bytes body,
                                                         Fields fields);

}  // namespace qeb::laz
