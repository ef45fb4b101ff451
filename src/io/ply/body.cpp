#include "io/ply/body.h"

#include "core/store/memory_guard.h"
#include "io/reader.h"

namespace qeb {
namespace {

struct Role {
  std::string_view name;
  PlyVertexLayout::Triple PlyVertexLayout::* triple;
  int axis;
};

constexpr auto kPosition = &PlyVertexLayout::position;
constexpr auto kColor = &PlyVertexLayout::color;
constexpr auto kNormal = &PlyVertexLayout::normal;

// clang-format off
constexpr Role kRoles[] = {
    {"x", kPosition, 0},        {"y", kPosition, 1},          {"z", kPosition, 2},
    {"nx", kNormal, 0},         {"ny", kNormal, 1},           {"nz", kNormal, 2},
    {"r", kColor, 0},           {"g", kColor, 1},             {"b", kColor, 2},
    {"red", kColor, 0},         {"green", kColor, 1},         {"blue", kColor, 2},
    {"diffuse_red", kColor, 0}, {"diffuse_green", kColor, 1}, {"diffuse_blue", kColor, 2},
};
// clang-format on

bool has_lists(const PlyElement& element) {
  return std::ranges::any_of(element.properties, [](const auto& property) { return property.count_type.has_value(); });
}

void skip_binary_element(ByteCursor& cursor, const PlyElement& element, bool little_endian) {
  if (!has_lists(element)) {
    for (const PlyProperty& property : element.properties)
      cursor.skip(saturating_mul(element.count, property.type.size));
    return;
  }
  for (uint64_t record = 0; record < element.count && !cursor.overran(); ++record) {
    for (const PlyProperty& property : element.properties) take_binary_property(cursor, property, little_endian);
  }
}

// Copies the scalars of every record to `out`, as far as the cursor has them.
void copy_scalars(ByteCursor& cursor, const PlyElement& element, bool little_endian, uint8_t* out) {
  for (uint64_t record = 0; record < element.count && !cursor.overran(); ++record) {
    for (const PlyProperty& property : element.properties) {
      const Bytes value = take_binary_property(cursor, property, little_endian);
      if (!property.count_type) out = std::ranges::copy(value, out).out;
    }
  }
}

}  // namespace

Result<PlyVertexLayout> PlyVertexLayout::of(const PlyHeader& header) {
  PlyVertexLayout layout;
  for (const PlyProperty& property : header.find("vertex")->properties) {
    if (property.count_type) continue;
    const PlyColumn column{property.name, property.type, layout.columns.size(), layout.stride};
    layout.columns.push_back(column);
    layout.stride += column.type.size;

    const Role* role = std::ranges::find(kRoles, column.name, &Role::name);
    if (role != std::end(kRoles)) {
      // Of two properties with one role, the first counts in ASCII files and the last in binary ones.
      auto& holder = (layout.*role->triple)[role->axis];
      if (!holder || header.format != PlyFormat::Ascii) holder = column;
    } else if (column.name != "alpha") {
      layout.extras.push_back(column);
    }
  }
  if (!is_complete(layout.position)) return fail("PLY has no x/y/z vertex properties");
  return layout;
}

ByteCursor seek_binary_element(Bytes file, const PlyHeader& header, const PlyElement& element) {
  ByteCursor cursor(file, header.data_offset);
  for (const PlyElement& earlier : std::span(header.elements.data(), &element)) {
    skip_binary_element(cursor, earlier, header.little_endian());
  }
  return cursor;
}

Bytes take_binary_property(ByteCursor& cursor, const PlyProperty& property, bool little_endian) {
  if (!property.count_type) return cursor.take(property.type.size);
  const Bytes count = cursor.take(property.count_type->size);
  if (count.empty()) return {};
  return cursor.take(saturating_mul(read_ply_uint(count.data(), count.size(), little_endian), property.type.size));
}

Result<PlyBinaryVertices> PlyBinaryVertices::locate(Bytes file, const PlyHeader& header, const PlyVertexLayout& layout,
                                                    std::string_view truncated) {
  const PlyElement& element = *header.find("vertex");
  ByteCursor cursor = seek_binary_element(file, header, element);
  if (!range_fits(0, element.count, layout.stride, cursor.remaining())) return fail("{}", truncated);

  PlyBinaryVertices vertices;
  vertices.layout_ = &layout;
  vertices.little_endian_ = header.little_endian();
  vertices.records_ = file.data() + cursor.position();
  if (has_lists(element)) {
    QEB_TRY(require_memory("these vertices", element.count, layout.stride));
    vertices.without_lists_ = std::make_unique_for_overwrite<uint8_t[]>(element.count * layout.stride);
    vertices.records_ = vertices.without_lists_.get();
    copy_scalars(cursor, element, header.little_endian(), vertices.without_lists_.get());
    if (cursor.overran()) return fail("{}", truncated);
  }
  return vertices;
}

Vec3 PlyBinaryVertices::normal(size_t vertex) const {
  Vec3 normal{};
  for (int axis = 0; axis < 3; ++axis) {
    if (const auto& column = layout_->normal[axis]) normal[axis] = static_cast<float>(value(vertex, *column));
  }
  return normal;
}

uint32_t PlyBinaryVertices::color(size_t vertex, uint32_t fallback) const {
  if (!is_complete(layout_->color)) return fallback;
  const auto channel = [&](const PlyColumn& column) {
    if (column.type.is_float()) return saturate_cast<uint8_t>(value(vertex, column) * 255);
    const uint8_t* data = records_ + vertex * layout_->stride + column.offset;
    return static_cast<uint8_t>(std::min<uint64_t>(read_ply_uint(data, column.type.size, little_endian_), 255));
  };
  const auto& [red, green, blue] = layout_->color;
  return pack_color(channel(*red), channel(*green), channel(*blue));
}

std::string_view take_filled_line(std::string_view& text) {
  while (!text.empty()) {
    if (const std::string_view line = trim(take_line(text)); !line.empty()) return line;
  }
  return {};
}

std::string_view seek_ascii_element(Bytes file, const PlyHeader& header, const PlyElement& element) {
  std::string_view text = as_text(file).substr(header.data_offset);
  for (const PlyElement& earlier : std::span(header.elements.data(), &element)) {
    if (earlier.properties.empty()) continue;
    for (uint64_t record = 0; record < earlier.count && !text.empty(); ++record) take_filled_line(text);
  }
  return text;
}

void skip_ascii_property(std::string_view& line, const PlyProperty& property) {
  const std::string_view first = take_word(line);
  if (!property.count_type) return;
  for (uint64_t left = parse_number<uint64_t>(first).value_or(0); left > 0 && !line.empty(); --left) take_word(line);
}

bool PlyAsciiVertex::read(std::string_view line) {
  words_.clear();
  for (const PlyProperty& property : element_.properties) {
    if (property.count_type) {
      skip_ascii_property(line, property);
    } else if (const std::string_view word = take_word(line); !word.empty()) {
      words_.push_back(word);
    }
    if (line.empty()) break;
  }
  return std::ranges::all_of(layout_.position, [&](const auto& column) { return column->index < words_.size(); });
}

DVec3 PlyAsciiVertex::position() const {
  const auto& [x, y, z] = layout_.position;
  return {value<double>(x).value_or(0), value<double>(y).value_or(0), value<double>(z).value_or(0)};
}

Vec3 PlyAsciiVertex::normal() const {
  const auto& [x, y, z] = layout_.normal;
  return {value<float>(x).value_or(0), value<float>(y).value_or(0), value<float>(z).value_or(0)};
}

uint32_t PlyAsciiVertex::color(uint8_t grey) const {
  const auto channel = [&](const std::optional<PlyColumn>& column) {
    const auto level = value<float>(column);
    if (!level) return grey;
    const bool is_fraction = *level < 1 || (*level == 1 && column->type.is_float());
    return saturate_cast<uint8_t>(is_fraction ? *level * 255 : *level);
  };
  const auto& [red, green, blue] = layout_.color;
  return pack_color(channel(red), channel(green), channel(blue));
}

uint64_t possible_ascii_vertices(std::string_view text, const PlyHeader& header) {
  constexpr std::string_view kShortestLine = "0 0 0\n";
  return std::min<uint64_t>(header.vertex_count(), div_ceil(text.size(), kShortestLine.size()));
}

}  // namespace qeb
