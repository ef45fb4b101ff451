#pragma once

// The ".qebcache" file: a whole PointStore, laid out so that its points and columns are used in place from a map.
//
//   magic, source key, origin, bounds, point count, whether the points carry the source's colours (0 or 1)
//   node count, nodes
//   point count, points
//   column count, then for each: name length, name, zeros up to a multiple of 4, value count, values
//
// Counts are u64 and everything is little-endian. Writers are given the `source_key` taken BEFORE the source was read,
// and publish nothing if the source has changed since.

#include "core/store/point_store.h"
#include "os/atomic_file.h"

namespace qeb {

inline constexpr std::string_view kIndexCacheMagic = "QEBCAC10";

// The store of the first cache file that is sound and belongs to the source as it is now.
std::optional<PointStore> open_point_store_cache(const fs::path& source);

// The first cache file whose header belongs to the source as it is now. It may lie in the per-user directory although
// the source's own folder is preferred, when that folder could not be written.
std::optional<fs::path> current_index_cache(const fs::path& source);

// The store in a mapped cache file, if the file is sound and carries `key`.
std::optional<PointStore> read_index_cache(const os::MappedFile& map, uint64_t key);

// Writes to the preferred place, or to the per-user directory if that fails.
Status save_point_store_cache(const fs::path& source, uint64_t key, const PointStore& store);

Status write_point_store_cache(const fs::path& path, const fs::path& source, uint64_t key, const PointStore& store);

// The file offsets at which the points and the values of each column belong.
struct IndexCacheLayout {
  uint64_t points_offset;
  std::vector<uint64_t> column_offsets;
};

// Gives `file` its final length and writes everything but the points and the values.
Result<IndexCacheLayout> write_index_cache_frame(os::File& file, uint64_t key, const Extent& extent,
                                                 std::span<const LodNode> nodes, uint64_t point_count, bool has_colours,
                                                 std::span<const std::string> column_names);

// Moves a finished file into place and deletes the source's cached normals, which follow the old order of points.
Status publish_index_cache(os::AtomicFile& file, const fs::path& source, uint64_t key);

}  // namespace qeb
