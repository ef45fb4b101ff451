#pragma once

#include <cstdint>

namespace qeb {

// One step of Marsaglia's xorshift64, returning the new state. A state of 0 never changes.
constexpr uint64_t xorshift64(uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

}  // namespace qeb
