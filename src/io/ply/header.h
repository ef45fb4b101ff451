#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace qeb {

enum class PlyFormat { Ascii, BinaryLittleEndian, BinaryBigEndian };

struct PlyType {
  enum class Kind : uint8_t { Unsigned, Signed, Float };

  uint8_t size;
  Kind kind;

  bool is_float() const { return kind == Kind::Float; }
};

struct PlyProperty {
  std::string name;
  PlyType type;                       // Of the items, for a list.
  std::optional<PlyType> count_type;  // Only lists have one.
};

struct PlyElement {
  std::string name;
  uint64_t count = 0;
  std::vector<PlyProperty> properties;
};

struct PlyHeader {
  PlyFormat format = PlyFormat::Ascii;
  std::vector<PlyElement> elements;  // In the order of the body.
  uint64_t data_offset = 0;

  // The last element of that name, or null.
  const PlyElement* find(std::string_view name) const;

  uint64_t vertex_count() const { return count_of("vertex"); }
  uint64_t face_count() const { return count_of("face"); }
  uint64_t count_of(std::string_view element) const;

  // Whether the vertices have properties of a trained Gaussian-splat capture.
  bool is_splat() const;

  bool little_endian() const { return format != PlyFormat::BinaryBigEndian; }
};

// Lines that are not understood are passed over, and a count that cannot be read is 0.
Result<PlyHeader> parse_ply_header(Bytes file);

// An unknown name gives a 4-byte unsigned integer.
PlyType ply_type(std::string_view name);

// The caller has checked that the value lies inside the file.
inline uint64_t read_ply_uint(const uint8_t* data, size_t size, bool little_endian) {
  switch (size) {
    case 1: return *data;
    case 2: return little_endian ? load_le<uint16_t>(data) : load_be<uint16_t>(data);
    case 4: return little_endian ? load_le<uint32_t>(data) : load_be<uint32_t>(data);
    default: return little_endian ? load_le<uint64_t>(data) : load_be<uint64_t>(data);
  }
}

inline double read_ply_value(const uint8_t* data, PlyType type, bool little_endian) {
  const uint64_t bits = read_ply_uint(data, type.size, little_endian);
  if (type.is_float()) return type.size == 4 ? std::bit_cast<float>(uint32_t(bits)) : std::bit_cast<double>(bits);
  if (type.kind == PlyType::Kind::Unsigned) return static_cast<double>(bits);
  const int spare_bits = 64 - 8 * type.size;
  return static_cast<double>(static_cast<int64_t>(bits << spare_bits) >> spare_bits);
}

}  // namespace qeb
