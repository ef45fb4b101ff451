#pragma once

// An E57 file is a sequence of pages that each end in a checksum. Without the checksums they form the logical stream,
// in which lengths are counted; the offsets stored in the file are physical.

#include "base/bytes.h"
#include "base/result.h"

namespace qeb::e57 {

inline constexpr uint64_t kPageBytes = 1024;
inline constexpr uint64_t kPageDataBytes = 1020;

constexpr uint64_t to_logical(uint64_t physical) {
  return physical - physical / kPageBytes * (kPageBytes - kPageDataBytes);
}
constexpr uint64_t to_physical(uint64_t logical) {
  return logical + logical / kPageDataBytes * (kPageBytes - kPageDataBytes);
}

// CRC-32C, which a page stores big-endian.
uint32_t page_checksum(Bytes data);

enum class Checksums { Verify, Skip };

// Reads by logical offset. Refers to the bytes of the file.
class Pages {
 public:
  Pages(Bytes file, Checksums checksums) : file_(file), checksums_(checksums) {}

  bool contains(uint64_t offset, uint64_t length) const {
    return range_fits(offset, length, 1, file_.size() / kPageBytes * kPageDataBytes);
  }

  Status read(uint64_t offset, std::span<uint8_t> out) const;

  // Allocates only if the bytes are there.
  Result<std::vector<uint8_t>> read(uint64_t offset, uint64_t length) const;

  template <PlainData T>
  Result<T> read(uint64_t offset) const {
    std::array<uint8_t, sizeof(T)> bytes;
    QEB_TRY(read(offset, bytes));
    return std::bit_cast<T>(bytes);
  }

 private:
  Bytes file_;
  Checksums checksums_;
};

}  // namespace qeb::e57
