#pragma once

#include <map>

#include "base/progress.h"
#include "io/ifc/attributes.h"
#include "io/ifc/polygon.h"
#include "io/mesh/soup.h"

namespace qeb {

// How often each type of item or profile could not be meshed.
using SkippedKinds = std::map<std::string_view, uint32_t>;

// Meshes representation items into one soup: faceted B-reps and surface models, triangulated face sets, extrusions,
// mapped items, and Boolean results that cut with half-spaces. A malformed item gives nothing.
class IfcGeometry {
 public:
  // What an item takes over from the product or item that holds it.
  struct Setting {
    IfcPlacement placement;
    Rgba8 colour;  // Unless the item has its own.
    uint32_t depth = 0;
  };

  // The corners of a face's bound, in world coordinates.
  using Loop = std::vector<DVec3>;

  IfcGeometry(const IfcModel& model, const Progress& progress);

  // Fails when cancelled, when memory runs short, or when items repeat each other beyond all reason.
  Status add_item(uint32_t item, Setting setting);

  const TriangleSoup& soup() const { return soup_; }
  const SkippedKinds& skipped() const { return skipped_; }

 private:
  Status add_representation(StepRef representation, Setting setting);
  Status add_mapped_item(const StepValue& params, Setting setting);
  Status add_shells(std::span<const uint32_t> shells, const Setting& setting);
  void add_face(std::span<const Loop> outers, std::span<const Loop> holes, Rgba8 colour);
  void add_face_set(const StepValue& params, const Setting& setting);
  void add_extrusion(const StepValue& params, const Setting& setting);
  Status add_boolean_result(uint32_t item, Setting setting);
  void clip_triangles_from(size_t first, std::span<const ClipPlane> planes);

  const IfcModel& model_;
  const Progress& progress_;
  uint64_t visits_left_;
  ClippingBudget clipping_;
  TriangleSoup soup_;
  SkippedKinds skipped_;
};

}  // namespace qeb
