#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qeb {

// Lets tasks that each need some working memory run side by side while together they stay within a limit. A task
// that needs more than the whole limit runs alone. Tasks must not wait for each other while they hold a share.
class MemoryShare {
 public:
  explicit MemoryShare(uint64_t limit_bytes) : limit_(limit_bytes) {}

  // Holds `bytes` of the share from its construction to its end, and waits for them when others hold too much.
  class Lease {
   public:
    Lease(MemoryShare& share, uint64_t bytes);
    Lease(const Lease&) = delete;
    ~Lease();

   private:
    MemoryShare& share_;
    uint64_t bytes_;
  };

 private:
  uint64_t limit_;
  uint64_t held_ = 0;
  std::mutex mutex_;
  std::condition_variable released_;
};

}  // namespace qeb
