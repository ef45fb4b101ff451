#pragma once

// Where a source's cache files live, and the key that ties them to one version of it.

#include <cstdint>
#include <vector>

#include "base/result.h"

namespace qeb {

inline constexpr std::string_view kIndexCacheExtension = ".qebcache";
inline constexpr std::string_view kNormalsCacheExtension = ".qebnorm";

// Only a Local source keeps its index beside it.
enum class SourceLocation { Synced, RemovableOrNetwork, Local };

SourceLocation classify_source_location(const fs::path& source);

// The per-user cache directory, created if it can be.
fs::path lodcache_dir();

fs::path sidecar_cache_path(const fs::path& source);
fs::path local_cache_path(const fs::path& source);

// Where a new index goes.
fs::path preferred_cache_path(const fs::path& source);

// Where an existing index may be, the preferred place first.
std::vector<fs::path> cache_candidates(const fs::path& source);

// A fingerprint of the source's size, time in whole seconds and first 4 KiB; 0 if it does not exist.
uint64_t source_key(const fs::path& source);

}  // namespace qeb
