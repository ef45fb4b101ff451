#include "core/primitives/cache.h"

#include "core/segment/up_frame.h"
#include "os/atomic_file.h"
#include "os/mapped_file.h"

namespace qeb {
namespace {

constexpr std::string_view kMagic = "QEBPRIM\x01";
constexpr uint32_t kVersion = 2;
constexpr float kSameUpCosine = 0.999f;

// A count must be below its limit.
constexpr uint64_t kComponentCapLimit = 1 << 29;
constexpr uint64_t kRepLimit = 44'739'243;
constexpr uint64_t kCellLimit = 1 << 25;
constexpr uint64_t kListLimit = 1 << 27;
constexpr uint64_t kComponentLimit = 5'592'406;
constexpr uint64_t kSuperLimit = 1 << 23;

constexpr size_t kSmallestComponentBytes = 64;
constexpr size_t kSuperBytes = 61;

struct CellEntry {
  CellKey key;
  uint32_t rep;
};
static_assert(sizeof(CellEntry) == 16 && sizeof(PrimPlane) == 16 && sizeof(CylinderFit) == 28);

// The layout, once for both directions: `File` is an Encoder over const records or a Decoder over fresh ones.
template <class File, class Decomposition, class Cells>
void transfer_body(File& file, Decomposition& d, Cells& cells) {
  file.fields(d.cell, d.up, d.origin, d.min_radius, d.max_radius, d.coarsening, d.component_cap);
  file.array(d.reps, kRepLimit);
  file.array(cells, kCellLimit);
  for (auto* list : {&d.rep_points, &d.rep_component, &d.component_reps, &d.component_super, &d.super_components}) {
    file.array(*list, kListLimit);
  }
  file.count(d.components, kComponentLimit, kSmallestComponentBytes);
  for (auto& c : d.components) {
    file.fields(c.kind, c.size_class, c.plane, c.cylinder, c.bbox_min, c.bbox_max, c.centroid, c.area, c.points,
                c.rep_start, c.rep_end, c.fit_rms);
  }
  file.count(d.supers, kSuperLimit, kSuperBytes);
  for (auto& s : d.supers) {
    file.fields(s.kind, s.comp_start, s.comp_end, s.points, s.bbox_min, s.bbox_max, s.centroid, s.area,
                s.max_plane_angle);
  }
}

struct Encoder {
  ByteWriter out;

  void field(const auto& value) { out.write(value); }
  template <class T>
  void field(const std::optional<T>& value) {
    out.write<uint8_t>(value.has_value());
    if (value) out.write(*value);
  }
  void fields(const auto&... values) { (field(values), ...); }

  void count(const auto& list, uint64_t, size_t) { out.write<uint64_t>(list.size()); }
  void array(const auto& list, uint64_t) {
    out.write<uint64_t>(list.size());
    out.write_bytes(bytes_of(list));
  }
};

struct Decoder {
  ByteCursor in;
  bool counts_fit = true;

  template <class T>
  void field(T& value) {
    value = in.read<T>();
  }
  template <class T>
  void field(std::optional<T>& value) {
    if (in.read<uint8_t>() == 1) value = in.read<T>();
  }
  void field(PrimKind& kind) { kind = std::min(in.read<PrimKind>(), PrimKind::Residue); }
  void fields(auto&... values) { (field(values), ...); }

  void count(auto& list, uint64_t limit, size_t record_bytes) { list.resize(read_count(limit, record_bytes)); }
  template <class T>
  void array(std::vector<T>& list, uint64_t limit) {
    list = in.read_array<T>(read_count(limit, sizeof(T)));
  }

  uint64_t read_count(uint64_t limit, size_t record_bytes) {
    const auto count = in.read<uint64_t>();
    counts_fit &= count < limit && count * record_bytes <= in.remaining();
    return counts_fit ? count : 0;
  }
};

// None unless the entries give every representative one cell of its own.
std::optional<CellIndex> index_cells(std::span<const CellEntry> entries, size_t rep_count) {
  if (entries.size() != rep_count) return std::nullopt;
  std::vector<std::optional<CellKey>> keys(rep_count);
  for (const auto& [key, rep] : entries) {
    if (rep < rep_count) keys[rep] = key;
  }
  CellIndex cells = partition_by_key(rep_count, [&](size_t rep) { return keys[rep]; }).cells;
  return cells.size() == rep_count ? std::optional(std::move(cells)) : std::nullopt;
}

// Whether `grouped` and the ranges of `groups` into it are exactly what `group_of` implies.
template <class Group>
bool is_grouping(std::span<const uint32_t> group_of, const std::vector<uint32_t>& grouped,
                 const std::vector<Group>& groups, uint32_t Group::* start, uint32_t Group::* end) {
  const IndexLists lists = group_indices(group_of, groups.size());
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].*start != lists.offsets[i] || groups[i].*end != lists.offsets[i + 1]) return false;
  }
  return grouped == lists.items;
}

