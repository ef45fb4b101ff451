#include "io/cache/normals_cache.h"

#include "base/parallel.h"
#include "core/store/packed_normal.h"
#include "io/cache/index_cache.h"
#include "io/cache/location.h"
#include "os/atomic_file.h"
#include "os/mapped_file.h"

namespace qeb {
namespace {

constexpr std::string_view kMagic = "QEBNORM1";

fs::path beside_index(fs::path index_path) { return index_path.replace_extension(kNormalsCacheExtension); }

}  // namespace

Status write_normals_cache(const fs::path& source, std::span<const Vec3> normals) {
  const auto packed = parallel_map(normals.size(), [&](size_t i) { return pack_normal(normals[i]); });
  const fs::path index = current_index_cache(source).value_or(preferred_cache_path(source));
  auto cache = QEB_TRY(os::AtomicFile::create(beside_index(index)));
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
