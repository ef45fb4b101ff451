#include "io/e57/scan.h"

#include <glm/gtc/quaternion.hpp>

#include <mutex>

#include "io/reader.h"

namespace qeb {
namespace {

Result<E57File> map_and_parse(const fs::path& path) {
  const auto map = QEB_TRY(os::MappedFile::open(path));
  auto document = QEB_TRY(e57::read_document(map.bytes()));
  return E57File{map, std::move(document)};
}

glm::dmat3 rotation_matrix(const e57::Pose& pose) {
  const glm::dvec4 unit = normalize_or(pose.rotation, {0, 0, 0, 1});
  return glm::mat3_cast(glm::dquat(unit.w, unit.x, unit.y, unit.z));
}

DVec3 from_spherical(DVec3 range_azimuth_elevation) {
  const double azimuth = range_azimuth_elevation.y, elevation = range_azimuth_elevation.z;
  const double level = std::cos(elevation);
  return range_azimuth_elevation.x * DVec3(level * std::cos(azimuth), level * std::sin(azimuth), std::sin(elevation));
}

float normalise(double value, const std::optional<e57::Limits>& limits) {
  if (!limits) return static_cast<float>(value);
  return static_cast<float>((std::clamp(value, limits->low, limits->high) - limits->low) /
                            (limits->high - limits->low));
}

// A colour without limits may be a fraction or already a byte.
uint8_t to_channel(float value) {
  return std::isfinite(value) ? saturate_cast<uint8_t>(double{value <= 1 ? value * 255 : value} + 0.5) : 0;
}

}  // namespace

Result<E57File> E57File::open(const fs::path& path) {
  return context(map_and_parse(path), "opening E57 file {}", path);
}

uint64_t E57File::record_count() const {
  uint64_t count = 0;
  for (const e57::Scan& scan : document.scans) count = saturating_add(count, scan.record_count);
  return count;
}

// One quantity of a block of records.
class E57ScanDecoder::Values {
 public:
  bool valid(size_t i) const { return !components[0].empty() && (invalid.empty() || invalid[i] == 0); }
  double scalar(size_t i) const { return components[0][i]; }
  DVec3 triple(size_t i) const { return {components[0][i], components[1][i], components[2][i]}; }

