#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/channel.h"
#include "base/math.h"

namespace qeb {

// A camera in the frame of the splats.
struct SortRequest {
  Vec3 eye;
  Vec3 direction;  // Of unit length, or zero.
};

using SplatOrder = std::vector<uint32_t>;

// The indices of the positions, farthest along the view direction first.
SplatOrder splat_depth_order(std::span<const Vec3> positions, const SortRequest& view);

// Keeps the draw order of splats up with the camera. The thread "qeb-splat-sort" does the sorting, one request at a
// time; it ends by itself once the sorter is gone.
class SplatSorter {
 public:
  static SplatSorter start(std::vector<Vec3> positions, const Bounds& bounds);

  // The order that has been finished since the last call, if any. Asks for another when the view has moved or turned
  // noticeably since the last request. Never waits.
  std::optional<SplatOrder> exchange(const SortRequest& view);

  // Sorts on the calling thread. The next `exchange` asks for an order of its own whatever its view.
  SplatOrder sort_now(const SortRequest& view);

  bool is_sorting() const { return sort_in_flight_; }

 private:
  using Positions = std::shared_ptr<const std::vector<Vec3>>;

  SplatSorter(Positions positions, float radius, Sender<SortRequest> requests, Receiver<SplatOrder> orders);

  bool is_due(const SortRequest& view) const;

  Positions positions_;
  float splat_radius_;
  Sender<SortRequest> requests_;
  Receiver<SplatOrder> orders_;
  std::optional<SortRequest> last_request_;
  bool sort_in_flight_ = false;
};

}  // namespace qeb
