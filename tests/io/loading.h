#pragma once

#include <gmock/gmock.h>

#include "fixtures/e57_writer.h"
#include "fixtures/las_writer.h"
#include "io/load.h"
#include "os/file.h"
#include "support/support.h"

namespace qeb::test {

// Loads files made of given contents. Their extension picks the reader.
class Loading : public testing::Test {
 protected:
  template <class Contents>
  Result<LoadedData> load(std::string_view extension, const Contents& contents) {
    Progress progress;
    return load_file(write(extension, contents), progress);
  }

  template <class Contents>
  fs::path write(std::string_view extension, const Contents& contents) {
    const std::string name = fmt::format("scan.{}", extension);
    os::remove_file(folder_ / name);  // File systems wait for the disk when a file is overwritten.
    return folder_.write(name, contents);
  }

  PointCloud cloud(std::string_view extension, const auto& contents) {
    return std::get<PointCloud>(must(load(extension, contents)));
  }
  MeshData mesh(std::string_view extension, const auto& contents) {
    return std::get<MeshData>(must(load(extension, contents)));
  }
  std::string error(std::string_view extension, const auto& contents) { return error_of(load(extension, contents)); }

  TempDir folder_;
};

// The text of a header followed by the bytes of `values`.
std::string with_bytes(std::string text, const auto&... values) {
  (text.append(as_text(bytes_of_value(values))), ...);
  return text;
}

inline std::vector<DVec3> world_positions(const PointCloud& cloud) {
  std::vector<DVec3> positions;
  for (const PackedPoint& point : cloud.points) positions.push_back(cloud.world_position(point.pos));
  return positions;
}

inline std::vector<uint32_t> colors_of(const PointCloud& cloud) {
  std::vector<uint32_t> colors;
  for (const PackedPoint& point : cloud.points) colors.push_back(point.color);
  return colors;
}

// Empty if there is no such column.
inline std::vector<float> column_of(const PointCloud& cloud, std::string_view name) {
  const AttributeColumn* column = find_attribute(cloud.attributes, name);
  return column ? std::vector(column->values.slice().begin(), column->values.slice().end()) : std::vector<float>();
}

inline uint32_t grey(uint8_t level) { return pack_color(level, level, level); }

// Points of a site in map coordinates, with 16-bit colours.
inline std::vector<fixtures::LasPoint> survey(size_t count) {
  Random random;
  std::vector<fixtures::LasPoint> points(count);
  for (auto& point : points) {
    point.position =
        DVec3(500'000, 4'000'000, 100) + DVec3{random.uniform(0, 80), random.uniform(0, 50), random.uniform(0, 3)};
    point.intensity = random.below(65536);
    point.class_byte = random.below(20);
    point.rgb = {257 * random.below(256), 257 * random.below(256), 257 * random.below(256)};
  }
  return points;
}

// Those points as one E57 scan that the bulk path takes.
inline fixtures::E57Writer survey_e57(std::span<const fixtures::LasPoint> points, bool declare_bounds = true,
                                      bool with_colours = true) {
  using fixtures::E57Column;
  std::vector<E57Column> columns;
  DBounds box;
  for (int axis = 0; axis < 3; ++axis) {
    std::vector<double> coordinates;
    std::vector<int64_t> channel;
    for (const auto& point : points) {
      coordinates.push_back(point.position[axis]);
      channel.push_back(point.rgb[axis]);
      box.add(point.position);
    }
    columns.push_back(E57Column::doubles(std::array{"cartesianX", "cartesianY", "cartesianZ"}[axis], coordinates));
    if (!with_colours) continue;
    columns.push_back(E57Column::integers(std::array{"colorRed", "colorGreen", "colorBlue"}[axis], 0, 65535, channel));
  }
  std::vector<int64_t> intensities;
  for (const auto& point : points) intensities.push_back(point.intensity);
  columns.push_back(E57Column::integers("intensity", 0, 65535, intensities));
  const std::string bounds = fixtures::e57_numbers("cartesianBounds", {{"xMinimum", box.min.x - 1},
                                                                       {"xMaximum", box.max.x},
                                                                       {"yMinimum", box.min.y},
                                                                       {"yMaximum", box.max.y},
                                                                       {"zMinimum", box.min.z},
                                                                       {"zMaximum", box.max.z}});
  return fixtures::E57Writer().add_scan(columns, declare_bounds ? bounds : "");
}

}  // namespace qeb::test
