#pragma once

// Finding elements and values in the body of a PLY file, past whatever else its header declares.

#include <algorithm>
#include <array>
#include <memory>

#include "base/math.h"
#include "base/text.h"
#include "io/ply/header.h"

namespace qeb {

// A scalar property of the vertex element.
struct PlyColumn {
  std::string_view name;
  PlyType type;
  size_t index;   // Among the scalars.
  size_t offset;  // In a binary record without its lists.
};

// The scalar vertex properties and the roles that their names give them. It refers to the header's strings.
struct PlyVertexLayout {
  using Triple = std::array<std::optional<PlyColumn>, 3>;

  // Fails without x, y and z.
  static Result<PlyVertexLayout> of(const PlyHeader& header);

  std::vector<PlyColumn> columns;
  std::vector<PlyColumn> extras;  // Those with no role, alpha apart.
  Triple position;
  Triple color;
  Triple normal;
  size_t stride = 0;
};

inline bool is_complete(const PlyVertexLayout::Triple& triple) { return triple[0] && triple[1] && triple[2]; }

// Whether the vertices carry colours of their own: in a binary file all three channels, in a text file any of them,
// as their readers take them.
inline bool gives_colours(const PlyVertexLayout& layout, bool ascii) {
  return ascii ? std::ranges::any_of(layout.color, [](const auto& channel) { return channel.has_value(); })
               : is_complete(layout.color);
}

// A cursor at the first record of `element`; it has overrun if the file ends before that.
ByteCursor seek_binary_element(Bytes file, const PlyHeader& header, const PlyElement& element);

// Removes the value of a scalar, or the items of a list, from the cursor.
Bytes take_binary_property(ByteCursor& cursor, const PlyProperty& property, bool little_endian);

// The vertices of a binary file, for reading in any order.
class PlyBinaryVertices {
 public:
  // Fails with `truncated` if the file ends before the last vertex. The file and the layout must outlive the result.
  static Result<PlyBinaryVertices> locate(Bytes file, const PlyHeader& header, const PlyVertexLayout& layout,
                                          std::string_view truncated);

  double value(size_t vertex, const PlyColumn& column) const {
    return read_ply_value(records_ + vertex * layout_->stride + column.offset, column.type, little_endian_);
  }
  DVec3 position(size_t vertex) const {
    const auto& [x, y, z] = layout_->position;
    return {value(vertex, *x), value(vertex, *y), value(vertex, *z)};
  }
  Vec3 normal(size_t vertex) const;

  // `fallback` unless the file has all three channels.
  uint32_t color(size_t vertex, uint32_t fallback) const;

 private:
  const PlyVertexLayout* layout_;
  bool little_endian_;
  const uint8_t* records_;
  std::unique_ptr<uint8_t[]> without_lists_;
};

// The text from the first line of `element` on.
std::string_view seek_ascii_element(Bytes file, const PlyHeader& header, const PlyElement& element);

// Removes the next line that is not blank from `text`; empty at the end.
std::string_view take_filled_line(std::string_view& text);

// Removes the word of a scalar, or the words of a list, from `line`.
void skip_ascii_property(std::string_view& line, const PlyProperty& property);

// One vertex line of an ASCII file at a time.
class PlyAsciiVertex {
 public:
  PlyAsciiVertex(const PlyElement& element, const PlyVertexLayout& layout) : element_(element), layout_(layout) {}

  // False if the line is too short for x, y and z.
  bool read(std::string_view line);

  // None if the column or its word is missing, or the word is no number.
  template <class T>
  std::optional<T> value(const std::optional<PlyColumn>& column) const {
    return column && column->index < words_.size() ? parse_number<T>(words_[column->index]) : std::nullopt;
  }

  DVec3 position() const;
  Vec3 normal() const;

  // A channel that cannot be read is `grey`.
  uint32_t color(uint8_t grey) const;

 private:
  const PlyElement& element_;
  const PlyVertexLayout& layout_;
  std::vector<std::string_view> words_;
};

// The most lines of `text` that could hold a vertex, and no more than the header declares.
uint64_t possible_ascii_vertices(std::string_view text, const PlyHeader& header);

}  // namespace qeb
