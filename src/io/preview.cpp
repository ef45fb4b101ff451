#include "io/preview.h"

#include "io/file_kind.h"
#include "io/las/las.h"

namespace qeb {

std::optional<PointCloud> load_preview(const fs::path& path, uint64_t max_points, Progress& progress) {
  const FileKind kind = file_kind(path);
  if (kind != FileKind::Las) return std::nullopt;
  if (declared_las_point_count(path) <= max_points) return std::nullopt;
  auto cloud = read_las_strided(path, max_points, progress);
  return cloud ? std::optional(*std::move(cloud)) : std::nullopt;
}

}  // namespace qeb
