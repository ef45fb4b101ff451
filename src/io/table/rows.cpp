#include "io/table/rows.h"

#include "core/store/memory_guard.h"
#include "io/reader.h"

namespace qeb {
namespace {

constexpr bool is_delimiter(char c) { return c == ' ' || c == ',' || c == '\t' || c == ';'; }

// Whole lines of a text, and the number of lines before them.
struct LineBlock {
  std::string_view text;
  size_t first_line;
  size_t line_count;
};

std::vector<LineBlock> split_into_blocks(std::string_view text) {
  constexpr size_t kBlockBytes = 1 << 20;
  std::vector<LineBlock> blocks;
  while (!text.empty()) {
    const size_t last = std::min(text.find('\n', kBlockBytes), text.size() - 1);
    blocks.push_back({text.substr(0, last + 1)});
    text.remove_prefix(last + 1);
  }
  parallel_chunks(blocks.size(), 1, [&](Chunk chunk) {
    LineBlock& block = blocks[chunk.index];
    size_t count = 0;
    for (std::string_view rest = block.text; !rest.empty(); ++count) take_line(rest);
    block.line_count = count;
  });
  for (size_t i = 1; i < blocks.size(); ++i) blocks[i].first_line = blocks[i - 1].first_line + blocks[i - 1].line_count;
  return blocks;
}

}  // namespace

void parse_numeric_row(std::string_view line, std::vector<double>& values) {
  values.clear();
  while (line.ends_with('\r')) line.remove_suffix(1);
  const char* const end = line.data() + line.size();
  for (const char* next = line.data(); (next = std::find_if_not(next, end, is_delimiter)) != end;) {
    // A plain number ends its field, which spares a search for the end of it.
    double value;
    auto [field_end, error] = std::from_chars(next, end, value);
    if (error != std::errc() || (field_end != end && !is_delimiter(*field_end))) {
      field_end = std::find_if(next, end, is_delimiter);
      const auto number = parse_number<double>(trim({next, field_end}));
      if (!number) return values.clear();
      value = *number;
    }
    values.push_back(value);
    next = field_end;
  }
}

Status PointRows::resize(uint64_t count, bool with_colors, bool with_intensities) {
  const size_t row_bytes = sizeof(DVec3) + with_colors * sizeof(uint32_t) + with_intensities * sizeof(float);
  QEB_TRY(require_memory("this point cloud", count, row_bytes + sizeof(PackedPoint)));
  positions.resize(count);
  colors.resize(with_colors ? count : 0);
  intensities.resize(with_intensities ? count : 0);
  return {};
}

Status parse_point_lines(std::string_view text, PointRows& rows, bool with_colors, bool with_intensities,
                         Progress& progress, FunctionRef<bool(size_t, std::span<const double>)> store) {
  const auto blocks = split_into_blocks(text);
  const size_t line_count = blocks.empty() ? 0 : blocks.back().first_line + blocks.back().line_count;
  QEB_TRY(rows.resize(line_count, with_colors, with_intensities));
  return run_tasks(blocks.size(), progress, [&](size_t i) {
    std::vector<double> values;
    std::string_view rest = blocks[i].text;
    for (size_t row = blocks[i].first_line; !rest.empty(); ++row) {
      parse_numeric_row(take_line(rest), values);
      if (!store(row, values)) rows.positions[row] = DVec3(kNan);
    }
    progress.add(blocks[i].text.size());
    return Status();
  });
}

Result<PointCloud> collect_points_or_fail(PointRows rows, Progress& progress) {
  PointCloud cloud;
  cloud.origin = centre_of_finite(rows.positions);
  pack_records(
      cloud, rows.positions.size(), [&](size_t i) { return rows.positions[i]; },
      [&](size_t i) { return at_or(rows.colors, i, kNeutralGrey); });
  cloud.has_colours = !rows.colors.empty();
  if (!rows.intensities.empty()) cloud.attributes.push_back({"Intensity", std::move(rows.intensities)});
  keep_finite_points(cloud);
  if (cloud.points.empty()) return fail("no points found");
  progress.finished = true;
  return cloud;
}

}  // namespace qeb
