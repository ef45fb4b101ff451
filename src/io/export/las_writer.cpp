#include "io/export/las_writer.h"

#include "base/text.h"
#include "io/export/output.h"

namespace qeb {
namespace {

struct LasLayout {
  uint8_t version_minor;
  uint16_t header_bytes;
  uint8_t point_format;
  uint16_t record_bytes;
};

// By whether the records are extended, then whether they carry colours.
constexpr LasLayout kLayouts[2][2] = {{{2, 227, 0, 20}, {2, 227, 2, 26}}, {{4, 375, 6, 30}, {4, 375, 7, 36}}};

constexpr uint32_t kMaxLegacyClass = 31;
constexpr uint32_t kMaxClass = 255;
constexpr uint8_t kMaxLegacyReturns = 7;
constexpr uint8_t kMaxReturns = 15;
constexpr size_t kLegacyReturnTotals = 5;
constexpr float kScanAngleStepDegrees = 0.006f;

// To the nearest integer, halves away from zero, without a call into the maths library.
template <std::integral To>
To round_cast(double value) {
  return saturate_cast<To>(value + std::copysign(0.5, value));
}

// A scalar column that feeds a field of the record; it reads as 0 when the cloud has none.
class Slot {
 public:
  Slot(const ExportCloud& cloud, std::string_view name) {
    const auto found = std::ranges::find_if(
        cloud.scalar_columns, [&](const ScalarColumn& column) { return equals_ignoring_case(column.name, name); });
    if (found != cloud.scalar_columns.end()) values_ = found->values;
  }

  float operator[](size_t index) const { return at_or(values_, index, 0); }

 private:
  std::span<const float> values_;
};

struct Returns {
  uint8_t number;
  uint8_t count;
};

// Where the fields of each point come from.
struct LasFields {
  const ExportCloud& cloud;
  Slot intensity{cloud, "intensity"};
  Slot return_number{cloud, "return_number"};
  Slot number_of_returns{cloud, "number_of_returns"};
  Slot point_source_id{cloud, "point_source_id"};
  Slot scan_angle{cloud, "scan_angle"};
  Slot classification{cloud, "classification"};

  std::string class_column_name() const {
    return cloud.label_columns.empty() ? "classification" : cloud.label_columns.front().name;
  }
  uint32_t class_of(size_t index) const {
    return cloud.label_columns.empty() ? round_cast<uint32_t>(classification[index])
                                       : cloud.label_columns.front()[index];
  }
  Returns returns_of(size_t index) const {
    const uint8_t number = std::clamp<uint8_t>(saturate_cast<uint8_t>(return_number[index]), 1, kMaxReturns);
    return {number, std::clamp(saturate_cast<uint8_t>(number_of_returns[index]), number, kMaxReturns)};
  }
};

// What the header must know of all the points.
struct PointTally {
  uint32_t highest_class = 0;
  uint8_t most_returns = 0;
  std::array<uint64_t, kMaxReturns> by_return{};

  void add(const PointTally& other) {
    highest_class = std::max(highest_class, other.highest_class);
    most_returns = std::max(most_returns, other.most_returns);
    std::ranges::transform(by_return, other.by_return, by_return.begin(), std::plus());
  }
  bool needs_extended_format() const { return highest_class > kMaxLegacyClass || most_returns > kMaxLegacyReturns; }
};

PointTally tally_points(const LasFields& fields) {
  const auto tally_rows = [&](Chunk rows) {
    PointTally tally;
    for (size_t row = rows.begin; row < rows.end; ++row) {
      const size_t index = fields.cloud.point_index(row);
      const Returns returns = fields.returns_of(index);
      tally.highest_class = std::max(tally.highest_class, fields.class_of(index));
      tally.most_returns = std::max(tally.most_returns, returns.count);
      ++tally.by_return[returns.number - 1];
    }
    return tally;
  };
  PointTally total;
  for (const auto& part : parallel_map_chunks(fields.cloud.row_count(), kDefaultChunkSize, tally_rows)) total.add(part);
  return total;
}

// World coordinates as steps of `scale` from the lowest corner.
struct Quantisation {
  DBounds world;
  double scale;

