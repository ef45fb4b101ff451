#pragma once

// Arithmetic that stays defined whatever numbers a file holds.

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include "base/panic.h"

namespace qeb {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
inline constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
inline constexpr uint32_t kMaxU32 = std::numeric_limits<uint32_t>::max();

// The element at `index`; an index outside the container panics.
template <class Container>
constexpr decltype(auto) at(Container&& container, size_t index) {
  if (index >= std::size(container)) [[unlikely]]
    panic("index {} is outside a list of {}", index, std::size(container));
  return container[index];
}

// The element at `index`, or `fallback` beyond the end.
template <class Container>
constexpr auto at_or(const Container& container, size_t index, const typename Container::value_type& fallback) {
  return index < std::size(container) ? container[index] : fallback;
}

// Truncates toward zero and clamps to the integer's range; NaN gives 0.
template <std::integral To, std::floating_point From>
constexpr To saturate_cast(From value) {
  using Limits = std::numeric_limits<To>;
  if (value > static_cast<From>(Limits::min()) && value < static_cast<From>(Limits::max())) [[likely]]
    return static_cast<To>(value);
  if (std::isnan(value)) return 0;
  return value > 0 ? Limits::max() : Limits::min();
}

template <std::integral To, std::integral From>
constexpr To saturate_cast(From value) {
  if (std::in_range<To>(value)) return static_cast<To>(value);
  return value > 0 ? std::numeric_limits<To>::max() : std::numeric_limits<To>::min();
}

// saturate_cast of floor(value), without the call into the maths library: the cell of a coordinate.
template <std::signed_integral To, std::floating_point From>
constexpr To floor_cast(From value) {
  const To truncated = saturate_cast<To>(value);
  return truncated - (value < static_cast<From>(truncated) && truncated != std::numeric_limits<To>::min());
}

// Two's-complement arithmetic, also for signed types.
template <std::integral T>
constexpr T wrapping_add(T a, std::type_identity_t<T> b) {
  __builtin_add_overflow(a, b, &a);
  return a;
}
template <std::integral T>
constexpr T wrapping_sub(T a, std::type_identity_t<T> b) {
  __builtin_sub_overflow(a, b, &a);
  return a;
}
template <std::integral T>
constexpr T wrapping_mul(T a, std::type_identity_t<T> b) {
  __builtin_mul_overflow(a, b, &a);
  return a;
}

// Sizes and offsets taken from files: none on overflow.
constexpr std::optional<uint64_t> checked_add(uint64_t a, uint64_t b) {
  return __builtin_add_overflow(a, b, &a) ? std::nullopt : std::optional(a);
}
constexpr std::optional<uint64_t> checked_mul(uint64_t a, uint64_t b) {
  return __builtin_mul_overflow(a, b, &a) ? std::nullopt : std::optional(a);
}

constexpr uint64_t saturating_add(uint64_t a, uint64_t b) { return checked_add(a, b).value_or(UINT64_MAX); }
constexpr uint64_t saturating_mul(uint64_t a, uint64_t b) { return checked_mul(a, b).value_or(UINT64_MAX); }
constexpr uint64_t saturating_sub(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }

// Whether `count` elements of `element_size` bytes starting at `offset` lie within `length` bytes.
constexpr bool range_fits(uint64_t offset, uint64_t count, uint64_t element_size, uint64_t length) {
  const auto bytes = checked_mul(count, element_size);
  return bytes && offset <= length && *bytes <= length - offset;
}

constexpr uint64_t div_ceil(uint64_t a, uint64_t b) { return a / b + (a % b != 0); }

// An unsigned key that orders floats totally (IEEE 754 totalOrder): -NaN < -inf < -0 < +0 < +inf < NaN.
constexpr uint32_t total_order_key(float value) {
  const auto bits = std::bit_cast<uint32_t>(value);
  return bits >> 31 ? ~bits : bits | 1u << 31;
}
constexpr uint64_t total_order_key(double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  return bits >> 63 ? ~bits : bits | uint64_t{1} << 63;
}

// The comparator for sorting floats that may be NaN, where `<` would be undefined.
inline constexpr auto total_less = []<std::floating_point T>(T a, T b) {
  return total_order_key(a) < total_order_key(b);
};

}  // namespace qeb
