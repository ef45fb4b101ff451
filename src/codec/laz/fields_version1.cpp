// The items of the earliest LASzip writers.

#include "codec/laz/fields.h"

namespace qeb::laz {
namespace {

class LastThreeSteps {
 public:
  int32_t median() const {
    return std::clamp(steps_[0], std::min(steps_[1], steps_[2]), std::max(steps_[1], steps_[2]));
  }
  void add(int32_t step) { steps_ = {steps_[1], steps_[2], step}; }

 private:
  std::array<int32_t, 3> steps_{};
};

class Point10Decoder final : public FieldDecoder {
 public:
  void decode(ArithmeticDecoder& stream, uint8_t* field) override {
    auto point = load_le<Point10>(field);
    const auto [dx, x_class] = stream.read(x_, x_steps_.median());
    const auto [dy, y_class] = stream.read(y_, y_steps_.median(), std::min(x_class, 19u));
    const uint32_t mean_class = (x_class + y_class) / 2;
    x_steps_.add(dx);
    y_steps_.add(dy);
    point.x += dx;
    point.y += dy;
    point.z = stream.read(z_, point.z, std::min(mean_class, 19u)).value;

    const uint32_t changed = stream.read(changes_);
    if (changed & kIntensity) point.intensity = stream.read(intensity_, point.intensity).value;
    if (changed & kReturns) point.returns = stream.read(returns_[point.returns]);
    if (changed & kClass) point.classification = stream.read(classification_[point.classification]);
    if (changed & kScanAngle) point.scan_angle = stream.read(scan_angle_, point.scan_angle, mean_class < 3).value;
    if (changed & kUserData) point.user_data = stream.read(user_data_[point.user_data]);
    if (changed & kSource) point.source = stream.read(source_, point.source).value;
    store_le(field, point);
  }

 private:
  enum Change { kSource = 1, kUserData = 2, kScanAngle = 4, kClass = 8, kReturns = 16, kIntensity = 32 };

  LastThreeSteps x_steps_;
  LastThreeSteps y_steps_;
  IntegerModels x_{32, 1};
  IntegerModels y_{32, 20};
  IntegerModels z_{32, 20};
  Symbols<64> changes_;
  IntegerModels intensity_{16, 1};
  IntegerModels scan_angle_{8, 2};
  IntegerModels source_{16, 1};
  std::array<Symbols<256>, 256> returns_;
  std::array<Symbols<256>, 256> classification_;
  std::array<Symbols<256>, 256> user_data_;
};

class GpsTimeDecoder final : public FieldDecoder {
 public:
  void decode(ArithmeticDecoder& stream, uint8_t* field) override {
    track_.time = load_le<uint64_t>(field);
    track_.step == 0 ? decode_idle(stream) : decode_moving(stream);
    store_le(field, track_.time);
  }

 private:
  void decode_idle(ArithmeticDecoder& stream) {
    enum { kUnchanged, kFirstStep, kJump };
    const uint32_t symbol = stream.read(idle_);
    if (symbol == kFirstStep) track_.advance(track_.step = stream.read(amount_, 0, 0).value);
    if (symbol == kJump) track_.time = stream.read_raw64();
  }

  void decode_moving(ArithmeticDecoder& stream) {
    enum { kShortStep, kUsualStep, kLargestMultiple = 509, kJump, kUnchanged };
    const uint32_t symbol = stream.read(moving_);
    const auto multiple = [&] {
      return stream.read(amount_, symbol * track_.step, symbol < 10 ? 3 : symbol < 50 ? 4 : 5).value;
    };
    switch (symbol) {
      case kShortStep:
        return track_.advance_unexpectedly(stream.read(amount_, static_cast<int32_t>(track_.step) / 4, 2).value);
      case kUsualStep:
        track_ = {track_.time, stream.read(amount_, track_.step, 1).value};
        return track_.advance(track_.step);
      case kLargestMultiple: return track_.advance_unexpectedly(multiple());
      case kJump: track_.time = stream.read_raw64(); return;
      case kUnchanged: return;
      default: return track_.advance(multiple());
    }
  }

  Symbols<3> idle_;
  Symbols<512> moving_;
  IntegerModels amount_{32, 6};
  TimeTrack track_;
};

class ColorDecoder final : public FieldDecoder {
 public:
  void decode(ArithmeticDecoder& stream, uint8_t* bytes) override {
    const uint32_t changed = stream.read(changes_);
    for (uint32_t i = 0; i < 6; ++i) {
      if (changed >> i & 1) bytes[i] = stream.read(bytes_, bytes[i], i).value;
    }
  }

 private:
  Symbols<64> changes_;
  IntegerModels bytes_{8, 6};
};

class BytesDecoder final : public FieldDecoder {
 public:
  explicit BytesDecoder(uint32_t count) : count_(count), bytes_(8, count) {}

  void decode(ArithmeticDecoder& stream, uint8_t* bytes) override {
    for (uint32_t i = 0; i < count_; ++i) bytes[i] = stream.read(bytes_, bytes[i], i).value;
  }

 private:
  uint32_t count_;
  IntegerModels bytes_;
};

}  // namespace

std::unique_ptr<FieldDecoder> make_version1_item_decoder(const LaszipItem& item) {
  switch (item.type) {
    case ItemType::Point10: return std::make_unique<Point10Decoder>();
    case ItemType::GpsTime11: return std::make_unique<GpsTimeDecoder>();
    case ItemType::Rgb12: return std::make_unique<ColorDecoder>();
    default: return std::make_unique<BytesDecoder>(item.size);
  }
}

}  // namespace qeb::laz
