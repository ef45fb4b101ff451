#include "codec/laz/point14.h"

namespace qeb::laz {
namespace {

// The bits of the symbol that says what changed.
enum Change : uint32_t {
  kReturnNumberBits = 3,
  kReturnCountChanged = 4,
  kScanAngleChanged = 8,
  kTimeChanged = 16,
  kSourceChanged = 32,
  kChannelChanged = 64,
};

// Returns of one kind share their medians.
uint32_t return_kind(const Point14& point) {
  static constexpr char kKinds[16][17] = {
      "0123453445555555", "1013333333333333", "2124444444433333", "3345444444444444",
      "4344544444444444", "5344454444444444", "3344445444444444", "4344444544444444",
      "4344444454444444", "5344444445444444", "5344444444544444", "5334444444455444",
      "5334444444455544", "5334444444445554", "5334444444444555", "5334444444444455"};
  return kKinds[point.return_count][point.return_number] - '0';
}

bool is_first_return(const Point14& point) { return point.return_number == 1; }
bool is_last_return(const Point14& point) { return point.return_number >= point.return_count; }

}  // namespace

struct Point14Decoder::Channel {
  explicit Channel(const Point14& seed) : point(seed), time(seed.time, false) {
    position.heights.fill(uint32_t{seed.z});
    intensities.fill(uint16_t{seed.intensity});
  }

  Point14 point;
  bool time_changed = false;
  std::array<uint16_t, 8> intensities;

  std::array<Symbols<128>, 8> changes;
  Symbols<3> channel_hop;
  std::array<Symbols<16>, 16> return_count;
  std::array<Symbols<16>, 16> return_number;
  Symbols<13> return_jump;
  PositionModels position;
  std::array<Symbols<256>, 64> classification;
  std::array<Symbols<64>, 64> flags;
  IntegerModels intensity{16, 4};
  IntegerModels scan_angle{16, 2};
  std::array<Symbols<256>, 64> user_data;
  IntegerModels source{16, 1};
  TimeDecoder time;
};

Point14Decoder::Point14Decoder(const Point14& first, const Streams& streams) : streams_(streams) {
  channels_[first.channel] = std::make_unique<Channel>(first);
  current_ = channels_[first.channel].get();
}

Point14Decoder::~Point14Decoder() = default;

const Point14& Point14Decoder::decode() {
  ArithmeticDecoder& plan = *streams_[kPlan];
  const uint32_t context =
      is_first_return(current_->point) + 2 * is_last_return(current_->point) + 4 * current_->time_changed;
  const uint32_t changed = plan.read(current_->changes[context]);
  if (changed & kChannelChanged) change_channel();
  current_->time_changed = changed & kTimeChanged;
  decode_returns(changed);

  Point14& point = current_->point;
  PositionModels& position = current_->position;
  const PlanStep step =
      decode_plan_step(plan, position, 2 * return_kind(point) + current_->time_changed, point.return_count == 1);
  point.x += step.dx;
  point.y += step.dy;
  if (ArithmeticDecoder* stream = streams_[kHeight]) {
    uint32_t& height = position.heights[std::min(std::abs(point.return_count - point.return_number), 7)];
    point.z = height = stream->read(position.z, height, step.z_context).value;
  }
  decode_attributes(changed);
  return point;
}

void Point14Decoder::change_channel() {
  const uint32_t next = (current_->point.channel + 1 + streams_[kPlan]->read(current_->channel_hop)) % kScannerChannels;
  if (!channels_[next]) channels_[next] = std::make_unique<Channel>(current_->point);
  current_ = channels_[next].get();
  current_->point.channel = next;
}

void Point14Decoder::decode_returns(uint32_t changed) {
  enum { kSame, kNext, kPrevious, kOther };
  ArithmeticDecoder& plan = *streams_[kPlan];
  Point14& point = current_->point;
  if (changed & kReturnCountChanged) point.return_count = plan.read(current_->return_count[point.return_count]);
  switch (changed & kReturnNumberBits) {
    case kNext: ++point.return_number; break;
    case kPrevious: --point.return_number; break;
    case kOther:
      point.return_number = current_->time_changed ? plan.read(current_->return_number[point.return_number])
                                                   : point.return_number + 2 + plan.read(current_->return_jump);
      break;
    case kSame:
    default: break;
  }
}

void Point14Decoder::decode_attributes(uint32_t changed) {
  Channel& models = *current_;
  Point14& point = models.point;
  const uint32_t place = 2 * is_first_return(point) + is_last_return(point);
  if (ArithmeticDecoder* stream = streams_[kClass]) {
    point.classification = stream->read(models.classification[2 * (point.classification % 32) + (place == 3)]);
  }
  if (ArithmeticDecoder* stream = streams_[kFlags]) {
    const uint32_t flags = stream->read(models.flags[point.class_flags + 16 * point.scan_flags]);
    point.class_flags = flags % 16;
    point.scan_flags = flags / 16;
  }
  if (ArithmeticDecoder* stream = streams_[kIntensity]) {
    uint16_t& intensity = models.intensities[2 * place + models.time_changed];
    point.intensity = intensity = stream->read(models.intensity, intensity, place).value;
  }
  if (ArithmeticDecoder* stream = streams_[kScanAngle]; stream && changed & kScanAngleChanged) {
    point.scan_angle = stream->read(models.scan_angle, point.scan_angle, models.time_changed).value;
  }
  if (ArithmeticDecoder* stream = streams_[kUserData])
    point.user_data = stream->read(models.user_data[point.user_data / 4]);
  if (ArithmeticDecoder* stream = streams_[kSource]; stream && changed & kSourceChanged) {
    point.source = stream->read(models.source, point.source).value;
  }
  if (ArithmeticDecoder* stream = streams_[kTime]; stream && models.time_changed)
    point.time = models.time.decode(*stream);
}

}  // namespace qeb::laz
