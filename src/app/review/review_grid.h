#pragma once

// The review grid as data: each component's class, the filters and the picks. A component is a `PrimSuper`, known by
// its index. Nothing here knows of the App or of drawing.

#include "app/scene/labels.h"
#include "core/primitives/decomposition.h"

namespace qeb {

using ComponentIds = std::vector<uint32_t>;

// A kind of component as users read it.
inline std::string_view shape_name(PrimKind kind) {
  constexpr std::string_view kNames[] = {"H-plane", "V-plane", "Slanted", "Cylinder", "Linear", "Cluster", "Residue"};
  return at(kNames, std::to_underlying(kind));
}

struct GridFilter {
  enum class Kind : uint8_t { All, Class, Shape, SourceLabel, ToDo };

  Kind kind = Kind::All;
  uint32_t value = 0;  // A class as built, a PrimKind or a source label.

  bool operator==(const GridFilter&) const = default;
};

// One bound of "select by size and place". It starts at its full range.
struct SelectRange {
  double low = 0;
  double high = 0;
  double full_low = 0;
  double full_high = 0;

  bool contains(double value) const { return value >= low && value <= high; }
};

struct SelectFilter {
  bool by_height = false;
  bool by_points = false;
  bool by_patch = false;
  SelectRange height;  // Of a component's centre, like the patch.
  SelectRange points;
  SelectRange patch_x;
  SelectRange patch_y;
};

// A set of components.
class Picks {
 public:
  explicit Picks(size_t component_count) : flags_(component_count) {}

  bool contains(uint32_t id) const { return flags_[id]; }
  size_t size() const { return size_; }
  ComponentIds ids() const;  // Ascending.

  void set(uint32_t id, bool picked) { size_ += int{picked} - std::exchange(flags_[id], picked); }

 private:
  std::vector<uint8_t> flags_;
  size_t size_ = 0;
};

struct ReviewGrid {
  // Each component starts with the commonest of its points' classes, or with `catch_all` if there are none.
  ReviewGrid(std::shared_ptr<const PrimDecomposition> decomposition, PerPoint<uint8_t> point_classes,
             uint8_t catch_all);

  std::shared_ptr<const PrimDecomposition> decomposition;
  PerPoint<uint8_t> point_classes_as_built;  // May be null.
  uint8_t catch_all;

  // By component.
  std::vector<uint8_t> classes;
  std::vector<uint8_t> classes_as_built;
  std::vector<uint8_t> reviewed;
  std::vector<uint8_t> painted;         // All its points take its class. The others keep their own.
  std::vector<uint8_t> uniform;         // Nearly all its points had its class as built.
  std::vector<uint32_t> source_labels;  // kNoIndex for a fitted primitive.

  // The marks that go with the baseline, which its labels alone cannot tell. Empty if this grid never saw them.
  std::vector<uint8_t> reviewed_in_baseline;

  ComponentIds order;  // The largest first.
  GridFilter filter;
  bool hide_labelled = false;
  bool isolate = true;  // The 3D view hides what the filters hide.
  size_t page = 0;

  Picks picked;
  std::optional<uint32_t> anchor;   // Where a range of picks starts.
  std::optional<uint32_t> hovered;  // The tile under the pointer.
  std::optional<uint32_t> focused;  // The component last flown to.
  SelectFilter select_filter;

  uint8_t active_class = 0;
  std::optional<double> painted_at;  // Of the latest paint that has not reached the points.

  size_t size() const { return classes.size(); }
  size_t reviewed_count() const { return std::ranges::count(reviewed, 1); }
  const PrimSuper& component(uint32_t id) const { return decomposition->supers[id]; }
};

// The two coordinate axes across the decomposition's up axis.
std::pair<Vec3, Vec3> ground_axes(const PrimDecomposition& decomposition);

// Marks as reviewed the components whose points agree on a class other than the catch-all.
void review_agreeing_components(ReviewGrid& grid);

// Those that pass the filter and hide-labelled, in display order.
ComponentIds refined_components(const ReviewGrid& grid);

// The same without those whose class is not drawn.
ComponentIds shown_components(const ReviewGrid& grid, const ClassLayerState& class_layers);

// One byte per component, set for the refined ones; none unless isolate is on and something is filtered.
std::optional<std::vector<uint8_t>> grid_component_mask(const ReviewGrid& grid);

// The same, also without the components whose class is not drawn; none if that hides nothing.
std::optional<std::vector<uint8_t>> point_visibility_mask(const ReviewGrid& grid, const ClassLayerState& class_layers);

// The class of every point, with what was painted.
std::vector<uint8_t> painted_point_classes(const ReviewGrid& grid);

// Paints the active class, or takes it back if it was painted already. Returns the locked class that forbids it, if
// any.
std::optional<uint8_t> toggle_paint(ReviewGrid& grid, uint32_t id, const ClassLayerState& class_layers);

struct PaintOutcome {
  size_t painted = 0;
  std::optional<uint8_t> first_locked;  // The reason for the first refusal.
};

PaintOutcome paint_picked_components(ReviewGrid& grid, const ClassLayerState& class_layers);

}  // namespace qeb
