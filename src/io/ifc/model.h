#pragma once

#include <absl/container/flat_hash_map.h>

#include "base/math.h"
#include "io/ifc/step_value.h"

namespace qeb {

// The instances of an IFC file by their numbers. They are only located here, and parsed each time they are asked for.
class IfcModel {
 public:
  // Offsets into the text are 32 bits wide.
  static constexpr uint64_t kMaxTextBytes = kMaxU32;

  // Indexes the DATA section. The text must outlive the model. Of two instances with one number the later counts.
  explicit IfcModel(std::string_view text);

  // In ascending order.
  std::span<const uint32_t> ids() const { return ids_; }

  // The type name, such as IFCWALL; empty for a missing instance.
  std::string_view name(StepRef id) const;

  // A list, or Null for a missing instance.
  StepValue params(StepRef id) const;

  double unit = 1;                                    // Metres per length unit of the file.
  absl::flat_hash_map<uint32_t, Rgba8> item_colours;  // Of the representation items that have a style.

 private:
  struct TextSpan {
    uint32_t start;
    uint32_t length;
  };
  struct EntityRecord {
    TextSpan name;
    TextSpan params;
  };

  void index_instance(std::string_view& rest);
  TextSpan span_of(std::string_view part) const;

  std::string_view text_;
  absl::flat_hash_map<uint32_t, EntityRecord> entities_;
  std::vector<uint32_t> ids_;
};

}  // namespace qeb
