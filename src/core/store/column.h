#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>

#include "core/store/point.h"
#include "os/large_vector.h"
#include "os/mapped_file.h"

namespace qeb {

// One value per point: an owned array, or a view into the map of an index cache, which it keeps open.
template <class T>
class StoreColumn {
 public:
  StoreColumn() = default;
  StoreColumn(LargeVector<T> values) : storage_(std::move(values)) {}

  // `len` elements from byte `offset` of `map`; none if they are misaligned or do not lie inside it.
  static std::optional<StoreColumn> mapped(os::MappedFile map, uint64_t offset, uint64_t len) {
    if (offset % alignof(T) != 0 || !range_fits(offset, len, sizeof(T), map.size())) return std::nullopt;
    StoreColumn column;
    column.storage_ = Mapped{offset, len, std::move(map)};
    return column;
  }

  std::span<const T> slice() const {
    if (const auto* owned = std::get_if<Owned>(&storage_)) return *owned;
    const auto& view = std::get<Mapped>(storage_);
    return {reinterpret_cast<const T*>(view.map.bytes().data() + view.offset), view.len};
  }

  // The elements for editing. A mapped column is copied first and lets go of its map.
  LargeVector<T>& make_owned() {
    if (is_mapped()) storage_ = Owned(slice().begin(), slice().end());
    return std::get<Owned>(storage_);
  }

  size_t size() const { return slice().size(); }
  bool is_mapped() const { return std::holds_alternative<Mapped>(storage_); }

 private:
  using Owned = LargeVector<T>;
  struct Mapped {
    uint64_t offset;
    uint64_t len;
    os::MappedFile map;
  };

  std::variant<Owned, Mapped> storage_;
};

using PointColumn = StoreColumn<PackedPoint>;
using ValueColumn = StoreColumn<float>;

inline Points points_slice(const PointColumn& column) { return column.slice(); }
inline std::span<const float> values_slice(const ValueColumn& column) { return column.slice(); }
inline LargeVector<PackedPoint>& points_make_owned(PointColumn& column) { return column.make_owned(); }

inline std::optional<PointColumn> map_points_column(os::MappedFile map, uint64_t offset, uint64_t len) {
  return PointColumn::mapped(std::move(map), offset, len);
}
inline std::optional<ValueColumn> map_values_column(os::MappedFile map, uint64_t offset, uint64_t len) {
  return ValueColumn::mapped(std::move(map), offset, len);
}

// A named scalar per point, such as "intensity". Labels ("classification") are held as whole floats.
struct AttributeColumn {
  std::string name;
  ValueColumn values;
};

// The first column of that name, or null.
const AttributeColumn* find_attribute(std::span<const AttributeColumn> attributes, std::string_view name);

// The sorted distinct values of a column of `point_count` points, if a sample of it holds just 2 to 24 whole numbers.
std::optional<std::vector<float>> attribute_looks_like_labels(const ValueColumn& column, size_t point_count);

}  // namespace qeb
