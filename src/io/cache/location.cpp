#include "io/cache/location.h"

#include "base/env.h"
#include "base/hash.h"
#include "base/text.h"
#include "os/file.h"
#include "os/program.h"
#include "os/volume.h"

namespace qeb {
namespace {

constexpr const char* kSyncedFolderVariables[] = {"OneDrive", "OneDriveCommercial", "OneDriveConsumer"};
constexpr std::string_view kSyncedFolderNames[] = {
    "dropbox",     "onedrive",     "my drive",     "iclouddrive",
    "googledrive", "pcloud drive", "google drive", "creative cloud files"};
constexpr size_t kKeyedBytes = 4096;

fs::path canonical_or_given(const fs::path& path) { return os::canonical_path(path).value_or(path); }

bool lies_in(const fs::path& path, const fs::path& folder) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

bool is_synced(const fs::path& path) {
  for (const char* variable : kSyncedFolderVariables) {
    const fs::path folder = env::text(variable).value_or("");
    if (!folder.empty() && (lies_in(path, canonical_or_given(folder)) || lies_in(path, folder))) return true;
  }
  return std::any_of(path.begin(), path.end(), [](const fs::path& component) {
    return std::ranges::count(kSyncedFolderNames, to_lower(component.native())) > 0;
  });
}

}  // namespace

SourceLocation classify_source_location(const fs::path& source) {
  const fs::path path = canonical_or_given(source);
  if (is_synced(path)) return SourceLocation::Synced;
  return os::volume_kind(path) == os::VolumeKind::Fixed ? SourceLocation::Local : SourceLocation::RemovableOrNetwork;
}

fs::path lodcache_dir() {
  fs::path directory = os::user_folder(os::UserFolder::cache) / "qeb" / "lodcache";
  std::ignore = os::create_directories(directory);
  return directory;
}

fs::path sidecar_cache_path(const fs::path& source) { return fmt::format("{}{}", source, kIndexCacheExtension); }

fs::path local_cache_path(const fs::path& source) {
  const uint64_t hash = fnv1a(bytes_of(to_valid_utf8(canonical_or_given(source).native())));
  return lodcache_dir() / fmt::format("{:016x}{}", hash, kIndexCacheExtension);
}

fs::path preferred_cache_path(const fs::path& source) {
  const bool is_local = classify_source_location(source) == SourceLocation::Local;
  return is_local ? sidecar_cache_path(source) : local_cache_path(source);
}

std::vector<fs::path> cache_candidates(const fs::path& source) {
  std::vector candidates = {preferred_cache_path(source)};
  for (const fs::path& other : {sidecar_cache_path(source), local_cache_path(source)}) {
    if (other != candidates.front()) candidates.push_back(other);
  }
  return candidates;
}

uint64_t source_key(const fs::path& source) {
  const auto info = os::file_info(source);
  if (!info) return 0;
  std::array<uint8_t, kKeyedBytes> head;
  const auto file = os::File::open(source);
  const size_t length = file ? file->read_at(0, head).value_or(0) : 0;
  return std::rotl(saturate_cast<uint64_t>(info->modified_seconds), 41) ^ std::rotl(info->size, 17) ^
         fnv1a(Bytes(head).first(length));
}

}  // namespace qeb
