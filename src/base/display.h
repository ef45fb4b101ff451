#pragma once

// Counts, times and names as people read them.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/format.h"

namespace qeb {

// "1,234,567".
std::string format_thousands(uint64_t count);

// "1 segment" or "12,345 segments": the count with its noun, which takes an s unless the count is 1.
std::string format_count(uint64_t count, std::string_view noun);

// A density with `decimals` decimals from 1 up, and with two significant digits below, so that a sparse survey does
// not read as none: "12.5", "0.0015".
std::string format_density(double density, int decimals);

// "2h 3m", "1m 0s" or "59s".
std::string format_duration(double seconds);

// At most `max` characters, with "…" in place of the middle.
std::string ellipsize_middle(std::string_view text, size_t max);

// A path as valid text of at most `max` characters where its file's name leaves room: the folders lose their middle
// first, so that both ends of the path show.
std::string shortened_path(const fs::path& path, size_t max);

// The last component of a path as valid text, or `fallback` if it has none.
std::string display_name(const fs::path& path, std::string_view fallback);

}  // namespace qeb
