#include "io/splats.h"

#include "codec/splat/spz.h"
#include "core/store/memory_guard.h"
#include "io/ply/ply.h"
#include "io/reader.h"

namespace qeb {
namespace {

// The sine and cosine of 45°, which make the quaternion of a quarter turn about x.
constexpr float kRootOfHalf = 0.70710677f;

// Exactly, where the quaternion would round.
Vec3 to_z_up(Vec3 position) { return {position.x, -position.z, position.y}; }

Vec4 to_z_up(Vec4 q) { return kRootOfHalf * Vec4(q.x + q.w, q.y - q.z, q.z + q.y, q.w - q.x); }

Result<std::vector<Gaussian>> decode_capture(const fs::path& path, FileKind kind) {
  const auto admit = [](uint64_t count) {
    constexpr size_t kFloatsPerSplat = 14;
    return require_memory("these splats", count, sizeof(Gaussian) + kFloatsPerSplat * sizeof(float));
  };
  const auto file = QEB_TRY(os::MappedFile::open(path));
  if (kind == FileKind::PlySplat) return decode_ply_gaussians(file.bytes(), admit);
  QEB_TRY(admit(QEB_TRY(spz_splat_count(file.bytes()))));
  return decode_spz(file.bytes());
}

SplatSet to_splat_set(std::span<const Gaussian> gaussians) {
  const auto column = [&](auto field) {
    return parallel_map(gaussians.size(), [&](size_t i) { return field(gaussians[i]); });
  };
  SplatSet splats;
  splats.count = gaussians.size();
  splats.positions = column([](const Gaussian& splat) { return to_z_up(splat.position); });
  splats.scales = column([](const Gaussian& splat) { return splat.scale; });
  splats.rotations = column([](const Gaussian& splat) { return to_z_up(splat.rotation); });
  splats.opacities = column([](const Gaussian& splat) { return splat.color.a / 255.0f; });
  splats.colors = column([](const Gaussian& splat) { return Vec3(splat.color) / 255.0f; });
  centre_on_bounds(splats.positions, splats);
  return splats;
}

}  // namespace

Result<SplatSet> read_splats(const fs::path& path, FileKind kind, Progress& progress) {
  if (kind != FileKind::PlySplat && kind != FileKind::Spz) {
    return fail("not a gaussian-splat file: {}", file_kind_name(kind));
  }
  const auto gaussians = QEB_TRY(context(decode_capture(path, kind), "reading splats from {}", path));
  progress.total = gaussians.size();
  SplatSet splats = to_splat_set(gaussians);
  progress.add(splats.count);
  progress.finished = true;
  return splats;
}

}  // namespace qeb
