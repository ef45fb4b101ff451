#include "io/cache/normals_cache.h"

#include "base/parallel.h"
#include "io/cache/location.h"
#include "os/atomic_file.h"
#include "os/mapped_file.h"

namespace qeb {
namespace {

constexpr std::string_view kMagic = "QEBNORM1";
constexpr float kMinLength = 1e-8f;
constexpr float kFullScale = 65535;

fs::path beside_index(fs::path index_path) { return index_path.replace_extension(kNormalsCacheExtension); }

// Folds the lower half of the octahedron over the corners of the square, or back.
Vec2 fold(Vec2 p) {
  const auto sign = [](float value) { return value < 0 ? -1.0f : 1.0f; };
  return {(1 - std::abs(p.y)) * sign(p.x), (1 - std::abs(p.x)) * sign(p.y)};
}

}  // namespace

uint32_t pack_normal(Vec3 normal) {
  const float sum = std::abs(normal.x) + std::abs(normal.y) + std::abs(normal.z);
  Vec2 p(0);
  if (!(sum < kMinLength)) p = normal.z <= 0 ? fold(Vec2(normal) / sum) : Vec2(normal) / sum;
  const auto quantise = [](float value) -> uint32_t {
    return saturate_cast<uint16_t>(std::round((value * 0.5f + 0.5f) * kFullScale));
  };
  return quantise(p.x) | quantise(p.y) << 16;
}

Vec3 unpack_normal(uint32_t packed) {
  const Vec2 p = 2.0f * Vec2(packed & 0xFFFF, packed >> 16) / kFullScale - 1.0f;
  const float z = 1 - std::abs(p.x) - std::abs(p.y);
  const Vec3 direction(z < 0 ? fold(p) : p, z);
  return direction / std::max(glm::length(direction), kMinLength);
}

Status write_normals_cache(const fs::path& source, std::span<const Vec3> normals) {
  const auto packed = parallel_map(normals.size(), [&](size_t i) { return pack_normal(normals[i]); });
  auto cache = QEB_TRY(os::AtomicFile::create(beside_index(preferred_cache_path(source))));
  os::FileWriter writer(cache.file());
  writer.write_text(kMagic);
  writer.write(source_key(source));
  writer.write<uint64_t>(packed.size());
  writer.write_bytes(bytes_of(packed));
  QEB_TRY(writer.finish());
  return cache.commit();
}

std::optional<std::vector<Vec3>> open_normals_cache(const fs::path& source, uint64_t expected_count) {
  for (const fs::path& candidate : cache_candidates(source)) {
    const auto map = os::MappedFile::open(beside_index(candidate));
    if (!map) continue;
    ByteCursor cursor(map->bytes());
    if (as_text(cursor.take(kMagic.size())) != kMagic || cursor.read<uint64_t>() != source_key(source) ||
        cursor.read<uint64_t>() != expected_count) {
      continue;
    }
    const Bytes packed = cursor.take(saturating_mul(expected_count, sizeof(uint32_t)));
    if (cursor.overran()) continue;
    return parallel_map(expected_count,
                        [&](size_t i) { return unpack_normal(load_le<uint32_t>(&packed[i * sizeof(uint32_t)])); });
  }
  return std::nullopt;
}

void remove_normals_cache(const fs::path& source) {
  for (const fs::path& candidate : cache_candidates(source)) os::remove_file(beside_index(candidate));
}

}  // namespace qeb
