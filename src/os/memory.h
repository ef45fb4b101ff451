#pragma once

#include <cstdint>
#include <optional>

namespace qeb::os {

// The physical memory that can still be taken, within the limit of the process's control group.
std::optional<uint64_t> available_memory();

// Makes `available_memory` report a fixed figure while it lives; for tests.
class ScopedAvailableMemory {
 public:
  explicit ScopedAvailableMemory(uint64_t bytes);
  ScopedAvailableMemory(const ScopedAvailableMemory&) = delete;
  ~ScopedAvailableMemory();

 private:
  uint64_t previous_;
};

// Whether the system would grant a block of this size now. Nothing is kept.
bool can_reserve(uint64_t bytes);

// Has the C library give every block of 4 MiB or more back to the system when it is freed, for the whole process. A job
// that works through data larger than memory in stages, such as indexing on disk, needs each stage's memory back for
// the next. Call it once at start-up, before other threads run.
void return_large_blocks_when_freed();

// The process's resident memory that no file backs.
uint64_t anonymous_memory_in_use();

}  // namespace qeb::os
