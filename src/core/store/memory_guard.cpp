#include "core/store/memory_guard.h"

#include "base/numeric.h"
#include "os/memory.h"

namespace qeb {
namespace {

constexpr double kUsableShare = 0.7;

double megabytes(uint64_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

}  // namespace

bool try_alloc_within_ram(uint64_t count, uint64_t size) {
  const auto bytes = checked_mul(count, size);
  if (!bytes) return false;
  if (*bytes == 0) return true;
  const auto available = os::available_memory();
  if (available && static_cast<double>(*bytes) > kUsableShare * static_cast<double>(*available)) return false;
  return os::can_reserve(*bytes);
}

std::string memory_shortfall_message(std::string_view what, uint64_t bytes) {
  constexpr std::string_view kAdvice = "Close another dataset or application and try again.";
  const auto available = os::available_memory();
  if (!available) return fmt::format("Not enough memory for {} ({:.0f} MB). {}", what, megabytes(bytes), kAdvice);
  return fmt::format("Not enough memory for {}: it needs {:.0f} MB and only {:.0f} MB is free. {}", what,
                     megabytes(bytes), megabytes(*available), kAdvice);
}

Status require_memory(std::string_view what, uint64_t count, uint64_t size) {
  if (try_alloc_within_ram(count, size)) return {};
  return fail("{}", memory_shortfall_message(what, saturating_mul(count, size)));
}

}  // namespace qeb
