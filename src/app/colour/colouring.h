#pragma once

// What the points are coloured by: a base mode, and over it at most one kind of labels.

#include <map>
#include <set>

#include "core/colour/field_range.h"

namespace qeb {

struct App;
struct SceneState;

struct ColourMode {
  enum class Kind : uint8_t { Deviation, Rgb, Height, Normals, Field };

  Kind kind = Kind::Rgb;
  size_t field_index = 0;  // Among the store's attribute columns.

  static constexpr ColourMode deviation() { return {Kind::Deviation}; }
  static constexpr ColourMode rgb() { return {Kind::Rgb}; }
  static constexpr ColourMode height() { return {Kind::Height}; }
  static constexpr ColourMode normals() { return {Kind::Normals}; }
  static constexpr ColourMode field(size_t index) { return {Kind::Field, index}; }

  bool operator==(const ColourMode&) const = default;
};

enum class LabelOverlay : uint8_t { Primitives, Classes, Instances, Segments };

std::string_view overlay_name(LabelOverlay overlay);
bool has_overlay_data(const SceneState& scene, LabelOverlay overlay);

// The categories of one field that the user has hidden by clicking the key.
struct HiddenFieldValues {
  size_t field_index = 0;
  std::set<uint32_t> values;
};

struct Colouring {
  ColourMode colour_mode;
  std::optional<LabelOverlay> overlay;  // Passed over while its data is missing.
  HiddenFieldValues hidden_field_values;
  std::map<size_t, FieldScale> field_range;  // By field index, measured at the first colouring.
  bool voxel_view = false;
  bool recoloured = false;  // The renderer holds other colours than the dataset's own.
};

// Puts the current colouring on the screen. Call it after any change of colouring, labels or class visibility.
void recolour_points(App& app);

// Normals and fields also turn the overlay off. Normals are computed if there are none yet.
void choose_colour_mode(App& app, ColourMode mode);

// Makes it the overlay, or turns it off if it was.
void toggle_overlay(App& app, LabelOverlay overlay);

// Hides the points with this value of the coloured field, or shows them again.
void toggle_field_value(App& app, float value);

// The view settings that one mode of the fly-through export switches.
struct RenderModeView {
  ColourMode colour_mode;
  bool surface_recon = true;
  bool edl_enabled = true;
  std::optional<LabelOverlay> overlay;
  bool voxel_view = false;
};

// Shows voxels only if the renderer holds some already.
void apply_render_mode(App& app, const RenderModeView& view);

}  // namespace qeb
