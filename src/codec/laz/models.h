#pragma once

// The adaptive probability models of LASzip's arithmetic coder. Encoder and decoder must update them alike.

#include <cstdint>
#include <memory>
#include <vector>

namespace qeb::laz {

class BitModel {
 public:
  static constexpr int kPrecisionBits = 13;

  uint32_t zero_probability() const { return zero_probability_; }

  void count(bool bit) {
    zeros_ += !bit;
    if (--until_adaptation_ == 0) adapt();
  }

 private:
  void adapt();

  uint32_t zeros_ = 1;
  uint32_t total_ = 2;  // As of the last adaptation.
  uint32_t zero_probability_ = 1 << (kPrecisionBits - 1);
  uint32_t period_ = 4;
  uint32_t until_adaptation_ = 4;
};

// Takes no memory until it is first used: a chunk needs only a handful of the thousand models it may have.
class SymbolModel {
 public:
  static constexpr int kPrecisionBits = 15;

  explicit SymbolModel(uint32_t symbols) : symbols_(symbols) {}

  // Call before each symbol.
  void prepare() {
    if (until_adaptation_ == 0) [[unlikely]]
      adapt();
  }

  // The lower edge of a symbol's share of 2^15.
  uint32_t edge(uint32_t symbol) const { return edges_[symbol]; }
  bool is_last(uint32_t symbol) const { return symbol + 1 == symbols_; }

  // The symbol whose share holds `position`, which may lie a little beyond 2^15.
  uint32_t find(uint32_t position) const {
    uint32_t symbol = buckets_[position >> bucket_shift_];
    while (edges_[symbol + 1] <= position) ++symbol;
    return symbol;
  }

  void count(uint32_t symbol) {
    ++counts_[symbol];
    --until_adaptation_;
  }

 private:
  void set_up();
  void adapt();

  std::unique_ptr<uint16_t[]> edges_;  // One block, with the two arrays below behind the edges.
  uint16_t* counts_ = nullptr;
  uint16_t* buckets_ = nullptr;  // For equal steps of the position, the symbol to start searching from.
  uint32_t symbols_;
  uint32_t bucket_shift_ = 0;
  uint32_t period_ = 0;
  uint32_t until_adaptation_ = 0;
};

// For declaring arrays of models.
template <uint32_t kSymbols>
struct Symbols : SymbolModel {
  Symbols() : SymbolModel(kSymbols) {}
};

// The models of integers that are coded as a correction to a prediction: first its size class, then its value.
struct IntegerModels {
  // Of a larger class only the top bits are modelled; the rest are raw.
  static constexpr uint32_t kModelledBits = 8;

  IntegerModels(uint32_t bits, uint32_t contexts);

  std::vector<SymbolModel> size_class;  // By context.
  BitModel class_zero;
  std::vector<SymbolModel> within_class;  // From class 1 on.
};

}  // namespace qeb::laz
