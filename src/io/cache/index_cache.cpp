#include "io/cache/index_cache.h"

#include "base/log.h"
#include "base/text.h"
#include "io/cache/location.h"
#include "io/cache/normals_cache.h"

namespace qeb {
namespace {

constexpr uint64_t kValueAlignment = 4;

uint64_t padding_after(uint64_t offset) { return -offset % kValueAlignment; }

// Children must follow their parent and have only one, or a traversal could loop or take exponential time.
bool is_sound_tree(std::span<const LodNode> nodes, uint64_t point_count) {
  std::vector<bool> has_parent(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (!range_fits(nodes[i].first, nodes[i].count, 1, point_count)) return false;
    for (const int32_t child : nodes[i].children) {
      if (child < 0) continue;
      if (std::cmp_less_equal(child, i) || std::cmp_greater_equal(child, nodes.size()) || has_parent[child])
        return false;
      has_parent[child] = true;
    }
  }
  return true;
}

template <class T>
std::optional<StoreColumn<T>> read_column(ByteCursor& cursor, const os::MappedFile& map, uint64_t point_count) {
  if (cursor.read<uint64_t>() != point_count) return std::nullopt;
  const uint64_t offset = cursor.position();
  cursor.skip(saturating_mul(point_count, sizeof(T)));
  return cursor.overran() ? std::nullopt : StoreColumn<T>::mapped(map, offset, point_count);
}

std::optional<AttributeColumn> read_attribute(ByteCursor& cursor, const os::MappedFile& map, uint64_t point_count) {
  const std::string_view name = as_text(cursor.take(cursor.read<uint64_t>()));
  cursor.skip(padding_after(cursor.position()));
  auto values = read_column<float>(cursor, map, point_count);
  if (!values || !is_valid_utf8(name)) return std::nullopt;
  return AttributeColumn{std::string(name), *std::move(values)};
}

}  // namespace

std::optional<PointStore> read_index_cache(const os::MappedFile& map, uint64_t key) {
  ByteCursor cursor(map.bytes());
  if (as_text(cursor.take(kIndexCacheMagic.size())) != kIndexCacheMagic) return std::nullopt;
  if (cursor.read<uint64_t>() != key) return std::nullopt;

  PointStore store;
  store.origin = cursor.read<DVec3>();
  store.bounds_min = cursor.read<Vec3>();
  store.bounds_max = cursor.read<Vec3>();
  store.point_count = cursor.read<uint64_t>();
  const uint64_t colours = cursor.read<uint64_t>();
  if (colours > 1) return std::nullopt;
  store.has_colours = colours == 1;
  store.nodes = cursor.read_array<LodNode>(cursor.read<uint64_t>());
  auto points = read_column<PackedPoint>(cursor, map, store.point_count);
  if (!points || store.point_count > kMaxStorePoints || !is_sound_tree(store.nodes, store.point_count)) {
    return std::nullopt;
  }
  store.points = *std::move(points);

  for (auto columns = cursor.read<uint64_t>(); columns > 0; --columns) {
    auto attribute = read_attribute(cursor, map, store.point_count);
    if (!attribute) return std::nullopt;
    store.attributes.push_back(*std::move(attribute));
  }
  return cursor.overran() ? std::nullopt : std::optional(std::move(store));
}

std::optional<PointStore> open_point_store_cache(const fs::path& source) {
  for (const fs::path& candidate : cache_candidates(source)) {
    const auto map = os::MappedFile::open(candidate);
    if (auto store = map ? read_index_cache(*map, source_key(source)) : std::nullopt) return store;
  }
  return std::nullopt;
}

std::optional<fs::path> current_index_cache(const fs::path& source) {
  const uint64_t key = source_key(source);
  for (const fs::path& candidate : cache_candidates(source)) {
    std::array<uint8_t, kIndexCacheMagic.size() + sizeof(key)> header{};
    const auto file = os::File::open(candidate);
    if (!file || file->read_at(0, header).value_or(0) != header.size()) continue;
    ByteCursor cursor(header);
    if (as_text(cursor.take(kIndexCacheMagic.size())) == kIndexCacheMagic && cursor.read<uint64_t>() == key) {
      return candidate;
    }
  }
  return std::nullopt;
}

Result<IndexCacheLayout> write_index_cache_frame(os::File& file, uint64_t key, const Extent& extent,
                                                 std::span<const LodNode> nodes, uint64_t point_count, bool has_colours,
                                                 std::span<const std::string> column_names) {
  uint64_t offset = 0;
  ByteWriter pending;
  // Writes what is pending and steps over the payload that follows it; returns where that belongs.
  const auto leave_room = [&](uint64_t payload_bytes) -> Result<uint64_t> {
    QEB_TRY(file.write_at(offset, pending.bytes()));
    offset += std::exchange(pending, {}).size() + payload_bytes;
    return offset - payload_bytes;
  };

  pending.write_text(kIndexCacheMagic);
  pending.write(key);
  pending.write(extent.origin);
  pending.write(extent.bounds_min);
  pending.write(extent.bounds_max);
  pending.write(point_count);
  pending.write<uint64_t>(has_colours);
  pending.write<uint64_t>(nodes.size());
  pending.write_bytes(bytes_of(nodes));
  pending.write(point_count);
  IndexCacheLayout layout{.points_offset = QEB_TRY(leave_room(point_count * sizeof(PackedPoint)))};

  pending.write<uint64_t>(column_names.size());
  for (const std::string& raw_name : column_names) {
    const std::string name = to_valid_utf8(raw_name);
    pending.write<uint64_t>(name.size());
    pending.write_text(name);
    pending.pad_to(kValueAlignment);  // Every payload ends on such a boundary, so this aligns the file offset.
    pending.write(point_count);
    layout.column_offsets.push_back(QEB_TRY(leave_room(point_count * sizeof(float))));
  }
  QEB_TRY(file.set_length(QEB_TRY(leave_room(0))));
  return layout;
}

Status publish_index_cache(os::AtomicFile& file, const fs::path& source, uint64_t key) {
  if (source_key(source) != key) return fail("{} changed while it was being read", source);
  remove_normals_cache(source);
  return file.commit();
}

Status write_point_store_cache(const fs::path& path, const fs::path& source, uint64_t key, const PointStore& store) {
  std::vector<std::string> names;
  std::vector<Bytes> columns;
  for (const AttributeColumn& column : store.attributes) {
    if (column.values.size() != store.points.size()) continue;
    names.push_back(column.name);
    columns.push_back(bytes_of(column.values.slice()));
  }

  auto cache = QEB_TRY(os::AtomicFile::create(path));
  const auto layout = QEB_TRY(
      write_index_cache_frame(cache.file(), key, store, store.nodes, store.points.size(), store.has_colours, names));
  QEB_TRY(cache.file().write_at(layout.points_offset, bytes_of(store.points.slice())));
  for (size_t i = 0; i < columns.size(); ++i) QEB_TRY(cache.file().write_at(layout.column_offsets[i], columns[i]));
  return publish_index_cache(cache, source, key);
}

Status save_point_store_cache(const fs::path& source, uint64_t key, const PointStore& store) {
  const fs::path target = preferred_cache_path(source);
  Status written = write_point_store_cache(target, source, key, store);
  if (written || source_key(source) != key) return written;

  const fs::path local = local_cache_path(source);
  if (target == local) return written;
  log::warn("qeb_io::cache", "index sidecar {} failed ({}); using the local cache", target, written.error().message());
  return write_point_store_cache(local, source, key, store);
}

}  // namespace qeb
