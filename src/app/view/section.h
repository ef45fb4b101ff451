#pragma once

// The cut of the 2D plan and section tool. Everything here is in display coordinates.

#include "base/math.h"

namespace qeb {

struct App;

enum class SectionState : uint8_t { InScene, View2d, Off };

struct SectionSettings {
  SectionState state = SectionState::Off;
  bool vertical = false;  // Otherwise a floor plan.
  float height = 0;       // A plan's height above the lowest point, or a section's offset from the centre.
  float slab = 0;         // Thickness.
  float angle = 0;        // Of a section's normal, in radians from X.
};

struct SectionPlane {
  Vec3 centre;
  Vec3 normal;
  float half_size;  // Of a square that covers the scene.
};

std::optional<SectionPlane> section_plane(const SectionSettings& settings, const Bounds& display_bounds);

// Opens the tool on a floor plan, leaving a panorama station, or closes it and returns to the perspective view.
void toggle_section_tool(App& app);

// How far the cut and its slab can be taken in a scene.
struct SectionRanges {
  float min_height;
  float max_height;
  float min_slab;
  float max_slab;
};

SectionRanges section_ranges(bool vertical, const Bounds& display_bounds);

// Changes between floor plan and section, and puts the cut where that kind starts.
void set_section_mode(App& app, bool vertical);

// Looks straight at the cut, or returns to the perspective view of the whole scene.
void toggle_view_2d(App& app);

}  // namespace qeb
