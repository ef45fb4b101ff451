#pragma once

#include <initializer_list>

#include "base/bytes.h"
#include "base/math.h"

namespace qeb {

struct GltfDocument;

// An accessor whose every byte is known to lie inside its buffers. Each reader takes at most `limit` elements.
class GltfAccessor {
 public:
  // None if there is no such accessor, its elements do not have one of these numbers of components, it has no data, or
  // any part of it reaches outside its view.
  static std::optional<GltfAccessor> open(const GltfDocument& document, int index, std::initializer_list<int> widths);

  size_t size() const { return count_; }

  std::vector<Vec3> read_vectors(size_t limit) const;
  std::vector<Vec2> read_texture_coordinates(size_t limit) const;
  std::vector<Rgba8> read_colours(size_t limit) const;

  // Components that are not unsigned integers give an index that no vertex has.
  std::vector<uint32_t> read_indices() const;

 private:
  bool open_sparse_part(const GltfDocument& document, int index);

  template <class Decode>
  auto read(size_t limit, Decode decode) const;

  float component(const uint8_t* element, int index, bool normalised) const;

  size_t count_ = 0;
  int component_type_ = 0;
  int width_ = 0;
  bool normalised_ = false;
  size_t element_size_ = 0;
  size_t stride_ = 0;
  Bytes dense_;  // Empty for a sparse accessor over zeros.

  size_t sparse_count_ = 0;
  int sparse_index_type_ = 0;
  Bytes sparse_indices_;
  Bytes sparse_values_;
};

}  // namespace qeb
