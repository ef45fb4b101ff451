#pragma once

#include <map>

#include "app/review/components.h"
#include "app/review/review_grid.h"
#include "app/review/tile_picture.h"

namespace qeb {

// A drag over the 3D view that picks components. Positions are in points.
struct SelectionGesture {
  enum class Kind { Box, Lasso };

  Kind kind;
  std::vector<Vec2> trace;  // Of a box, its two corners.
  bool toggle;              // Otherwise it adds.
};

// The class that is open for renaming and recolouring, with the edits not yet applied.
struct ClassEditor {
  uint8_t class_id;
  std::string name;
  Rgb8 colour;
};

struct ReviewState {
  GroupingSource grouping_source;    // Of the scene's decomposition.
  uint64_t decomposition_stamp = 0;  // Tells one decomposition of the scene from another; 0 without one.
  uint64_t decompositions_made = 0;

  std::optional<ReviewGrid> grid;  // Outlasts the closing of its panel.
  bool review_open = false;
  bool select_rows_open = false;
  bool layers_open = false;
  std::optional<SelectionGesture> gesture;

  std::string new_class_name;
  std::optional<ClassEditor> class_editor;

  // Worked out when first needed.
  mutable std::optional<std::vector<size_t>> label_like_fields;
  std::map<uint32_t, TilePicture> tile_pictures;

  // Null unless the panel is open and has components.
  ReviewGrid* open_grid() { return review_open && grid ? &*grid : nullptr; }
  const ReviewGrid* open_grid() const { return review_open && grid ? &*grid : nullptr; }
};

}  // namespace qeb
