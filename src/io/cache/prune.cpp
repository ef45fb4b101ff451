#include "io/cache/prune.h"

#include "io/cache/index_cache.h"
#include "io/cache/location.h"

namespace qeb {
namespace {

struct CacheFile {
  fs::path path;
  os::FileInfo info;
};

Result<std::vector<CacheFile>> list_cache_files() {
  const auto entries = QEB_TRY(os::list_directory(lodcache_dir()));
  std::vector<CacheFile> files;
  for (const fs::path& path : entries) {
    if (path.extension() != kIndexCacheExtension && path.extension() != kNormalsCacheExtension) continue;
    if (const auto info = os::file_info(path)) files.push_back({path, *info});
  }
  return files;
}

bool is_outdated_index(const fs::path& path) {
  if (path.extension() != kIndexCacheExtension) return false;
  std::array<uint8_t, kIndexCacheMagic.size()> magic{};
  const auto file = os::File::open(path);
  return !file || !file->read_at(0, magic) || as_text(magic) != kIndexCacheMagic;
}

}  // namespace

uint64_t lod_cache_size() {
  uint64_t total = 0;
  for (const CacheFile& file : list_cache_files().value_or(std::vector<CacheFile>())) total += file.info.size;
  return total;
}

Result<PrunedBytes> prune_lod_cache(uint64_t limit) {
  const auto files = QEB_TRY(list_cache_files());
  PrunedBytes bytes;
  std::vector<CacheFile> kept;
  for (const CacheFile& file : files) {
    if (!is_outdated_index(file.path)) {
      kept.push_back(file);
      bytes.remaining += file.info.size;
    } else if (os::remove_file(file.path)) {
      bytes.freed += file.info.size;
    }
  }

  std::ranges::stable_sort(kept, {}, [](const CacheFile& file) { return file.info.accessed_seconds; });
  for (const CacheFile& file : kept) {
    if (bytes.remaining <= limit || !os::remove_file(file.path)) continue;
    bytes.remaining -= file.info.size;
    bytes.freed += file.info.size;
  }
  return bytes;
}

}  // namespace qeb
