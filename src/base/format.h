#pragma once

#include <fmt/format.h>

#include <filesystem>

namespace qeb {
namespace fs = std::filesystem;
}

// Paths print as they are, without quotes.
template <>
struct fmt::formatter<std::filesystem::path> : formatter<string_view> {
  auto format(const std::filesystem::path& path, format_context& context) const {
    return formatter<string_view>::format(path.native(), context);
  }
};
