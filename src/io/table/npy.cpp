#include "io/table/npy.h"

#include <glm/vector_relational.hpp>

#include "io/reader.h"

namespace qeb {
namespace {

constexpr size_t kColumnsWithColor = 6;

struct NpyArray {
  uint64_t rows;
  uint64_t columns;
  size_t element_size;
  bool big_endian;
  bool column_major;
  Bytes data;

  double at(size_t row, size_t column) const {
    const uint8_t* element = &data[(column_major ? column * rows + row : row * columns + column) * element_size];
    if (element_size == sizeof(float)) return big_endian ? load_be<float>(element) : load_le<float>(element);
    return big_endian ? load_be<double>(element) : load_le<double>(element);
  }
  DVec3 triple(size_t row, size_t first) const { return {at(row, first), at(row, first + 1), at(row, first + 2)}; }
};

// The header is a Python dictionary. Returns the text from the value of `key` on; empty if there is none.
std::string_view text_after(std::string_view dictionary, std::string_view key) {
  const size_t found = dictionary.find(key);
  return found == dictionary.npos ? std::string_view() : trim(dictionary.substr(found + key.size()));
}

std::string_view parse_descr(std::string_view dictionary) {
  std::string_view value = text_after(dictionary, "'descr':");
  while (value.starts_with('\'')) value.remove_prefix(1);
  return value.substr(0, value.find('\''));
}

Result<std::vector<uint64_t>> parse_shape(std::string_view dictionary) {
  const std::string_view value = text_after(dictionary, "'shape':");
  const size_t open = value.find('('), close = value.find(')');
  if (close == value.npos || open > close) return fail("NPY shape unreadable");
  std::vector<uint64_t> shape;
  for (const std::string_view piece : split(value.substr(open + 1, close - open - 1), ',')) {
    if (const auto length = parse_number<uint64_t>(trim(piece))) shape.push_back(*length);
  }
  return shape;
}

Result<NpyArray> parse_array(Bytes file) {
  constexpr std::string_view kMagic = "\x93NUMPY";
  if (file.size() < 12 || !as_text(file).starts_with(kMagic)) return fail("not a NPY file");
  ByteCursor cursor(file, kMagic.size());
  const auto major_version = cursor.read<uint8_t>();
  cursor.skip(1);
  const auto dictionary = as_text(cursor.take(major_version >= 2 ? cursor.read<uint32_t>() : cursor.read<uint16_t>()));
  if (cursor.overran()) return fail("NPY header truncated");
  QEB_TRY(require_utf8(dictionary, "NPY header not UTF-8"));

  const std::string_view descr = parse_descr(dictionary);
  if (!descr.contains("f8") && !descr.contains("f4")) {
    return fail("unsupported NPY dtype '{}' (need float32/float64)", descr);
  }
  const auto shape = QEB_TRY(parse_shape(dictionary));
  const bool flat = shape.size() == 1 && shape[0] % 3 == 0;
  if (!flat && !(shape.size() == 2 && shape[1] >= 3))
    return fail("NPY shape [{}] is not (N, ≥3)", fmt::join(shape, ", "));

  const NpyArray array{.rows = flat ? shape[0] / 3 : shape[0],
                       .columns = flat ? 3 : shape[1],
                       .element_size = descr.contains("f8") ? sizeof(double) : sizeof(float),
                       .big_endian = descr.contains('>'),
                       .column_major = !flat && text_after(dictionary, "'fortran_order':").starts_with("True"),
                       .data = file.subspan(cursor.position())};
  if (array.rows == 0) return fail("NPY has no points");
  if (!range_fits(0, saturating_mul(array.rows, array.columns), array.element_size, array.data.size())) {
    return fail("NPY data truncated");
  }
  return array;
}

// 255 if a sample of the colours looks like fractions, else 1.
double color_scale(const NpyArray& array) {
  constexpr uint64_t kSampleRows = 4096;
  constexpr double kLargestFraction = 1.5;
  for (size_t row = 0; row < array.rows; row += std::max<uint64_t>(array.rows / kSampleRows, 1)) {
    if (glm::any(glm::greaterThan(array.triple(row, 3), DVec3(kLargestFraction)))) return 1;
  }
  return 255;
}

}  // namespace

Result<PointCloud> read_npy(const fs::path& path, Progress& progress) {
  const auto file = QEB_TRY(map_source(path, "NPY"));
  const NpyArray array = QEB_TRY(parse_array(file.bytes()));
  progress.total = array.rows;
  const bool has_color = array.columns >= kColumnsWithColor;
  const size_t first_attribute = has_color ? kColumnsWithColor : 3;
  QEB_TRY(require_cloud_memory(array.rows, array.columns - first_attribute));

  const double scale = has_color ? color_scale(array) : 0;
  const auto position_at = [&](size_t row) { return array.triple(row, 0); };
  const auto color_at = [&](size_t row) {
    return has_color ? pack_clamped_color(array.triple(row, 3) * scale) : kBluishGrey;
  };
  PointCloud cloud{.has_colours = has_color};
  cloud.origin = first_finite_position(array.rows, position_at);
  pack_records(cloud, array.rows, position_at, color_at);
  for (size_t column = first_attribute; column < array.columns; ++column) {
    add_attribute(cloud, fmt::format("field {}", column), [&](size_t row) { return array.at(row, column); });
  }
  keep_finite_points(cloud);
  if (cloud.points.empty()) return fail("NPY has no points");
  progress.add(array.rows);
  progress.finished = true;
  return cloud;
}

}  // namespace qeb
