#pragma once

// The measure tool. It holds one live measurement, `SceneState::measurement`, and a list of those kept for the report.

#include "app/measure/measure_state.h"

namespace qeb {

struct App;

// Switching the tool off and choosing a mode, even the current one, both clear the live measurement.
void toggle_measure_tool(App& app);
void set_measure_mode(App& app, MeasureMode mode);
void clear_measurement(App& app);

// Whether clicks in the viewport measure.
bool is_measuring(const App& app);

// Adds a point in data coordinates to the live measurement and shows the reading in the status line.
void add_measure_pick(App& app, Vec3 point);

// Adds the point under the pointer, if there is one.
void measure_at_cursor(App& app, Vec2 pointer);

// The live measurement in one line, or what to click next.
std::string measure_readout(App& app);

// Whether the live measurement is a volume with enough corners.
bool has_volume_boundary(const App& app);

// The volume inside the live polygon. It is computed again only when the polygon, the base, the up axis or the points
// have changed.
VolumeResult measure_volume(App& app);

// Adds the live measurement to the kept ones, unless it is unfinished or the same as the last.
void keep_measurement(App& app);

inline std::string_view measure_mode_name(MeasureMode mode) {
  constexpr std::array<std::string_view, 4> kNames = {"Point", "Distance", "Area", "Volume"};
  return kNames[std::to_underlying(mode)];
}

}  // namespace qeb
