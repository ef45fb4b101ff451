#include "os/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <atomic>

#include "base/text.h"
#include "os/file.h"

namespace qeb::os {
namespace {

constexpr uint64_t kNotOverridden = UINT64_MAX;
std::atomic<uint64_t> overridden_available_memory = kNotOverridden;

// The number after `key` in one of the kernel's "key value" tables.
std::optional<uint64_t> table_value(const fs::path& table, std::string_view key) {
  const std::string contents = read_file(table).value_or("");
  for (std::string_view rest = contents; !rest.empty();) {
    std::string_view line = take_line(rest);
    if (take_word(line) == key) return parse_number<uint64_t>(take_word(line));
  }
  return std::nullopt;
}

std::optional<uint64_t> single_value(const fs::path& file) {
  return parse_number<uint64_t>(trim(read_file(file).value_or("")));
}

struct CgroupLayout {
  std::string_view controller;  // As /proc/self/cgroup names it.
  std::string_view mount;
  std::string_view limit_file;
  std::string_view usage_file;
  std::string_view active_cache_key;
  std::string_view inactive_cache_key;
};

constexpr CgroupLayout kCgroupLayouts[] = {
    {"", "/sys/fs/cgroup", "memory.max", "memory.current", "active_file", "inactive_file"},
    {"memory", "/sys/fs/cgroup/memory", "memory.limit_in_bytes", "memory.usage_in_bytes", "total_active_file",
     "total_inactive_file"},
};

// The page cache counts as used, but the kernel gives it up before it refuses memory.
uint64_t headroom_of(const fs::path& group, const CgroupLayout& layout) {
  const auto limit = single_value(group / layout.limit_file);
  if (!limit) return UINT64_MAX;
  const uint64_t cache = table_value(group / "memory.stat", layout.active_cache_key).value_or(0) +
                         table_value(group / "memory.stat", layout.inactive_cache_key).value_or(0);
  return saturating_sub(*limit, saturating_sub(single_value(group / layout.usage_file).value_or(0), cache));
}

// The least that the process's control group or any of its ancestors has left.
uint64_t cgroup_headroom() {
  uint64_t headroom = UINT64_MAX;
  const std::string memberships = read_file("/proc/self/cgroup").value_or("");
  for (const std::string_view membership : split(memberships, '\n')) {
    const auto fields = split(membership, ':');
    for (const CgroupLayout& layout : kCgroupLayouts) {
      if (fields.size() != 3 || fields[1] != layout.controller) continue;
      fs::path group = layout.mount;
      headroom = std::min(headroom, headroom_of(group, layout));
      for (const fs::path& name : fs::path(fields[2]).relative_path()) {
        headroom = std::min(headroom, headroom_of(group /= name, layout));
      }
    }
  }
  return headroom;
}

}  // namespace

std::optional<uint64_t> available_memory() {
  if (const uint64_t bytes = overridden_available_memory; bytes != kNotOverridden) return bytes;
  const auto kibibytes = table_value("/proc/meminfo", "MemAvailable:");
  if (!kibibytes) return std::nullopt;
  return std::min(*kibibytes * 1024, cgroup_headroom());
}

ScopedAvailableMemory::ScopedAvailableMemory(uint64_t bytes) : previous_(overridden_available_memory.exchange(bytes)) {}

ScopedAvailableMemory::~ScopedAvailableMemory() { overridden_available_memory = previous_; }

bool can_reserve(uint64_t bytes) {
  void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block != MAP_FAILED && ::munmap(block, bytes) == 0;
}

void return_large_blocks_when_freed() {
  // The C library raises the size from which it maps blocks each time a mapped block is freed, up to 32 MiB, and keeps
  // freed blocks below that size in its pools, where they still count against the process. Two huge pages keep the
  // pools small and the blocks above them few.
  constexpr int kLeastMappedBlockBytes = 4 << 20;
  ::mallopt(M_MMAP_THRESHOLD, kLeastMappedBlockBytes);
}

uint64_t anonymous_memory_in_use() { return table_value("/proc/self/status", "RssAnon:").value_or(0) * 1024; }

}  // namespace qeb::os
