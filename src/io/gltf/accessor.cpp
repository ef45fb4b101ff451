#include "io/gltf/accessor.h"

#include "io/gltf/document.h"

namespace qeb {
namespace {

enum ComponentType { kI8 = 5120, kU8 = 5121, kI16 = 5122, kU16 = 5123, kU32 = 5125, kF32 = 5126 };

// 0 for a type that glTF does not have.
size_t component_size(int type) {
  switch (type) {
    case kI8:
    case kU8: return 1;
    case kI16:
    case kU16: return 2;
    case kU32:
    case kF32: return 4;
    default: return 0;
  }
}

uint32_t load_index(const uint8_t* data, int type) {
  switch (type) {
    case kU8: return *data;
    case kU16: return load_le<uint16_t>(data);
    case kU32: return load_le<uint32_t>(data);
    default: return kMaxU32;
  }
}

template <class Integer>
float load_integer(const uint8_t* data, bool normalised) {
  const auto value = static_cast<float>(load_le<Integer>(data));
  return normalised ? std::max(value / static_cast<float>(std::numeric_limits<Integer>::max()), -1.0f) : value;
}

// The bytes of `count` elements, at least one, from `offset` into a view.
std::optional<Bytes> elements_in(const GltfDocument& document, int view, uint64_t offset, uint64_t count,
                                 uint64_t stride, uint64_t element_size) {
  const auto bytes = document.view_bytes(view);
  if (!bytes || element_size == 0 || stride < element_size) return std::nullopt;
  return checked_slice(*bytes, offset, saturating_add(saturating_mul(count - 1, stride), element_size));
}

}  // namespace

std::optional<GltfAccessor> GltfAccessor::open(const GltfDocument& document, int index,
                                               std::initializer_list<int> widths) {
  if (static_cast<size_t>(index) >= document.model.accessors.size()) return std::nullopt;
  const tinygltf::Accessor& source = document.model.accessors[index];
  GltfAccessor accessor;
  accessor.count_ = source.count;
  accessor.component_type_ = source.componentType;
  accessor.width_ = tinygltf::GetNumComponentsInType(source.type);
  accessor.normalised_ = source.normalized;
  accessor.stride_ = accessor.element_size_ = accessor.width_ * component_size(source.componentType);
  if (source.count == 0 || std::ranges::count(widths, accessor.width_) == 0) return std::nullopt;

  if (source.bufferView >= 0 || !source.sparse.isSparse) {
    if (!document.view_bytes(source.bufferView)) return std::nullopt;
    if (const size_t stride = document.model.bufferViews[source.bufferView].byteStride) accessor.stride_ = stride;
    const auto dense = elements_in(document, source.bufferView, source.byteOffset, source.count, accessor.stride_,
                                   accessor.element_size_);
    if (!dense) return std::nullopt;
    accessor.dense_ = *dense;
  }
  if (source.sparse.isSparse && !accessor.open_sparse_part(document, index)) return std::nullopt;
  return accessor;
}

bool GltfAccessor::open_sparse_part(const GltfDocument& document, int index) {
  const auto& sparse = document.model.accessors[index].sparse;
  sparse_count_ = sparse.count;
  sparse_index_type_ = sparse.indices.componentType;
  const size_t index_size = component_size(sparse_index_type_);
  const auto indices = elements_in(document, sparse.indices.bufferView, sparse.indices.byteOffset, sparse_count_,
                                   index_size, index_size);
  const auto values = elements_in(document, sparse.values.bufferView, sparse.values.byteOffset, sparse_count_,
                                  element_size_, element_size_);
  if (!indices || !values || sparse_count_ > count_) return false;
  sparse_indices_ = *indices;
  sparse_values_ = *values;
  return true;
}

template <class Decode>
auto GltfAccessor::read(size_t limit, Decode decode) const {
  constexpr std::array<uint8_t, 16> kZeros{};
  std::vector elements(std::min(count_, limit), decode(kZeros.data()));
  if (!dense_.empty()) {
    for (size_t i = 0; i < elements.size(); ++i) elements[i] = decode(&dense_[i * stride_]);
  }
  for (size_t i = 0; i < sparse_count_; ++i) {
    const uint32_t target = load_index(&sparse_indices_[i * component_size(sparse_index_type_)], sparse_index_type_);
    if (target < elements.size()) elements[target] = decode(&sparse_values_[i * element_size_]);
  }
  return elements;
}

float GltfAccessor::component(const uint8_t* element, int index, bool normalised) const {
  switch (component_type_) {
    case kI8: return load_integer<int8_t>(element + index, normalised);
    case kU8: return load_integer<uint8_t>(element + index, normalised);
    case kI16: return load_integer<int16_t>(element + 2 * index, normalised);
    case kU16: return load_integer<uint16_t>(element + 2 * index, normalised);
    case kU32: return load_integer<uint32_t>(element + 4 * index, normalised);
    default: return load_le<float>(element + 4 * index);
  }
}

std::vector<Vec3> GltfAccessor::read_vectors(size_t limit) const {
  return read(limit, [&](const uint8_t* element) {
    return Vec3(component(element, 0, normalised_), component(element, 1, normalised_),
                component(element, 2, normalised_));
  });
}

std::vector<Vec2> GltfAccessor::read_texture_coordinates(size_t limit) const {
  return read(limit,
              [&](const uint8_t* element) { return Vec2(component(element, 0, true), component(element, 1, true)); });
}

std::vector<Rgba8> GltfAccessor::read_colours(size_t limit) const {
  const auto channel = [&](const uint8_t* element, int index) -> uint8_t {
    if (index >= width_) return 255;
    if (component_type_ == kU8) return element[index];
    if (component_type_ == kU16) return load_le<uint16_t>(element + 2 * index) >> 8;
    return saturate_cast<uint8_t>(component(element, index, true) * 255);
  };
  return read(limit, [&](const uint8_t* element) {
    return Rgba8(channel(element, 0), channel(element, 1), channel(element, 2), channel(element, 3));
  });
}

std::vector<uint32_t> GltfAccessor::read_indices() const {
  return read(count_, [&](const uint8_t* element) { return load_index(element, component_type_); });
}

}  // namespace qeb
