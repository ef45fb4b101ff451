#pragma once

#include "base/bytes.h"

namespace qeb {

inline constexpr uint64_t kFnvOffsetBasis = 0xcbf29ce484222325;
inline constexpr uint64_t kFnvPrime = 0x100000001b3;

// 64-bit FNV-1a. Pass an earlier result as `hash` to continue it.
constexpr uint64_t fnv1a(Bytes bytes, uint64_t hash = kFnvOffsetBasis) {
  for (const uint8_t byte : bytes) hash = (hash ^ byte) * kFnvPrime;
  return hash;
}

}  // namespace qeb
