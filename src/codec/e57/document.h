#pragma once

// What the XML section of an E57 file (ASTM E2807) says about its scans and images.

#include <optional>
#include <string>
#include <vector>

#include "base/math.h"
#include "codec/e57/pages.h"

namespace qeb::e57 {

struct Limits {
  double low;
  double high;
};

// From the frame of a scan or image to that of the file.
struct Pose {
  glm::dvec4 rotation{0, 0, 0, 1};  // A quaternion as x, y, z, w; as stored, so of any length.
  DVec3 translation{};
};

enum class FieldKind { Float32, Float64, Integer, ScaledInteger, Other };

// One value of every record.
struct Field {
  std::string name;  // Empty inside a nested structure.
  FieldKind kind;
  int64_t minimum = INT64_MIN;  // Of the integer kinds, before scaling.
  int64_t maximum = INT64_MAX;
  double scale = 1;
  double offset = 0;
  std::optional<Limits> limits;  // Of the values, if the field declares a real range.

  bool is_integer() const { return kind == FieldKind::Integer || kind == FieldKind::ScaledInteger; }

  // The bits that a value takes; 0 for `Other`, which cannot be decoded.
  Result<uint32_t> bit_width() const;
};

struct Scan {
  std::vector<Field> fields;
  uint64_t record_count;
  uint64_t section_offset;  // Physical.
  Pose pose;
  std::optional<DBounds> bounds;  // Before the pose. Only a hint.
  std::optional<Limits> intensity_limits;
  std::array<std::optional<Limits>, 3> color_limits;

  // The index of the last field of that name.
  std::optional<size_t> find(std::string_view name) const;
};

struct Blob {
  uint64_t section_offset;  // Physical.
  uint64_t length;
};

// `Preview` is a picture for display only, without geometry.
enum class Projection { None, Preview, Pinhole, Spherical, Cylindrical };

struct Image {
  std::optional<std::string> name;
  Pose pose;
  Projection projection = Projection::None;
  Blob picture{};  // A PNG or JPEG file.
};

struct Document {
  std::vector<Scan> scans;
  std::vector<Image> images;
};

// Verifies the checksums of the header and the XML section.
Result<Document> read_document(Bytes file);

Result<std::vector<uint8_t>> read_blob(Bytes file, const Blob& blob);

}  // namespace qeb::e57
