#include "codec/splat/spz.h"

#define ZLIB_CONST
#include <glm/gtc/packing.hpp>
#include <zlib.h>

#include "base/parallel.h"
#include "os/large_vector.h"

namespace qeb {
namespace {

constexpr uint32_t kMagic = 0x5053474E;  // "NGSP"
constexpr uint8_t kMaxColorDegree = 4;
constexpr uint64_t kMaxDeflateRatio = 1032;

struct SpzHeader {
  uint32_t magic;
  uint32_t version;
  uint32_t count;
  uint8_t color_degree;
  uint8_t fractional_bits;
  uint8_t flags;
  uint8_t reserved;

  size_t position_bytes() const { return version == 1 ? 6 : 9; }
  size_t rotation_bytes() const { return version >= 3 ? 4 : 3; }

  // The arrays of positions, opacities, base colours, scales and rotations, which come first.
  uint64_t wanted_bytes() const { return count * (position_bytes() + 1 + 3 + 3 + rotation_bytes()); }
  uint64_t higher_order_bytes() const { return uint64_t{count} * 3 * ((color_degree + 1) * (color_degree + 1) - 1); }
};
static_assert(sizeof(SpzHeader) == 16);

class GzipReader {
 public:
  explicit GzipReader(Bytes file) : input_(file) {
    constexpr int kGzipWindowBits = 16 + MAX_WBITS;
    state_ = inflateInit2(&stream_, kGzipWindowBits);
  }
  GzipReader(const GzipReader&) = delete;
  ~GzipReader() { inflateEnd(&stream_); }

  Status read(std::span<uint8_t> out) {
    while (!out.empty()) {
      if (state_ == Z_STREAM_END) return fail("the SPZ data is cut short");
      out = out.subspan(QEB_TRY(inflate_some(out)));
    }
    return {};
  }

  // Inflates to the end, which verifies the checksum, and expects at least `least` bytes on the way.
  Status discard_rest(uint64_t least) {
    std::vector<uint8_t> scratch(1 << 16);
    while (state_ != Z_STREAM_END) least = saturating_sub(least, QEB_TRY(inflate_some(scratch)));
    if (least > 0) return fail("the SPZ data is cut short");
    return {};
  }

 private:
  Result<size_t> inflate_some(std::span<uint8_t> out) {
    stream_.next_in = input_.data();
    stream_.avail_in = saturate_cast<uInt>(input_.size());
    stream_.next_out = out.data();
    stream_.avail_out = saturate_cast<uInt>(out.size());
    if (state_ == Z_OK) state_ = inflate(&stream_, Z_NO_FLUSH);
    if (state_ != Z_OK && state_ != Z_STREAM_END) {
      return fail("damaged gzip stream: {}", stream_.msg ? stream_.msg : "it is cut short");
    }
    input_ = input_.subspan(stream_.next_in - input_.data());
    return stream_.next_out - out.data();
  }

  Bytes input_;
  z_stream stream_{};
  int state_;
};

Status check_version(uint32_t version) {
  if (version >= 1 && version <= 3) return {};
  return fail("Unsupported SPZ version: {}, expected one of 1..=3", version);
}

Result<SpzHeader> read_header(Bytes file, GzipReader& gzip) {
  // From version 4 on the header is not compressed.
  if (ByteCursor plain(file); plain.read<uint32_t>() == kMagic) QEB_TRY(check_version(plain.read<uint32_t>()));

  std::array<uint8_t, sizeof(SpzHeader)> bytes;
  QEB_TRY(gzip.read(bytes));
  const auto header = std::bit_cast<SpzHeader>(bytes);
  if (header.magic != kMagic) return fail("Invalid SPZ magic number: {:X}, expected {:X}", header.magic, kMagic);
  QEB_TRY(check_version(header.version));
  if (header.color_degree > kMaxColorDegree) return fail("unsupported SPZ colour degree {}", header.color_degree);
  if (header.wanted_bytes() / kMaxDeflateRatio > file.size()) return fail("the SPZ data is cut short");
  return header;
}

float decode_coordinate(const SpzHeader& header, const uint8_t* position, int axis) {
  if (header.version == 1) return glm::unpackHalf1x16(load_le<uint16_t>(position + 2 * axis));
  const uint8_t* bytes = position + 3 * axis;
  const int32_t fixed = load_le<uint16_t>(bytes) + static_cast<int8_t>(bytes[2]) * 65536;
  return std::ldexp(static_cast<float>(fixed), -header.fractional_bits);
}

// The index of the largest component, then the other three as sign and magnitude.
Vec4 decode_smallest_three(uint32_t packed) {
  constexpr uint32_t kMagnitudeMask = 511;
  const int largest = packed >> 30;
  Vec4 rotation{};
  for (int component = 3; component >= 0; --component) {
    if (component == largest) continue;
    const float magnitude = (packed & kMagnitudeMask) / float{kMagnitudeMask} * std::numbers::sqrt2_v<float> / 2;
    rotation[component] = packed & (kMagnitudeMask + 1) ? -magnitude : magnitude;
    packed >>= 10;
  }
  rotation[largest] = std::sqrt(std::max(0.0f, 1 - length_squared(rotation)));
  return rotation;
}

Vec4 decode_rotation(const SpzHeader& header, const uint8_t* bytes) {
  if (header.version >= 3) return decode_smallest_three(load_le<uint32_t>(bytes));
  const Vec3 imaginary = Vec3(load_le<Rgb8>(bytes)) / 127.5f - 1.0f;
  return {imaginary, std::sqrt(std::max(0.0f, 1 - length_squared(imaginary)))};
}

Gaussian decode_splat(const SpzHeader& header, const uint8_t* arrays, size_t i) {
  constexpr float kColorScale = 0.15f;
  const uint8_t* opacities = arrays + header.count * header.position_bytes();
  const uint8_t* colors = opacities + header.count;
  const uint8_t* scales = colors + size_t{3} * header.count;
  const uint8_t* rotations = scales + size_t{3} * header.count;

  Gaussian splat;
  for (int axis = 0; axis < 3; ++axis) {
    splat.position[axis] = decode_coordinate(header, arrays + i * header.position_bytes(), axis);
    splat.color[axis] = base_color_byte((colors[3 * i + axis] / 255.0f - 0.5f) / kColorScale);
    splat.scale[axis] = std::exp(scales[3 * i + axis] / 16.0f - 10);
  }
  splat.color.a = opacities[i];
  splat.rotation = unit_rotation(decode_rotation(header, rotations + i * header.rotation_bytes()));
  return splat;
}

}  // namespace

Result<uint32_t> spz_splat_count(Bytes file) {
  GzipReader gzip(file);
  return QEB_TRY(read_header(file, gzip)).count;
}

Result<std::vector<Gaussian>> decode_spz(Bytes file) {
  GzipReader gzip(file);
  const SpzHeader header = QEB_TRY(read_header(file, gzip));
  LargeVector<uint8_t> arrays(header.wanted_bytes());
  QEB_TRY(gzip.read(arrays));
  QEB_TRY(gzip.discard_rest(header.higher_order_bytes()));
  return parallel_map(header.count, [&](size_t i) { return decode_splat(header, arrays.data(), i); });
}

}  // namespace qeb
