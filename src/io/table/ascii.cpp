#include "io/table/ascii.h"

#include "base/log.h"
#include "io/reader.h"
#include "io/table/rows.h"

namespace qeb {
namespace {

using Samples = std::vector<std::vector<double>>;

struct AsciiLayout {
  size_t columns;
  std::optional<size_t> rgb;  // The first of three.
  std::optional<size_t> intensity;
};

Samples sample_rows(std::string_view text) {
  constexpr size_t kMaxLines = 200;
  constexpr size_t kMaxSamples = 32;
  Samples samples;
  std::vector<double> values;
  for (size_t line = 0; line < kMaxLines && samples.size() < kMaxSamples && !text.empty(); ++line) {
    parse_numeric_row(take_line(text), values);
    if (values.size() >= 3) samples.push_back(values);
  }
  return samples;
}

// Whole numbers up to 255, and not just flags or unit normals of 0 and 1.
bool columns_look_like_rgb(const Samples& samples, size_t columns, size_t first) {
  if (first + 3 > columns) return false;
  bool any_above_one = false;
  for (const auto& row : samples) {
    for (const double value : std::span(row).subspan(first, 3)) {
      if (!(value >= 0 && value <= 255 && value == std::floor(value))) return false;
      any_above_one |= value > 1;
    }
  }
  return any_above_one;
}

AsciiLayout sniff_ascii_layout(const Samples& samples) {
  const size_t columns = std::ranges::min(samples, {}, std::ranges::size).size();
  if (columns_look_like_rgb(samples, columns, 4)) return {columns, 4, 3};
  if (columns_look_like_rgb(samples, columns, 3)) return {columns, 3, std::nullopt};
  if (columns == 4 || columns >= 7) return {columns, std::nullopt, 3};
  return {columns};
}

std::string describe(std::optional<size_t> column) { return column ? fmt::format("Some({})", *column) : "None"; }

}  // namespace

Result<PointCloud> read_ascii_cloud(const fs::path& path, Progress& progress) {
  const auto file = QEB_TRY(map_source(path, "ASCII cloud"));
  if (file.size() == 0) return fail("the file is empty");
  const std::string_view text = without_byte_order_mark(file.text());
  const Samples samples = sample_rows(text);
  if (samples.empty()) {
    return fail("no rows with three or more numbers — this does not look like an ASCII point cloud");
  }
  const auto [columns, rgb, intensity] = sniff_ascii_layout(samples);
  log::info("qeb_io::simple", "ASCII cloud {}: {} columns, rgb {}, intensity {}", path.filename(), columns,
            describe(rgb), describe(intensity));

  progress.total = text.size();
  PointRows rows;
  const auto store = [&](size_t row, std::span<const double> values) {
    if (values.size() < 3) return false;
    rows.positions[row] = {values[0], values[1], values[2]};
    if (rgb) {
      const bool present = *rgb + 2 < values.size();
      rows.colors[row] =
          present ? pack_clamped_color({values[*rgb], values[*rgb + 1], values[*rgb + 2]}) : kNeutralGrey;
    }
    if (intensity) rows.intensities[row] = static_cast<float>(at_or(values, *intensity, 0));
    return true;
  };
  QEB_TRY(parse_point_lines(text, rows, rgb.has_value(), intensity.has_value(), progress, store));
  return collect_points_or_fail(std::move(rows), progress);
}

}  // namespace qeb
