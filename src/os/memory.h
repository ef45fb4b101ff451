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

// The process's resident memory that no file backs.
uint64_t anonymous_memory_in_use();

}  // namespace qeb::os
