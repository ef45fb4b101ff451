#pragma once

// The polygon around a volume, seen from above, and its datum.

#include <span>
#include <vector>

#include "core/measure/volume_base.h"
#include "core/segment/up_frame.h"

namespace qeb {

// A height for every place of a plan.
struct BasePlane {
  double du = 0;
  double dv = 0;
  double offset = 0;

  double height_at(DVec2 plan) const { return du * plan.x + dv * plan.y + offset; }
  double tilt_percent() const { return 100 * std::hypot(du, dv); }
};

// `corners` hold plan coordinates and a height, and must not be empty. Corners in a line give a level plane.
BasePlane fit_base_plane(std::span<const DVec3> corners, VolumeBase base);

// A base plane in the frame that its coordinates refer to.
struct Datum {
  UpFrame frame = up_frame(kZUp);
  BasePlane plane;

  // Negative below the plane.
  double height_above(Vec3 position) const { return frame.height(position) - plane.height_at(frame.plan(position)); }

  // The point straight above or below `position` that lies in the plane.
  Vec3 foot_of(Vec3 position) const { return position - frame.up * static_cast<float>(height_above(position)); }

  // The point that far above the plane.
  Vec3 position_at(DVec2 plan, double height) const;
};

struct VolumeBoundary {
  // `polygon` must not be empty.
  VolumeBoundary(std::span<const Vec3> polygon, Vec3 up, VolumeBase base);

  Datum datum;
  std::vector<DVec2> outline;
  DVec2 min;  // Of the outline.
  DVec2 max;
  double area = 0;

  // By the even-odd rule. A position that is not finite is outside.
  bool encloses(Vec3 position) const {
    const DVec2 p = datum.frame.plan(position);
    if (!(p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y)) return false;
    bool inside = false;
    DVec2 from = outline.back();
    for (const DVec2 to : outline) {
      const bool straddles = (from.y > p.y) != (to.y > p.y);
      const bool on_left = (to.x - from.x) * (p.y - from.y) > (p.x - from.x) * (to.y - from.y);
      inside ^= straddles & (on_left == (to.y > from.y));
      from = to;
    }
    return inside;
  }
};

}  // namespace qeb
