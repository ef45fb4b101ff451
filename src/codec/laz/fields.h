#pragma once

// The decoders of the runs of bytes that make up a record.

#include <memory>

#include "codec/laz/arithmetic.h"
#include "codec/laz/prediction.h"
#include "codec/laz/vlr.h"

namespace qeb::laz {

class FieldDecoder {
 public:
  virtual ~FieldDecoder() = default;

  // Replaces the previous point's bytes at `field` by the next point's.
  virtual void decode(ArithmeticDecoder& stream, uint8_t* field) = 0;
};

// The decoder of an item of a point-wise chunk. `first` is that item of the chunk's first record.
std::unique_ptr<FieldDecoder> make_item_decoder(const LaszipItem& item, const uint8_t* first);
std::unique_ptr<FieldDecoder> make_version1_item_decoder(const LaszipItem& item);

std::unique_ptr<FieldDecoder> make_color_decoder();
std::unique_ptr<FieldDecoder> make_infrared_decoder();
std::unique_ptr<FieldDecoder> make_wave_packet_decoder();
std::unique_ptr<FieldDecoder> make_byte_decoder();

// A step in x and y, and the context that it gives z.
struct PlanStep {
  uint32_t dx;
  uint32_t dy;
  uint32_t z_context;
};

[[gnu::always_inline]] inline PlanStep decode_plan_step(ArithmeticDecoder& stream, PositionModels& models,
                                                        uint32_t median, bool single_return) {
  const auto [dx, x_class] = stream.read(models.x, models.x_steps[median].prediction(), single_return);
  const auto [dy, y_class] =
      stream.read(models.y, models.y_steps[median].prediction(), PositionModels::y_context(single_return, x_class));
  models.x_steps[median].add(dx);
  models.y_steps[median].add(dy);
  return {dx, dy, PositionModels::z_context(single_return, x_class, y_class)};
}

// A sequence of GPS times, taken as 64-bit integers, and its usual step.
struct TimeTrack {
  uint64_t time = 0;
  uint32_t step = 0;
  int misses = 0;

  void advance(uint32_t amount) { time += static_cast<int32_t>(amount); }

  // After four steps that were far from the usual one, the last of them becomes the usual one.
  void advance_unexpectedly(uint32_t amount) {
    advance(amount);
    if (++misses == 4) *this = {time, amount};
  }
};

// Follows four interleaved tracks of GPS times.
class TimeDecoder {
 public:
  // Formats 0 to 5 have symbols for an unchanged time; the later ones say so elsewhere.
  TimeDecoder(uint64_t first_time, bool codes_unchanged);

  uint64_t decode(ArithmeticDecoder& stream);

 private:
  void advance_moving_track(ArithmeticDecoder& stream, uint32_t symbol);
  void start_track(ArithmeticDecoder& stream);

  bool codes_unchanged_;
  SymbolModel idle_;
  SymbolModel moving_;
  IntegerModels amount_{32, 9};
  std::array<TimeTrack, 4> tracks_;
  uint32_t current_ = 0;
  uint32_t newest_ = 0;
};

}  // namespace qeb::laz
