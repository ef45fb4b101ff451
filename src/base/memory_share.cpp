#include "base/memory_share.h"

namespace qeb {

MemoryShare::Lease::Lease(MemoryShare& share, uint64_t bytes) : share_(share), bytes_(bytes) {
  std::unique_lock lock(share.mutex_);
  share.released_.wait(
      lock, [&] { return share.held_ == 0 || (share.held_ <= share.limit_ && bytes <= share.limit_ - share.held_); });
  share.held_ += bytes;
}

MemoryShare::Lease::~Lease() {
  {
    const std::scoped_lock lock(share_.mutex_);
    share_.held_ -= bytes_;
  }
  share_.released_.notify_all();
}

}  // namespace qeb
