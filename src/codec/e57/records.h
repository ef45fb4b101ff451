#pragma once

// The records of a scan: each field is a stream of bit-packed values, cut into the buffers of the section's packets.

#include "codec/e57/document.h"

namespace qeb::e57 {

// The logical offset of a scan's first packet.
Result<uint64_t> find_first_packet(const Pages& pages, const Scan& scan);

// Random access to the values of a scan. Several threads may read at once.
class RecordReader {
 public:
  // Walks the packet headers, and fails unless every field has a value for every record.
  static Result<RecordReader> open(const Pages& pages, const Scan& scan);

  // The values of one field from record `first` on. The records must exist.
  Status read(size_t field, uint64_t first, std::span<double> values) const;

 private:
  struct FieldStream {
    Field field;
    uint32_t bit_width;
    std::vector<uint64_t> offsets;       // Logical, of each buffer that is not empty.
    std::vector<uint64_t> starts = {0};  // Where each begins in the stream, and then the stream's length.

    uint64_t value_count() const { return bit_width == 0 ? UINT64_MAX : starts.back() * 8 / bit_width; }
  };

  explicit RecordReader(const Pages& pages) : pages_(pages) {}

  Status walk_packets(uint64_t offset, uint64_t record_count);
  Status add_data_packet(uint64_t offset, uint64_t length);
  Status gather(const FieldStream& stream, uint64_t position, std::span<uint8_t> out) const;

  Pages pages_;
  std::vector<FieldStream> streams_;
};

}  // namespace qeb::e57
