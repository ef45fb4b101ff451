#include "io/las/header.h"

namespace qeb {
namespace {

constexpr size_t kOldestHeaderBytes = 227;
constexpr size_t kNewestHeaderBytes = 375;

constexpr size_t kMinorVersionAt = 25;
constexpr size_t kPointDataOffsetAt = 96;
constexpr size_t kFormatAt = 104;
constexpr size_t kRecordLengthAt = 105;
constexpr size_t kLegacyCountAt = 107;
constexpr size_t kScaleAt = 131;
constexpr size_t kOffsetAt = 155;
constexpr size_t kBoundsAt = 179;
constexpr size_t kWideCountAt = 247;

std::optional<LasHeaderInfo> read_fields(Bytes file, size_t header_bytes) {
  if (file.size() < header_bytes || !as_text(file).starts_with("LASF")) return std::nullopt;
  const auto limits = load_le<std::array<double, 6>>(&file[kBoundsAt]);
  LasHeaderInfo header{
      .point_data_offset = load_le<uint32_t>(&file[kPointDataOffsetAt]),
      .record_length = load_le<uint16_t>(&file[kRecordLengthAt]),
      .point_count = load_le<uint32_t>(&file[kLegacyCountAt]),
      .scale = load_le<DVec3>(&file[kScaleAt]),
      .offset = load_le<DVec3>(&file[kOffsetAt]),
      .min = {limits[1], limits[3], limits[5]},
      .max = {limits[0], limits[2], limits[4]},
      .format = static_cast<uint8_t>(file[kFormatAt] & 0x0F),
      .compressed = (file[kFormatAt] & 0xC0) != 0,
  };
  if (header.point_count == 0 && header_bytes == kNewestHeaderBytes) {
    header.point_count = load_le<uint64_t>(&file[kWideCountAt]);
  }
  return header;
}

Result<LasHeaderInfo> parse_fields(Bytes file, size_t header_bytes) {
  const auto header = read_fields(file, header_bytes);
  if (!header) return fail("not a LAS file (bad signature)");
  if (header->record_length < kMinLasRecordLength) {
    return fail("implausible LAS point record length {}", header->record_length);
  }
  if (!is_finite(header->scale) || !is_finite(header->offset)) return fail("LAS scale or offset is not a number");
  return *header;
}

}  // namespace

Extent LasHeaderInfo::extent() const {
  const DVec3 origin = (min + max) / 2.0;
  return {origin, Vec3(min - origin), Vec3(max - origin)};
}

std::optional<size_t> LasHeaderInfo::rgb_offset() const {
  constexpr std::array<uint8_t, 16> kByFormat = {0, 0, 20, 28, 0, 28, 0, 30, 30, 0, 30};
  const size_t position = at(kByFormat, format);
  if (position == 0 || record_length < position + 3 * sizeof(uint16_t)) return std::nullopt;
  return position;
}

std::optional<LasHeaderInfo> peek_las_header(Bytes file) { return read_fields(file, kNewestHeaderBytes); }

Result<LasHeaderInfo> parse_las_header(Bytes file) {
  const auto header = QEB_TRY(parse_fields(file, kNewestHeaderBytes));
  if (!header.extent().bounds().finite()) return fail("LAS header bounds are not finite");
  return header;
}

Result<LasHeaderInfo> parse_versioned_las_header(Bytes file) {
  const bool has_wide_count = at_or(file, kMinorVersionAt, 0) >= 4;
  return parse_fields(file, has_wide_count ? kNewestHeaderBytes : kOldestHeaderBytes);
}

Result<Bytes> complete_las_records(Bytes file, const LasHeaderInfo& header) {
  if (file.size() < header.point_data_offset) return fail("LAS point offset beyond end of file");
  const uint64_t count = std::min((file.size() - header.point_data_offset) / header.record_length, header.point_count);
  if (count == 0) return fail("LAS holds no complete point records");
  return file.subspan(header.point_data_offset, count * header.record_length);
}

}  // namespace qeb