  std::array<LargeVector<double>, 3> components;
  LargeVector<double> invalid;
};

Result<E57ScanDecoder> E57ScanDecoder::open(const E57File& file, size_t scan_index, E57Decoding decoding) {
  const e57::Scan& scan = at(file.document.scans, scan_index);
  const bool general = decoding == E57Decoding::General;
  const e57::Pages pages(file.map.bytes(), general ? e57::Checksums::Verify : e57::Checksums::Skip);
  // A record whose position is flagged invalid is no point on either path, whatever type the flag is stored as.
  const auto find_source = [&](std::initializer_list<std::string_view> names, std::string_view flag,
                               bool heeded_in_bulk) {
    Source source{.invalid_flag = general || heeded_in_bulk ? scan.find(flag) : std::nullopt};
    for (const std::string_view name : names) {
      if (const auto field = scan.find(name)) source.fields.push_back(*field);
    }
    return source.fields.size() == names.size() ? std::optional(source) : std::nullopt;
  };
  const auto limits_of = [&](const std::optional<e57::Limits>& declared, size_t field) {
    return declared ? declared : scan.fields[field].limits;
  };

  auto records = QEB_TRY(e57::RecordReader::open(pages, scan));
  E57ScanDecoder decoder(file.map, std::move(records));
  decoder.decoding_ = decoding;
  decoder.rotation_ = rotation_matrix(scan.pose);
  decoder.translation_ = scan.pose.translation;
  decoder.cartesian_ = find_source({"cartesianX", "cartesianY", "cartesianZ"}, "cartesianInvalidState", true);
  decoder.spherical_ =
      find_source({"sphericalRange", "sphericalAzimuth", "sphericalElevation"}, "sphericalInvalidState", true);
  decoder.color_ = find_source({"colorRed", "colorGreen", "colorBlue"}, "isColorInvalid", false);
  decoder.intensity_ = find_source({"intensity"}, "isIntensityInvalid", false);
  decoder.record_count_ = decoder.cartesian_ || decoder.spherical_ ? scan.record_count : 0;
  for (size_t channel = 0; decoder.color_ && channel < 3; ++channel) {
    decoder.color_limits_[channel] = limits_of(scan.color_limits[channel], decoder.color_->fields[channel]);
  }
  if (decoder.intensity_) decoder.intensity_limits_ = limits_of(scan.intensity_limits, decoder.intensity_->fields[0]);
  return decoder;
}

Status E57ScanDecoder::measure_intensity(const Progress& progress, uint64_t block_step) {
  const bool unused = decoding_ == E57Decoding::Bulk && color_;
  if (!intensity_ || intensity_limits_ || unused) return {};

  e57::Limits range{kInfinity, -kInfinity};
  std::mutex mutex;
  const uint64_t stride = kBlockRecords * block_step;
  QEB_TRY(run_tasks(div_ceil(record_count_, stride), progress, [&](size_t block) -> Status {
    const size_t count = std::min(kBlockRecords, record_count_ - block * stride);
    const Values values = QEB_TRY(read(intensity_, block * stride, count));
    e57::Limits seen{kInfinity, -kInfinity};
    for (size_t i = 0; i < count; ++i) {
      const double value = values.scalar(i);
      if (values.valid(i) && std::isfinite(value)) seen = {std::min(seen.low, value), std::max(seen.high, value)};
    }
    const std::scoped_lock lock(mutex);
    range = {std::min(range.low, seen.low), std::max(range.high, seen.high)};
    return {};
  }));
  // A single value has no range; it is shown as it is.
  if (range.low < range.high) intensity_limits_ = range;
  return {};
}

Result<E57ScanDecoder::Values> E57ScanDecoder::read(const std::optional<Source>& source, uint64_t first,
                                                    size_t count) const {
  Values values;
  if (!source) return values;
  const auto read_field = [&](size_t field, LargeVector<double>& out) {
    out.resize(count);
    return records_.read(field, first, out);
  };
  for (size_t i = 0; i < source->fields.size(); ++i) QEB_TRY(read_field(source->fields[i], values.components[i]));
  if (source->invalid_flag) QEB_TRY(read_field(*source->invalid_flag, values.invalid));
  return values;
}

Status E57ScanDecoder::decode_positions(uint64_t first, std::span<E57Point> points) const {
  const Values cartesian = QEB_TRY(read(cartesian_, first, points.size()));
  const Values spherical = QEB_TRY(read(spherical_, first, points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    const DVec3 position = cartesian.valid(i)   ? cartesian.triple(i)
                           : spherical.valid(i) ? from_spherical(spherical.triple(i))
                                                : DVec3(kNan);
    points[i].position = to_file_frame(position);
  }
  return {};
}

Status E57ScanDecoder::decode_appearance(uint64_t first, std::span<E57Point> points) const {
  const Values colors = QEB_TRY(read(color_, first, points.size()));
  const Values intensities = QEB_TRY(read(intensity_, first, points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    E57Point& point = points[i];
    point.color = kBluishGrey;
    if (intensities.valid(i)) {
      const float level = normalise(intensities.scalar(i), intensity_limits_);
      point.intensity = decoding_ == E57Decoding::General ? level : static_cast<float>(intensities.scalar(i));
      point.color = pack_color(Rgb8(to_channel(level)));
    }
    if (colors.valid(i)) {
      const auto channel = [&](int c) { return to_channel(normalise(colors.components[c][i], color_limits_[c])); };
      point.color = pack_color(channel(0), channel(1), channel(2));
    }
  }
  return {};
}

Result<std::vector<E57Point>> E57ScanDecoder::decode(uint64_t first, uint64_t count) const {
  std::vector<E57Point> points(std::min(count, saturating_sub(record_count_, first)));
  if (points.empty()) return points;
  QEB_TRY(decode_positions(first, points));
  QEB_TRY(decode_appearance(first, points));
  return points;
}

Result<std::optional<DVec3>> E57ScanDecoder::first_position(const Progress& progress) const {
  for (uint64_t first = 0; first < record_count_; first += kBlockRecords) {
    QEB_TRY(progress.check_cancelled());
    for (const E57Point& point : QEB_TRY(decode(first, kBlockRecords))) {
      if (is_finite(point.position)) return point.position;
    }
  }
  return std::nullopt;
}

}  // namespace qeb
