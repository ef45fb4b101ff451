#pragma once

// What the readers share.

#include <string_view>

#include "base/parallel.h"
#include "base/progress.h"
#include "base/text.h"
#include "core/data/point_cloud.h"

namespace qeb {

// The colours of points whose file gives none. Which one applies depends on the format.
inline constexpr uint32_t kNeutralGrey = pack_color(180, 180, 180);
inline constexpr uint32_t kBluishGrey = pack_color(180, 180, 185);

// Maps a file; a failure gets the context "opening `what`".
Result<os::MappedFile> map_source(const fs::path& path, std::string_view what);

// Fails with `message` unless `text` is UTF-8.
Status require_utf8(std::string_view text, std::string_view message);

// `text` without the byte order mark that some editors put in front.
std::string_view without_byte_order_mark(std::string_view text);

// Fills `numbers` with the first words of `line` that are numbers, and returns how many it found.
template <class T>
size_t read_numbers(std::string_view line, std::span<T> numbers) {
  size_t count = 0;
  while (count < numbers.size() && !line.empty()) {
    if (const auto number = parse_number<T>(take_word(line))) numbers[count++] = *number;
  }
  return count;
}

// Asks the memory guard for `count` points with `column_count` attributes each.
Status require_cloud_memory(uint64_t count, uint64_t column_count);

// Removes the points whose position is not finite, with their attribute values, and takes the bounds from the rest.
void keep_finite_points(PointCloud& cloud);

// The centre of the bounds of the finite positions; zero if there are none.
DVec3 centre_of_finite(std::span<const DVec3> positions);

// Makes `positions` relative to the centre of their bounds and records that in `extent`, unless none is finite.
void centre_on_bounds(std::span<Vec3> positions, Extent& extent);

// The first finite `position_at(i)` for i below `count`; zero if there is none.
template <class PositionAt>
DVec3 first_finite_position(size_t count, PositionAt&& position_at) {
  for (size_t i = 0; i < count; ++i) {
    if (const DVec3 position = position_at(i); is_finite(position)) return position;
  }
  return {};
}

// Fills `cloud` with the points of `count` records, relative to its origin.
template <class PositionAt, class ColorAt>
void pack_records(PointCloud& cloud, size_t count, PositionAt&& position_at, ColorAt&& color_at) {
  cloud.points.resize(count);
  parallel_for(count, [&](size_t i) { cloud.points[i] = {Vec3(position_at(i) - cloud.origin), color_at(i)}; });
}

// Appends a column of `value_at(i)` for every point of `cloud`.
template <class ValueAt>
void add_attribute(PointCloud& cloud, std::string name, ValueAt&& value_at) {
  LargeVector<float> values(cloud.points.size());
  parallel_for(values.size(), [&](size_t i) { values[i] = static_cast<float>(value_at(i)); });
  cloud.attributes.push_back({std::move(name), std::move(values)});
}

// Packs channels that run from 0 to 255, clamped and truncated.
inline uint32_t pack_clamped_color(DVec3 rgb) {
  return pack_color(saturate_cast<uint8_t>(rgb.r), saturate_cast<uint8_t>(rgb.g), saturate_cast<uint8_t>(rgb.b));
}

// Runs `task` for every index below `count` on the worker pool. A failure stops the later tasks, a cancel all;
// the failure of the lowest index is returned.
Status run_tasks(size_t count, const Progress& progress, FunctionRef<Status(size_t)> task);

}  // namespace qeb
