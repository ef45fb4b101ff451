#include "io/table/pcd.h"

#include "io/reader.h"
#include "io/table/rows.h"

namespace qeb {
namespace {

struct PcdHeader {
  std::vector<std::string_view> fields;
  std::vector<std::string_view> types;
  std::vector<uint64_t> sizes;
  std::vector<uint64_t> counts;
  uint64_t width = 0;
  uint64_t height = 1;
  uint64_t points = 0;
  std::string data;       // "ascii", "binary" and so on; empty without a DATA line.
  std::string_view body;  // What follows that line.

  uint64_t point_count() const { return points ? points : saturating_mul(width, std::max<uint64_t>(height, 1)); }
};

struct PcdField {
  char type;
  uint64_t size;
  uint64_t count;
  uint64_t offset;  // In a binary record.
  uint64_t column;  // In an ascii row.
};

struct PcdLayout {
  std::array<PcdField, 3> position;
  std::optional<PcdField> color;
  uint64_t record_length;
};

std::vector<uint64_t> unsigned_values(std::string_view words) {
  std::vector<uint64_t> values;
  for (const std::string_view word : split_whitespace(words)) {
    if (const auto value = parse_number<uint64_t>(word)) values.push_back(*value);
  }
  return values;
}

PcdHeader parse_header(std::string_view text) {
  PcdHeader header;
  while (!text.empty() && header.data.empty()) {
    std::string_view line = take_line(text);
    if (!is_valid_utf8(line)) break;
    const std::string keyword = to_upper(take_word(line));
    const auto number_or = [&](uint64_t fallback) {
      return parse_number<uint64_t>(take_word(line)).value_or(fallback);
    };
    if (keyword == "FIELDS") header.fields = split_whitespace(line);
    if (keyword == "TYPE") header.types = split_whitespace(line);
    if (keyword == "SIZE") header.sizes = unsigned_values(line);
    if (keyword == "COUNT") header.counts = unsigned_values(line);
    if (keyword == "WIDTH") header.width = number_or(0);
    if (keyword == "HEIGHT") header.height = number_or(1);
    if (keyword == "POINTS") header.points = number_or(0);
    if (keyword == "DATA") header.data = trim(line).empty() ? "ascii" : to_lower(take_word(line));
  }
  header.body = text;
  return header;
}

Result<PcdLayout> find_layout(const PcdHeader& header) {
  std::vector<PcdField> fields;
  uint64_t offset = 0, column = 0;
  for (size_t i = 0; i < header.fields.size(); ++i) {
    const PcdField field{to_upper(at_or(header.types, i, "F")).front(), at_or(header.sizes, i, 4),
                         at_or(header.counts, i, 1), offset, column};
    fields.push_back(field);
    offset = saturating_add(offset, saturating_mul(field.size, field.count));
    column = saturating_add(column, field.count);
  }
  const auto find = [&](std::string_view name) -> std::optional<PcdField> {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (equals_ignoring_case(header.fields[i], name)) return fields[i];
    }
    return std::nullopt;
  };
  const auto x = find("x"), y = find("y"), z = find("z"), rgb = find("rgb");
  if (!x || !y || !z) return fail("PCD has no x/y/z fields (found [\"{}\"])", fmt::join(header.fields, "\", \""));
  return PcdLayout{{*x, *y, *z}, rgb ? rgb : find("rgba"), offset};
}

Status check_fields_inside_record(const PcdLayout& layout, bool binary) {
  const auto inside = [&](const PcdField& field, uint64_t bytes) {
    return field.count > 0 && (!binary || (field.size > 0 && range_fits(field.offset, bytes, 1, layout.record_length)));
  };
  if (std::ranges::all_of(layout.position, [&](const PcdField& field) { return inside(field, field.size); }) &&
      (!layout.color || inside(*layout.color, sizeof(uint32_t)))) {
    return {};
  }
  return fail("PCD position or colour fields do not lie inside the record");
}

double read_pcd_field(const uint8_t* record, const PcdField& field) {
  const uint8_t* data = record + field.offset;
  const auto is = [&](char type, uint64_t size) { return field.type == type && field.size == size; };
  if (is('F', 4)) return load_le<float>(data);
  if (is('F', 8)) return load_le<double>(data);
  if (is('I', 1)) return load_le<int8_t>(data);
  if (is('I', 2)) return load_le<int16_t>(data);
  if (is('I', 4)) return load_le<int32_t>(data);
  if (is('U', 1)) return load_le<uint8_t>(data);
  if (is('U', 2)) return load_le<uint16_t>(data);
  if (is('U', 4)) return load_le<uint32_t>(data);
  return 0;
}

// PCD packs a colour as 0x00RRGGBB.
uint32_t unpack_color(uint32_t packed) { return pack_color(packed >> 16, packed >> 8, packed); }

// In text, a colour of a float field is the float that has its bits.
uint32_t ascii_color(double value, char type) {
  if (type == 'U' || type == 'I') return unpack_color(static_cast<uint32_t>(saturate_cast<int64_t>(value)));
  return unpack_color(std::bit_cast<uint32_t>(static_cast<float>(value)));
}

Result<PointRows> read_ascii_rows(const PcdHeader& header, const PcdLayout& layout, Progress& progress) {
  const auto& [x, y, z] = layout.position;
  const uint64_t last_column = std::max({x.column, y.column, z.column});
  PointRows rows;
  const auto store = [&](size_t row, std::span<const double> values) {
    if (values.size() <= last_column) return false;
    rows.positions[row] = {values[x.column], values[y.column], values[z.column]};
    if (layout.color) rows.colors[row] = ascii_color(at_or(values, layout.color->column, 0), layout.color->type);
    return true;
  };
  progress.total = header.body.size();
  QEB_TRY(parse_point_lines(header.body, rows, layout.color.has_value(), false, progress, store));
  return rows;
}

Result<PointRows> read_binary_rows(const PcdHeader& header, const PcdLayout& layout, Progress& progress) {
  const auto& [x, y, z] = layout.position;
  const uint64_t count = std::min(header.point_count(), header.body.size() / layout.record_length);
  PointRows rows;
  QEB_TRY(rows.resize(count, layout.color.has_value(), false));
  progress.total = header.point_count();
  parallel_for(count, [&](size_t i) {
    const uint8_t* record = &bytes_of(header.body)[i * layout.record_length];
    rows.positions[i] = {read_pcd_field(record, x), read_pcd_field(record, y), read_pcd_field(record, z)};
    if (layout.color) rows.colors[i] = unpack_color(load_le<uint32_t>(record + layout.color->offset));
  });
  return rows;
}

}  // namespace

Result<PointCloud> read_pcd(const fs::path& path, Progress& progress) {
  const auto file = QEB_TRY(map_source(path, "PCD"));
  const PcdHeader header = parse_header(file.text());
  if (header.fields.empty()) return fail("PCD has no FIELDS line");
  if (header.point_count() == 0) return fail("PCD declares no points");
  const PcdLayout layout = QEB_TRY(find_layout(header));
  const bool binary = header.data == "binary";
  if (!binary && header.data != "ascii") {
    return fail("PCD DATA '{}' is not supported (ASCII and binary are; binary_compressed is not)", header.data);
  }
  QEB_TRY(check_fields_inside_record(layout, binary));
  auto rows = QEB_TRY((binary ? read_binary_rows : read_ascii_rows)(header, layout, progress));
  return collect_points_or_fail(std::move(rows), progress);
}

}  // namespace qeb
