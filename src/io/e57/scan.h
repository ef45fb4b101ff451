#pragma once

// From the records of one E57 scan to points.

#include <glm/mat3x3.hpp>

#include "base/progress.h"
#include "codec/e57/records.h"
#include "os/mapped_file.h"

namespace qeb {

struct E57File {
  os::MappedFile map;
  e57::Document document;

  // A failure has the context "opening E57 file".
  static Result<E57File> open(const fs::path& path);

  uint64_t record_count() const;
};

struct E57Point {
  DVec3 position;  // In the file's frame; not finite if the record has none.
  uint32_t color;
  std::optional<float> intensity;
};

// `General` verifies checksums, heeds every field that flags a value as invalid, and brings intensities to 0..1.
// `Bulk` heeds only the flags of positions.
enum class E57Decoding { General, Bulk };

// Keeps the file mapped. Several threads may decode at once.
class E57ScanDecoder {
 public:
  // Suits `decode`: the values of so many records stay in the processor's cache.
  static constexpr uint64_t kBlockRecords = 4096;

  static Result<E57ScanDecoder> open(const E57File& file, size_t scan_index, E57Decoding decoding);

  // Where the file gives no limits for the intensity, finds them among every `block_step`-th block of records.
  Status measure_intensity(const Progress& progress, uint64_t block_step = 1);

  uint64_t record_count() const { return record_count_; }
  bool has_intensity() const { return intensity_.has_value(); }
  bool has_color() const { return color_.has_value(); }
  DVec3 to_file_frame(DVec3 position) const { return rotation_ * position + translation_; }

  // One point for each record from `first` on, as far as there are records.
  Result<std::vector<E57Point>> decode(uint64_t first, uint64_t count) const;

  Result<std::optional<DVec3>> first_position(const Progress& progress) const;

 private:
  // The fields of a quantity, and the one that says where it is invalid.
  struct Source {
    std::vector<size_t> fields;
    std::optional<size_t> invalid_flag;
  };
  class Values;

  E57ScanDecoder(os::MappedFile map, e57::RecordReader records) : map_(std::move(map)), records_(std::move(records)) {}

  Result<Values> read(const std::optional<Source>& source, uint64_t first, size_t count) const;
  Status decode_positions(uint64_t first, std::span<E57Point> points) const;
  Status decode_appearance(uint64_t first, std::span<E57Point> points) const;

  os::MappedFile map_;
  e57::RecordReader records_;
  E57Decoding decoding_;
  uint64_t record_count_;
  glm::dmat3 rotation_;
  DVec3 translation_;
  std::optional<Source> cartesian_;
  std::optional<Source> spherical_;
  std::optional<Source> color_;
  std::optional<Source> intensity_;
  std::array<std::optional<e57::Limits>, 3> color_limits_;
  std::optional<e57::Limits> intensity_limits_;
};

}  // namespace qeb
