#pragma once

// What the writers share: opening and closing their file, and encoding its rows on every core.

#include "base/parallel.h"
#include "os/file.h"

namespace qeb {

using WriteContents = FunctionRef<void(os::FileWriter&)>;

// Creates or empties the file itself, so a failure leaves part of it.
Status write_directly(const fs::path& path, WriteContents write);

// Writes a sibling and moves it over `path`, so a failure changes nothing. `activity` ("creating") begins the message
// of a failure to make the sibling.
Status write_replacing(const fs::path& path, std::string_view activity, WriteContents write);

// The encoded form of some consecutive rows.
using RowBlock = fmt::memory_buffer;

// Writes `count` rows in order. `encode` runs on several threads at once and appends some rows to an empty block.
void write_row_blocks(os::FileWriter& file, size_t count, FunctionRef<void(Chunk, RowBlock&)> encode);

// Rows of text, each appended by `append_row(block, row)`.
template <class AppendRow>
void write_text_rows(os::FileWriter& file, size_t count, AppendRow append_row) {
  write_row_blocks(file, count, [&](Chunk rows, RowBlock& block) {
    for (size_t row = rows.begin; row < rows.end; ++row) append_row(block, row);
  });
}

// Puts little-endian fields one after the other into memory that is known to be large enough.
class RecordCursor {
 public:
  explicit RecordCursor(char* start) : next_(start) {}

  template <PlainData T>
  void put(const T& field) {
    std::memcpy(next_, &field, sizeof field);
    next_ += sizeof field;
  }

 private:
  char* next_;
};

// Binary rows. `put_fields(cursor, row)` must put exactly `record_bytes` bytes.
template <class PutFields>
void write_records(os::FileWriter& file, size_t count, size_t record_bytes, PutFields put_fields) {
  write_row_blocks(file, count, [&](Chunk rows, RowBlock& block) {
    block.resize(rows.size() * record_bytes);
    RecordCursor cursor(block.data());
    for (size_t row = rows.begin; row < rows.end; ++row) put_fields(cursor, row);
  });
}

// Numbers as text, several times faster than general formatting and with the same digits.
void append_integer(RowBlock& block, uint64_t value);
void append_fixed(RowBlock& block, double value, size_t decimals);  // 1 to 6 decimals.
void append_shortest(RowBlock& block, float value);

}  // namespace qeb
