#include "codec/laz/models.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <span>

namespace qeb::laz {
namespace {

constexpr uint32_t kHalfRange = 1u << 31;

uint32_t next_period(uint32_t period, uint32_t longest) { return std::min(5 * period / 4, longest); }

}  // namespace

void BitModel::adapt() {
  total_ += period_;
  if (total_ > 1 << kPrecisionBits) {
    total_ = (total_ + 1) / 2;
    zeros_ = (zeros_ + 1) / 2;
    if (zeros_ == total_) ++total_;
  }
  zero_probability_ = zeros_ * (kHalfRange / total_) >> (31 - kPrecisionBits);
  until_adaptation_ = period_ = next_period(period_, 64);
}

void SymbolModel::set_up() {
  const uint32_t bucket_count = std::clamp(std::bit_ceil(8 * symbols_), 16u, 512u);
  bucket_shift_ = kPrecisionBits - std::countr_zero(bucket_count);
  edges_ = std::make_unique_for_overwrite<uint16_t[]>((symbols_ + 1) + symbols_ + (bucket_count + 1));
  counts_ = &edges_[symbols_ + 1];
  buckets_ = counts_ + symbols_;
  std::fill_n(counts_, symbols_, 1);
  edges_[symbols_] = UINT16_MAX;  // Ends every search.
  period_ = (symbols_ + 6) / 2;
}

void SymbolModel::adapt() {
  if (edges_) {
    period_ = next_period(period_, 8 * (symbols_ + 6));
  } else {
    set_up();
  }
  until_adaptation_ = period_;

  const std::span counts(counts_, symbols_);
  uint32_t total = std::reduce(counts.begin(), counts.end(), 0u);
  if (total > 1 << kPrecisionBits) {
    total = 0;
    for (uint16_t& count : counts) total += count = (count + 1) / 2;
  }

  // Each symbol marks the first bucket that starts at or after its edge; a running maximum fills in the rest.
  const std::span buckets(buckets_, (1u << kPrecisionBits >> bucket_shift_) + 1);
  std::ranges::fill(buckets, 0);
  const uint32_t scale = kHalfRange / total;
  for (uint32_t symbol = 0, below = 0; symbol < symbols_; below += counts[symbol++]) {
    const uint32_t edge = scale * below >> (31 - kPrecisionBits);
    edges_[symbol] = edge;
    buckets[(edge + (1 << bucket_shift_) - 1) >> bucket_shift_] = symbol;
  }
  uint16_t highest = 0;
  for (uint16_t& bucket : buckets) bucket = highest = std::max(highest, bucket);
}

IntegerModels::IntegerModels(uint32_t bits, uint32_t contexts) {
  for (uint32_t context = 0; context < contexts; ++context) size_class.emplace_back(bits + 1);
  for (uint32_t k = 1; k <= std::min(bits, 31u); ++k) within_class.emplace_back(1u << std::min(k, kModelledBits));
}

}  // namespace qeb::laz