bool is_consistent(const PrimDecomposition& d) {
  const size_t component_count = d.components.size();
  const auto is_component_or_none = [&](uint32_t index) { return index < component_count || index == kNoIndex; };
  return d.component_cap < kComponentCapLimit && std::isfinite(d.cell) && d.cell > 0 && is_finite(d.origin) &&
         std::ranges::all_of(d.reps, [](Vec3 rep) { return is_finite(rep); }) &&
         d.rep_component.size() == d.reps.size() && std::ranges::all_of(d.rep_component, is_component_or_none) &&
         d.component_super.size() == component_count && d.super_components.size() == component_count &&
         is_grouping(d.rep_component, d.component_reps, d.components, &PrimComponent::rep_start,
                     &PrimComponent::rep_end) &&
         is_grouping(d.component_super, d.super_components, d.supers, &PrimSuper::comp_start, &PrimSuper::comp_end);
}

}  // namespace

std::vector<uint8_t> write_prim_cache(const PrimDecomposition& decomposition) {
  const auto keys = decomposition.cell_index.keys();
  const auto cells =
      parallel_map(keys.size(), [&](size_t rep) { return CellEntry{keys[rep], static_cast<uint32_t>(rep)}; });
  Encoder file;
  file.out.write_text(kMagic);
  file.fields(kVersion, uint64_t{decomposition.point_component.size()});
  transfer_body(file, decomposition, cells);
  return std::move(file.out).take();
}

std::optional<PrimDecomposition> read_prim_cache(Bytes bytes, Positions points) {
  Decoder file{ByteCursor(bytes)};
  if (as_text(file.in.take(kMagic.size())) != kMagic || file.in.read<uint32_t>() != kVersion ||
      file.in.read<uint64_t>() != points.size()) {
    return std::nullopt;
  }
  PrimDecomposition scene;
  std::vector<CellEntry> entries;
  transfer_body(file, scene, entries);
  if (file.in.overran() || !file.counts_fit || !is_consistent(scene)) return std::nullopt;
  auto cells = index_cells(entries, scene.reps.size());
  if (!cells) return std::nullopt;
  scene.cell_index = *std::move(cells);

  // Another cloud with as many points does not put as many into every cell.
  const std::vector<uint32_t> point_rep = reps_of_points(scene, points);
  if (count_labels(point_rep, scene.reps.size()) != scene.rep_points) return std::nullopt;
  scene.point_component = look_up_each(point_rep, scene.rep_component);
  scene.component_label.assign(scene.components.size(), kNoIndex);
  for (PrimComponent& component : scene.components)
    component.size_class = std::min(component.size_class, kSmallestSizeClass);
  if (!try_normalize(scene.up)) scene.up = kZUp;
  return scene;
}

fs::path prim_cache_path(const fs::path& cloud) { return fs::path(cloud) += ".qebprim"; }

Status save_prim_cache(const PrimDecomposition& decomposition, const fs::path& cloud) {
  return os::replace_file(prim_cache_path(cloud), write_prim_cache(decomposition));
}

std::optional<PrimDecomposition> load_prim_cache(const fs::path& cloud, Positions points, Vec3 up) {
  const fs::path path = prim_cache_path(cloud);
  const auto cache_info = os::file_info(path);
  const auto cloud_info = os::file_info(cloud);
  const auto modified = [](const os::FileInfo& info) {
    return std::pair(info.modified_seconds, info.modified_nanoseconds);
  };
  if (!cache_info || !cloud_info || modified(*cache_info) < modified(*cloud_info)) return std::nullopt;

  const auto file = os::MappedFile::open(path);
  if (!file) return std::nullopt;
  auto scene = read_prim_cache(file->bytes(), points);
  if (scene && glm::dot(glm::normalize(scene->up), normalize_or(up, kZUp)) <= kSameUpCosine) return std::nullopt;
  return scene;
}

}  // namespace qeb
