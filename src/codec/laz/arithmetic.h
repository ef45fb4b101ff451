#pragma once

// LASzip's arithmetic decoder, after Amir Said's "Introduction to Arithmetic Coding".

#include "base/bytes.h"
#include "codec/laz/models.h"

namespace qeb::laz {

// A decoded integer, which wraps at the width of its field, and the size class of its correction.
struct Corrected {
  uint32_t value;
  uint32_t size_class;
};

// Damage never stops it: it yields arbitrary values within their ranges and sets `failed`, to be checked now and then.
class ArithmeticDecoder {
 public:
  explicit ArithmeticDecoder(Bytes stream) : next_(stream.data()), end_(stream.data() + stream.size()) {
    for (int i = 0; i < 4; ++i) value_ = value_ << 8 | take_byte();
    if (value_ >= width_) abandon();
  }

  [[gnu::always_inline]] uint32_t read(SymbolModel& model) {
    model.prepare();
    const uint32_t unit = width_ >> SymbolModel::kPrecisionBits;
    const uint32_t symbol = model.find(value_ / unit);
    const uint32_t low = model.edge(symbol) * unit;
    const uint32_t high = model.is_last(symbol) ? width_ : model.edge(symbol + 1) * unit;
    model.count(symbol);
    narrow(value_ - low, high - low);
    return symbol;
  }

  bool read(BitModel& model) {
    const uint32_t split = model.zero_probability() * (width_ >> BitModel::kPrecisionBits);
    const bool bit = value_ >= split;
    model.count(bit);
    narrow(bit ? value_ - split : value_, bit ? width_ - split : split);
    return bit;
  }

  [[gnu::always_inline]] Corrected read(IntegerModels& models, uint32_t prediction, uint32_t context = 0) {
    const uint32_t k = read(models.size_class[context]);
    if (k == 0) return {prediction + read(models.class_zero), k};
    if (k == 32) return {prediction + (1u << 31), k};
    uint32_t code = read(models.within_class[k - 1]);
    if (k > IntegerModels::kModelledBits) {
      const uint32_t raw_bits = k - IntegerModels::kModelledBits;
      code = code << raw_bits | read_raw(raw_bits);
    }
    // The upper half of a class holds its positive corrections, the lower half its negative ones.
    const uint32_t is_negative = (code >> (k - 1)) ^ 1;
    return {prediction + code + 1 - (is_negative << k), k};
  }

  // From 1 to 32 bits.
  uint32_t read_raw(uint32_t bits) {
    if (bits < 20) return read_few_raw(bits);
    const uint32_t low = read_few_raw(16);
    return read_few_raw(bits - 16) << 16 | low;
  }

  uint64_t read_raw64() {
    const uint64_t low = read_raw(32);
    return uint64_t{read_raw(32)} << 32 | low;
  }

  void abandon() {
    failed_ = true;
    value_ = 0;
  }
  bool failed() const { return failed_; }

  // A sound stream has none left after its last value.
  size_t unread_bytes() const { return end_ - next_; }

 private:
  uint32_t read_few_raw(uint32_t bits) {
    const uint32_t unit = width_ >> bits;
    const uint32_t result = value_ / unit;
    narrow(value_ % unit, unit);
    failed_ |= result >> bits != 0;
    return result;
  }

  // Takes the new interval and widens it to at least 24 bits again, without a branch that depends on the data.
  [[gnu::always_inline]] void narrow(uint32_t value, uint32_t width) {
    const uint32_t shift = __builtin_clz(width) & 24;
    width_ = width << shift;
    if (unread_bytes() >= sizeof(uint32_t)) [[likely]] {
      value_ = (uint64_t{value} << 32 | __builtin_bswap32(load_le<uint32_t>(next_))) << shift >> 32;
      next_ += shift / 8;
    } else {
      value_ = shift_in_last_bytes(value, shift);
    }
  }

  [[gnu::noinline]] uint32_t shift_in_last_bytes(uint32_t value, uint32_t bits) {
    for (; bits > 0; bits -= 8) value = value << 8 | take_byte();
    return value;
  }

  uint8_t take_byte() {
    if (next_ != end_) return *next_++;
    failed_ = true;
    return 0;
  }

  const uint8_t* next_;
  const uint8_t* end_;
  uint32_t value_ = 0;  // Always below `width_`.
  uint32_t width_ = UINT32_MAX;
  bool failed_ = false;
};

}  // namespace qeb::laz
