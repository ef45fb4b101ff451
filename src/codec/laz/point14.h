#pragma once

#include "codec/laz/fields.h"

namespace qeb::laz {

inline constexpr uint32_t kScannerChannels = 4;

// The first 30 bytes of a record of formats 6 to 10.
struct [[gnu::packed]] Point14 {
  uint32_t x, y, z;
  uint16_t intensity;
  uint8_t return_number : 4;
  uint8_t return_count : 4;
  uint8_t class_flags : 4;
  uint8_t channel : 2;
  uint8_t scan_flags : 2;
  uint8_t classification;
  uint8_t user_data;
  uint16_t scan_angle;
  uint16_t source;
  uint64_t time;
};
static_assert(sizeof(Point14) == 30);

// Each scanner channel has its own models and its own previous point.
class Point14Decoder {
 public:
  enum Layer { kPlan, kHeight, kClass, kFlags, kIntensity, kScanAngle, kUserData, kSource, kTime, kLayerCount };

  // The fields of a layer without a stream keep the first point's values. `kPlan` must have one.
  using Streams = std::array<ArithmeticDecoder*, kLayerCount>;

  Point14Decoder(const Point14& first, const Streams& streams);
  ~Point14Decoder();

  const Point14& decode();

 private:
  struct Channel;

  void change_channel();
  void decode_returns(uint32_t changed);
  void decode_attributes(uint32_t changed);

  Streams streams_;
  std::array<std::unique_ptr<Channel>, kScannerChannels> channels_;
  Channel* current_;
};

}  // namespace qeb::laz
