#include "io/load.h"

#include "base/log.h"
#include "io/las/las.h"

namespace qeb {
namespace {

Result<PointCloud> load_las(const fs::path& path, Progress& progress) {
  auto cloud = read_las_fast(path, std::nullopt, progress);
  return cloud;
}

}  // namespace

Result<LoadedData> load_file(const fs::path& path, Progress& progress) {
  switch (file_kind(path)) {
    case FileKind::Las: return load_las(path, progress);
    default: return fail("unsupported file type");
  }
}

}  // namespace qeb
