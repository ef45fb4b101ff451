#include "io/export/export_cloud.h"

#include "base/parallel.h"

namespace qeb {

Bounds ExportCloud::bounds() const {
  const auto bounds_of_rows = [this](Chunk rows) {
    Bounds part;
    for (size_t row = rows.begin; row < rows.end; ++row) {
      if (const Vec3 position = point(row).pos; is_finite(position)) part.add(position);
    }
    return part;
  };
  Bounds whole;
  for (const Bounds& part : parallel_map_chunks(row_count(), kDefaultChunkSize, bounds_of_rows)) whole.add(part);
  if (whole.empty()) whole.add(Vec3{});
  return whole;
}

Result<uint64_t> check_export_columns(const ExportCloud& cloud) {
  if (cloud.row_count() == 0) return fail("nothing to export");
  for (const LabelColumn& column : cloud.label_columns) {
    if (column.size() != cloud.points.size()) return fail("label column '{}' length mismatch", column.name);
  }
  for (const ScalarColumn& column : cloud.scalar_columns) {
    if (column.values.size() != cloud.points.size()) return fail("scalar column '{}' length mismatch", column.name);
  }
  return cloud.row_count();
}

}  // namespace qeb
