#pragma once

#include <string_view>

namespace qeb {

// "1.2.3".
std::string_view program_version();

// "2026-01-31".
std::string_view build_date();

}  // namespace qeb
