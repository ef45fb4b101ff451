#include "io/load.h"

#include "base/log.h"
#include "io/e57/e57.h"
#include "io/gltf/gltf.h"
#include "io/ifc/ifc.h"
#include "io/las/las.h"
#include "io/mesh/obj.h"
#include "io/mesh/stl.h"
#include "io/ply/ply.h"
#include "io/splats.h"
#include "io/step/step.h"
#include "io/table/ascii.h"
#include "io/table/npy.h"
#include "io/table/pcd.h"

namespace qeb {
namespace {

Result<PointCloud> load_las(const fs::path& path, Progress& progress) {
  auto cloud = read_las_fast(path, std::nullopt, progress);
  if (cloud || cloud.error().is_cancellation()) return cloud;
  progress.begin_remainder();
  return read_las_serial(path, progress);
}

Result<PointCloud> load_laz(const fs::path& path, Progress& progress) {
  auto cloud = read_laz_parallel(path, std::nullopt, progress);
  if (cloud || cloud.error().is_cancellation()) return cloud;
  log::warn("qeb_io", "fast LAZ path failed ({}); falling back to serial reader", cloud.error().chain());
  progress.begin_remainder();
  return read_las_serial(path, progress);
}

Result<LoadedData> load_ply(const fs::path& path, Progress& progress) {
  if (ply_is_gaussian_splat(path).value_or(false)) return read_splats(path, FileKind::PlySplat, progress);
  if (ply_has_faces(path).value_or(false)) return read_ply_mesh(path, progress);
  return read_ply_cloud(path, progress);
}

}  // namespace

Result<LoadedData> load_file(const fs::path& path, Progress& progress) {
  switch (file_kind(path)) {
    case FileKind::Las: return load_las(path, progress);
    case FileKind::Laz: return load_laz(path, progress);
    case FileKind::PlySplat: return load_ply(path, progress);
    case FileKind::Spz: return read_splats(path, FileKind::Spz, progress);
    case FileKind::Npy: return read_npy(path, progress);
    case FileKind::E57: return read_e57(path, progress);
    case FileKind::Obj: return read_obj(path, progress);
    case FileKind::Stl: return read_stl(path, progress);
    case FileKind::Pcd: return read_pcd(path, progress);
    case FileKind::AsciiCloud: return read_ascii_cloud(path, progress);
    case FileKind::Gltf: return load_gltf(path);
    case FileKind::Ifc: return load_ifc(path, progress);
    case FileKind::Step: return load_step(path, progress);
    case FileKind::Unknown: break;
  }
  return fail("unsupported file type");
}

}  // namespace qeb