  IVec3 steps_to(DVec3 position) const {
    const DVec3 steps = (position - world.min) / scale;
    return {round_cast<int32_t>(steps.x), round_cast<int32_t>(steps.y), round_cast<int32_t>(steps.z)};
  }
};

// The finest power of ten at which the cloud fills at most nine tenths of the integers' range.
Quantisation quantisation_for(const ExportCloud& cloud) {
  constexpr double kUsableSteps = 1932735282.3;
  const Bounds bounds = cloud.bounds();
  const DBounds world{cloud.origin + DVec3(bounds.min), cloud.origin + DVec3(bounds.max)};
  for (const double scale : {1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1}) {
    if (max_component(world.size()) / kUsableSteps <= scale) return {world, scale};
  }
  return {world, 1};
}

void write_header(os::FileWriter& file, const LasLayout& layout, uint64_t count, const PointTally& tally,
                  const Quantisation& grid) {
  constexpr std::array<char, 32> kProgramName{"QEB"};
  constexpr std::array<uint16_t, 2> kCreationDayAndYear{1, 2026};
  const bool extended = tally.needs_extended_format();

  file.write_text("LASF");
  file.write(std::array<uint8_t, 20>{});  // File source, global encoding and project.
  file.write(std::array<uint8_t, 2>{1, layout.version_minor});
  file.write(kProgramName);  // The system,
  file.write(kProgramName);  // and the software.
  file.write(kCreationDayAndYear);
  file.write(layout.header_bytes);
  file.write(uint32_t{layout.header_bytes});  // Where the points begin.
  file.write(uint32_t{0});                    // Variable-length records.
  file.write(layout.point_format);
  file.write(layout.record_bytes);
  file.write<uint32_t>(extended ? 0 : count);
  for (size_t i = 0; i < kLegacyReturnTotals; ++i) file.write<uint32_t>(extended ? 0 : tally.by_return[i]);
  file.write(DVec3(grid.scale));
  file.write(grid.world.min);
  for (int axis = 0; axis < 3; ++axis) file.write(std::array{grid.world.max[axis], grid.world.min[axis]});
  if (!extended) return;

  file.write(std::array<uint8_t, 20>{});  // Waveforms and extended records.
  file.write(count);
  file.write(tally.by_return);
}

void put_legacy_fields(RecordCursor& record, const LasFields& fields, size_t index) {
  const Returns returns = fields.returns_of(index);
  record.put<uint8_t>(returns.number | returns.count << 3);
  record.put<uint8_t>(fields.class_of(index));
  record.put(std::clamp<int8_t>(saturate_cast<int8_t>(fields.scan_angle[index]), -90, 90));
  record.put<uint8_t>(0);  // User data.
  record.put(saturate_cast<uint16_t>(fields.point_source_id[index]));
}

void put_extended_fields(RecordCursor& record, const LasFields& fields, size_t index) {
  const Returns returns = fields.returns_of(index);
  record.put<uint8_t>(returns.number | returns.count << 4);
  record.put<uint8_t>(0);  // Flags.
  record.put<uint8_t>(fields.class_of(index));
  record.put<uint8_t>(0);  // User data.
  record.put(
      std::clamp<int16_t>(saturate_cast<int16_t>(fields.scan_angle[index] / kScanAngleStepDegrees), -30000, 30000));
  record.put(saturate_cast<uint16_t>(fields.point_source_id[index]));
  record.put<double>(0);  // GPS time.
}

}  // namespace

Result<uint64_t> write_las(const fs::path& path, const ExportCloud& cloud) {
  const uint64_t count = QEB_TRY(check_export_columns(cloud));
  const LasFields fields{cloud};
  const PointTally tally = tally_points(fields);
  if (tally.highest_class > kMaxClass) {
    return fail(
        "LAS classification is a single byte, but column '{}' reaches {}. Export to PLY or CSV to keep values above "
        "255.",
        fields.class_column_name(), tally.highest_class);
  }
  const bool extended = tally.needs_extended_format();
  const LasLayout& layout = kLayouts[extended][cloud.with_colours];
  const Quantisation grid = quantisation_for(cloud);
  constexpr uint16_t kColourScale = 257;  // From 8 bits to 16.

  const auto put_point = [&](RecordCursor& record, size_t row) {
    const size_t index = cloud.point_index(row);
    record.put(grid.steps_to(cloud.world_position(index)));
    record.put(round_cast<uint16_t>(fields.intensity[index]));
    extended ? put_extended_fields(record, fields, index) : put_legacy_fields(record, fields, index);
    if (cloud.with_colours) record.put(glm::u16vec3(rgb_of(cloud.points[index].color)) * kColourScale);
  };
  QEB_TRY(write_directly(path, [&](os::FileWriter& file) {
    write_header(file, layout, count, tally, grid);
    write_records(file, count, layout.record_bytes, put_point);
  }));
  return count;
}

}  // namespace qeb
