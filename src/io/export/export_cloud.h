#pragma once

#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "core/store/point.h"

namespace qeb {

struct LabelColumn {
  std::string name;
  std::variant<std::span<const uint32_t>, std::span<const uint8_t>> values;

  size_t size() const {
    return std::visit([](auto labels) { return labels.size(); }, values);
  }
  uint32_t operator[](size_t index) const {
    return std::visit([index](auto labels) -> uint32_t { return labels[index]; }, values);
  }
};

struct ScalarColumn {
  std::string name;
  std::span<const float> values;
};

// What the cloud writers write. It only refers to the data, so that an export needs no memory beside the cloud.
// Every column has one value per point; a file has one row per selected point.
struct ExportCloud {
  Points points;
  DVec3 origin{};
  bool with_colours = true;
  std::vector<LabelColumn> label_columns;
  std::vector<ScalarColumn> scalar_columns;
  uint64_t limit = UINT64_MAX;  // More points than this are thinned evenly.

  size_t row_count() const { return std::min<uint64_t>(points.size(), limit); }
  size_t point_index(size_t row) const { return points.size() > limit ? row * points.size() / limit : row; }
  const PackedPoint& point(size_t row) const { return points[point_index(row)]; }

  DVec3 world_position(size_t index) const { return origin + DVec3(points[index].pos); }

  // Of the selected points that are finite, relative to the origin; the origin itself if there are none.
  Bounds bounds() const;
};

// The number of rows, unless there are none or a column has the wrong length.
Result<uint64_t> check_export_columns(const ExportCloud& cloud);

}  // namespace qeb
