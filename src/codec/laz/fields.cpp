#include "codec/laz/fields.h"

namespace qeb::laz {
namespace {

class Point10Decoder final : public FieldDecoder, Point10Models {
 public:
  void decode(ArithmeticDecoder& stream, uint8_t* field) override {
    auto point = load_le<Point10>(field);
    const uint32_t changed = stream.read(changes);
    if (changed & kReturns) point.returns = stream.read(returns[point.returns]);
    const uint32_t kind = point.return_kind();
    if (changed & kIntensity) intensities[kind] = stream.read(intensity, intensities[kind], std::min(kind, 3u)).value;
    point.intensity = intensities[kind];
    if (changed & kClass) point.classification = stream.read(classification[point.classification]);
    if (changed & kScanAngle) point.scan_angle += stream.read(scan_angle[point.scan_direction()]);
    if (changed & kUserData) point.user_data = stream.read(user_data[point.user_data]);
    if (changed & kSource) point.source = stream.read(source, point.source).value;

    const PlanStep step = decode_plan_step(stream, position, kind, point.return_count() == 1);
    point.x += step.dx;
    point.y += step.dy;
    uint32_t& height = position.heights[point.return_level()];
    point.z = height = stream.read(position.z, height, step.z_context).value;
    store_le(field, point);
  }
};

class GpsTimeDecoder final : public FieldDecoder {
 public:
  explicit GpsTimeDecoder(uint64_t first_time) : times_(first_time, true) {}

  void decode(ArithmeticDecoder& stream, uint8_t* field) override { store_le(field, times_.decode(stream)); }

 private:
  TimeDecoder times_;
};

// The six bytes of red, green and blue, low byte first.
class ColorDecoder final : public FieldDecoder {
 public:
  void decode(ArithmeticDecoder& stream, uint8_t* bytes) override {
    constexpr uint32_t kNotGrey = 1 << 6;
    const uint32_t changed = stream.read(changes_);
    // Returns how far the byte moved.
    const auto update = [&](int index, int expected_change) {
      const int old_value = bytes[index];
      if (changed >> index & 1) bytes[index] = color_guess(old_value, expected_change) + stream.read(bytes_[index]);
      return bytes[index] - old_value;
    };
    const int red_change[2] = {update(0, 0), update(1, 0)};
    for (const int half : {0, 1}) {
      if (changed & kNotGrey) {
        const int green_change = update(2 + half, red_change[half]);
        update(4 + half, (red_change[half] + green_change) / 2);
      } else {
        bytes[2 + half] = bytes[4 + half] = bytes[half];
      }
    }
  }

 private:
  Symbols<128> changes_;
  std::array<Symbols<256>, 6> bytes_;
};

class InfraredDecoder final : public FieldDecoder {
 public:
  void decode(ArithmeticDecoder& stream, uint8_t* bytes) override {
    const uint32_t changed = stream.read(changes_);
    for (const int half : {0, 1}) {
      if (changed >> half & 1) bytes[half] += stream.read(bytes_[half]);
    }
  }

 private:
  Symbols<4> changes_;
  std::array<Symbols<256>, 2> bytes_;
};

class BytesDecoder final : public FieldDecoder {
 public:
  explicit BytesDecoder(size_t count) : models_(count) {}

  void decode(ArithmeticDecoder& stream, uint8_t* bytes) override {
    for (SymbolModel& model : models_) *bytes++ += stream.read(model);
  }

 private:
  std::vector<Symbols<256>> models_;
};

class WavePacketDecoder final : public FieldDecoder {
 public:
  void decode(ArithmeticDecoder& stream, uint8_t* field) override {
    auto packet = load_le<Packet>(field);
    packet.descriptor = stream.read(descriptor_);
    placement_ = stream.read(placements_[placement_]);
    if (placement_ == kAdjacent) packet.offset += packet.size;
    if (placement_ == kAfterGap) packet.offset += gap_ = stream.read(gaps_, gap_).value;
    if (placement_ == kAnywhere) packet.offset = stream.read_raw64();
    packet.size = stream.read(sizes_, packet.size).value;
    packet.location = stream.read(locations_, packet.location).value;
    for (uint32_t axis = 0; axis < 3; ++axis) {
      packet.direction[axis] = stream.read(directions_, packet.direction[axis], axis).value;
    }
    store_le(field, packet);
  }

