#include "io/preview.h"

#include "io/e57/e57.h"
#include "io/file_kind.h"
#include "io/las/las.h"

namespace qeb {

std::optional<PointCloud> load_preview(const fs::path& path, uint64_t max_points, Progress& progress) {
  const FileKind kind = file_kind(path);
  if (kind == FileKind::E57) return read_e57_strided(path, max_points, progress);
  if (kind != FileKind::Las && kind != FileKind::Laz) return std::nullopt;
  if (declared_las_point_count(path) <= max_points) return std::nullopt;
  auto cloud = (kind == FileKind::Las ? read_las_strided : read_laz_strided)(path, max_points, progress);
  return cloud ? std::optional(*std::move(cloud)) : std::nullopt;
}

}  // namespace qeb
