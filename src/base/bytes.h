#pragma once

// Reading and writing binary records. QEB runs on little-endian machines only.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <ranges>
#include <span>
#include <string_view>
#include <vector>

#include "base/numeric.h"

namespace qeb {

static_assert(std::endian::native == std::endian::little);

using Bytes = std::span<const uint8_t>;

template <class T>
concept PlainData = std::is_trivially_copyable_v<T>;

// The value stored at `data`, which need not be aligned. The caller has checked the range.
template <PlainData T>
T load_le(const uint8_t* data) {
  T value;
  std::memcpy(static_cast<void*>(&value), data, sizeof value);
  return value;
}

template <PlainData T>
T load_be(const uint8_t* data) {
  std::array<uint8_t, sizeof(T)> reversed;
  std::reverse_copy(data, data + sizeof(T), reversed.begin());
  return std::bit_cast<T>(reversed);
}

template <PlainData T>
void store_le(uint8_t* data, const T& value) {
  std::memcpy(data, &value, sizeof value);
}

// The bytes of an array of plain values, or of a std::string or string_view.
template <std::ranges::contiguous_range Range>
Bytes bytes_of(const Range& values) {
  return {reinterpret_cast<const uint8_t*>(std::ranges::data(values)),
          std::ranges::size(values) * sizeof(std::ranges::range_value_t<Range>)};
}

template <PlainData T>
Bytes bytes_of_value(const T& value) {
  return {reinterpret_cast<const uint8_t*>(&value), sizeof value};
}

inline std::string_view as_text(Bytes bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

// `length` bytes from `offset`, or none if they do not lie inside `bytes`.
inline std::optional<Bytes> checked_slice(Bytes bytes, uint64_t offset, uint64_t length) {
  if (!range_fits(offset, length, 1, bytes.size())) return std::nullopt;
  return bytes.subspan(offset, length);
}

// Reads untrusted bytes in order. A read past the end yields zeros or nothing and sets `overran`, so that a parser
// reads a whole record and checks once.
class ByteCursor {
 public:
  explicit ByteCursor(Bytes bytes, uint64_t position = 0) : bytes_(bytes) { skip(position); }

  template <PlainData T>
  T read() {
    const Bytes field = take(sizeof(T));
    return field.empty() ? T{} : load_le<T>(field.data());
  }

  // Allocates only when the elements are really there.
  template <PlainData T>
  std::vector<T> read_array(uint64_t count) {
    const Bytes field = take(saturating_mul(count, sizeof(T)));
    std::vector<T> values(field.size() / sizeof(T));
    std::ranges::copy(field, reinterpret_cast<uint8_t*>(values.data()));
    return values;
  }

  Bytes take(uint64_t length) {
    if (length > remaining()) [[unlikely]] {
      overran_ = true;
      position_ = bytes_.size();
      return {};
    }
    position_ += length;
    return bytes_.subspan(position_ - length, length);
  }

  void skip(uint64_t length) { take(length); }

  size_t position() const { return position_; }
  size_t remaining() const { return bytes_.size() - position_; }
  bool overran() const { return overran_; }

 private:
  Bytes bytes_;
  size_t position_ = 0;
  bool overran_ = false;
};

// Builds a little-endian record in memory.
class ByteWriter {
 public:
  template <PlainData T>
  void write(const T& value) {
    write_bytes(bytes_of_value(value));
  }
  void write_bytes(Bytes bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  void write_text(std::string_view text) { write_bytes(bytes_of(text)); }

  // Appends `fill` until the size is a multiple of `alignment`.
  void pad_to(size_t alignment, uint8_t fill = 0) { bytes_.resize(div_ceil(size(), alignment) * alignment, fill); }

  size_t size() const { return bytes_.size(); }
  Bytes bytes() const { return bytes_; }
  std::vector<uint8_t> take() && { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace qeb