 private:
  // Floats are coded as their bits.
  struct [[gnu::packed]] Packet {
    uint8_t descriptor;
    uint64_t offset;
    uint32_t size;
    uint32_t location;
    uint32_t direction[3];
  };
  enum Placement { kSamePlace, kAdjacent, kAfterGap, kAnywhere };

  Symbols<256> descriptor_;
  std::array<Symbols<4>, 4> placements_;
  IntegerModels gaps_{32, 1};
  IntegerModels sizes_{32, 1};
  IntegerModels locations_{32, 1};
  IntegerModels directions_{32, 3};
  uint32_t placement_ = kSamePlace;
  int32_t gap_ = 0;
};

// Symbols up to here give the step as a multiple of the usual one; beyond 500 the multiple is negative.
constexpr uint32_t kLargestMultiple = 500;
constexpr uint32_t kLastMultipleSymbol = 510;

}  // namespace

std::unique_ptr<FieldDecoder> make_item_decoder(const LaszipItem& item, const uint8_t* first) {
  if (item.type == ItemType::WavePacket13) return make_wave_packet_decoder();
  if (item.version == 1) return make_version1_item_decoder(item);
  switch (item.type) {
    case ItemType::Point10: return std::make_unique<Point10Decoder>();
    case ItemType::GpsTime11: return std::make_unique<GpsTimeDecoder>(load_le<uint64_t>(first));
    case ItemType::Rgb12: return make_color_decoder();
    default: return std::make_unique<BytesDecoder>(item.size);
  }
}

std::unique_ptr<FieldDecoder> make_color_decoder() { return std::make_unique<ColorDecoder>(); }
std::unique_ptr<FieldDecoder> make_infrared_decoder() { return std::make_unique<InfraredDecoder>(); }
std::unique_ptr<FieldDecoder> make_wave_packet_decoder() { return std::make_unique<WavePacketDecoder>(); }
std::unique_ptr<FieldDecoder> make_byte_decoder() { return std::make_unique<BytesDecoder>(1); }

TimeDecoder::TimeDecoder(uint64_t first_time, bool codes_unchanged)
    : codes_unchanged_(codes_unchanged), idle_(5 + codes_unchanged), moving_(515 + codes_unchanged) {
  tracks_[0].time = first_time;
}

uint64_t TimeDecoder::decode(ArithmeticDecoder& stream) {
  constexpr int kMaxSwitches = 4;  // An encoder writes at most one.
  for (int switches = 0; switches <= kMaxSwitches; ++switches) {
    TimeTrack& track = tracks_[current_];
    // -1 leaves the time unchanged, 0 starts a new track, and 1 to 3 switch to another.
    int action;
    if (track.step == 0) {
      const int symbol = static_cast<int>(stream.read(idle_)) - codes_unchanged_;
      if (symbol == 0) {
        track = {track.time, stream.read(amount_, 0, 0).value};
        track.advance(track.step);
      }
      action = std::max(symbol, 0) - 1;
    } else if (const uint32_t symbol = stream.read(moving_); symbol > kLastMultipleSymbol) {
      action = static_cast<int>(symbol - kLastMultipleSymbol - 1) - codes_unchanged_;
    } else {
      advance_moving_track(stream, symbol);
      return track.time;
    }
    if (action == 0) start_track(stream);
    if (action <= 0) return tracks_[current_].time;
    current_ = (current_ + action) % tracks_.size();
  }
  stream.abandon();
  return 0;
}

void TimeDecoder::advance_moving_track(ArithmeticDecoder& stream, uint32_t symbol) {
  TimeTrack& track = tracks_[current_];
  const uint32_t multiple = symbol <= kLargestMultiple ? symbol : kLargestMultiple - symbol;
  const auto amount = [&](uint32_t context) { return stream.read(amount_, multiple * track.step, context).value; };
  switch (symbol) {
    case 0: return track.advance_unexpectedly(amount(7));
    case kLargestMultiple: return track.advance_unexpectedly(amount(4));
    case kLastMultipleSymbol: return track.advance_unexpectedly(amount(6));
    case 1: track.misses = 0; return track.advance(amount(1));
    default: return track.advance(amount(symbol < 10 ? 2 : symbol < kLargestMultiple ? 3 : 5));
  }
}

void TimeDecoder::start_track(ArithmeticDecoder& stream) {
  const uint64_t high = stream.read(amount_, tracks_[current_].time >> 32, 8).value;
  current_ = newest_ = (newest_ + 1) % tracks_.size();
  tracks_[current_] = {high << 32 | stream.read_raw(32)};
}

}  // namespace qeb::laz
