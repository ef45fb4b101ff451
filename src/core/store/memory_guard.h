#pragma once

// Work asks here before it allocates a large block, and is refused in plain words instead of being killed.

#include <cstdint>
#include <string>

#include "base/result.h"

namespace qeb {

// Whether `count` elements of `size` bytes stay within 70 % of the available memory and could be reserved now.
bool try_alloc_within_ram(uint64_t count, uint64_t size);

// What the user is told when `bytes` were refused for `what`, a noun phrase such as "this comparison".
std::string memory_shortfall_message(std::string_view what, uint64_t bytes);

// Both in one: fails with the shortfall message when the request is refused.
Status require_memory(std::string_view what, uint64_t count, uint64_t size);

}  // namespace qeb
