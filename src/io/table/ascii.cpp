#include "io/table/ascii.h"

#include <ranges>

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
  double color_scale = 1;    // 255 for colours that run from 0 to 1.
  std::string_view reading;  // What the columns were taken for, where they have several readings.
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

bool column_within(const Samples& samples, size_t column, double high) {
  return std::ranges::all_of(samples, [&](const auto& row) { return row[column] >= 0 && row[column] <= high; });
}

bool column_varies(const Samples& samples, size_t column) {
  return std::ranges::any_of(samples, [&](const auto& row) { return row[column] != samples[0][column]; });
}

// Red, green and blue in columns 3 to 5 and a fourth value after them, as other tools write colours: bytes, or
// fractions of one, the fourth the same in every row while the colour changes. Returns what makes the colour bytes.
// An intensity before a colour, as in .pts files, varies, or runs below 0 or above 255.
std::optional<double> rgba_scale(const Samples& samples) {
  constexpr size_t kRed = 3, kAlpha = 6;
  if (column_varies(samples, kAlpha) || !(column_varies(samples, kRed + 1) || column_varies(samples, kRed + 2)))
    return std::nullopt;
  if (columns_look_like_rgb(samples, kAlpha + 1, kRed) && column_within(samples, kAlpha, 255)) return 1;
  const bool fractions = std::ranges::all_of(std::views::iota(kRed, kAlpha + 1),
                                             [&](size_t column) { return column_within(samples, column, 1); });
  const bool any_between = std::ranges::any_of(samples, [&](const auto& row) {
    return std::ranges::any_of(std::span(row).subspan(kRed, 3),
                               [](double value) { return value != std::floor(value); });
  });
  return fractions && any_between ? std::optional(255.0) : std::nullopt;
}

// Seven or more columns hold an intensity and a colour, or a colour and its alpha.
AsciiLayout sniff_wide_layout(const Samples& samples, size_t columns) {
  if (const auto scale = rgba_scale(samples)) {
    return {columns, 3, std::nullopt, *scale, *scale == 1 ? "x y z r g b a" : "x y z r g b a, colours from 0 to 1"};
  }
  if (columns_look_like_rgb(samples, columns, 4)) return {columns, 4, 3, 1, "x y z i r g b"};
  if (columns_look_like_rgb(samples, columns, 3)) return {columns, 3, std::nullopt, 1, "x y z r g b"};
  return {columns, std::nullopt, 3, 1, "x y z i"};
}

AsciiLayout sniff_ascii_layout(const Samples& samples) {
  const size_t columns = std::ranges::min(samples, {}, std::ranges::size).size();
  if (columns >= 7) return sniff_wide_layout(samples, columns);
  if (columns_look_like_rgb(samples, columns, 3)) return {columns, 3, std::nullopt};
  if (columns == 4) return {columns, std::nullopt, 3};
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
  const auto [columns, rgb, intensity, color_scale, reading] = sniff_ascii_layout(samples);
  log::info("qeb_io::simple", "ASCII cloud {}: {} columns, rgb {}, intensity {}", path.filename(), columns,
            describe(rgb), describe(intensity));
  if (!reading.empty()) log::info("qeb_io::simple", "ASCII cloud {}: read as \"{}\"", path.filename(), reading);

  progress.total = text.size();
  PointRows rows;
  const auto store = [&](size_t row, std::span<const double> values) {
    if (values.size() < 3) return false;
    rows.positions[row] = {values[0], values[1], values[2]};
    if (rgb) {
      const bool present = *rgb + 2 < values.size();
      // Fractions are rounded to the nearest byte; bytes are whole already, and clamped and truncated if not.
      const double rounding = color_scale == 1 ? 0 : 0.5;
      const auto color = [&] {
        return DVec3(values[*rgb], values[*rgb + 1], values[*rgb + 2]) * color_scale + rounding;
      };
      rows.colors[row] = present ? pack_clamped_color(color()) : kNeutralGrey;
    }
    if (intensity) rows.intensities[row] = static_cast<float>(at_or(values, *intensity, 0));
    return true;
  };
  QEB_TRY(parse_point_lines(text, rows, rgb.has_value(), intensity.has_value(), progress, store));
  return collect_points_or_fail(std::move(rows), progress);
}

}  // namespace qeb
