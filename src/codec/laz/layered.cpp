// Chunks of formats 6 to 10: every field has a stream of its own, so those not wanted can be left undecoded.

#include <deque>

#include "codec/laz/chunk.h"
#include "codec/laz/point14.h"

namespace qeb::laz {
namespace {

// A layer of an item after the first.
struct FieldLayout {
  size_t offset;
  size_t size;
  std::unique_ptr<FieldDecoder> (*make_decoder)();
  bool before_version4;
};

std::vector<FieldLayout> field_layouts(const LaszipVlrInfo& vlr) {
  std::vector<FieldLayout> layouts;
  size_t offset = sizeof(Point14);
  for (const LaszipItem& item : std::span(vlr.items).subspan(1)) {
    const auto add = [&](size_t size, auto make_decoder) {
      layouts.push_back({std::exchange(offset, offset + size), size, make_decoder, item.version < 4});
    };
    if (item.type == ItemType::Rgb14 || item.type == ItemType::RgbNir14) add(6, make_color_decoder);
    if (item.type == ItemType::RgbNir14) add(2, make_infrared_decoder);
    if (item.type == ItemType::WavePacket14) add(item.size, make_wave_packet_decoder);
    for (size_t i = 0; item.type == ItemType::Bytes14 && i < item.size; ++i) add(1, make_byte_decoder);
  }
  return layouts;
}

// A field with a set of models and a stored value for each scanner channel.
class ChannelField {
 public:
  ChannelField(const FieldLayout& layout, ArithmeticDecoder& stream, Bytes first, uint32_t channel)
      : layout_(layout), stream_(&stream), active_(channel) {
    sets_[channel].decoder = layout.make_decoder();
    std::memcpy(sets_[channel].value.data(), &first[layout.offset], layout.size);
  }

  void decode(uint32_t channel, uint8_t* record) {
    Set& set = sets_[channel];
    uint8_t* value = set.value.data();
    if (!set.decoder) {
      set = {layout_.make_decoder(), sets_[active_].value};
    } else if (layout_.before_version4) {
      // A slip of version 3, which its encoders share: the value is that of the set used last.
      value = sets_[active_].value.data();
    }
    active_ = channel;
    set.decoder->decode(*stream_, value);
    std::memcpy(record + layout_.offset, value, layout_.size);
  }

 private:
  static constexpr size_t kLargestField = 29;

  struct Set {
    std::unique_ptr<FieldDecoder> decoder;
    std::array<uint8_t, kLargestField> value{};
  };

  FieldLayout layout_;
  ArithmeticDecoder* stream_;
  std::array<Set, kScannerChannels> sets_;
  uint32_t active_;
};

bool is_displayed(size_t point_layer) {
  using enum Point14Decoder::Layer;
  return point_layer == kPlan || point_layer == kHeight || point_layer == kClass || point_layer == kIntensity;
}

class LayeredChunk final : public ChunkDecoder {
 public:
  Status open(const LaszipVlrInfo& vlr, Bytes first, Bytes body, Fields wanted) {
    const auto layouts = field_layouts(vlr);
    ByteCursor cursor(body);
    count_ = cursor.read<uint32_t>();
    const auto lengths = cursor.read_array<uint32_t>(Point14Decoder::kLayerCount + layouts.size());
    const auto first_point = load_le<Point14>(first.data());
    channel_ = first_point.channel;
    before_version4_ = vlr.items[0].version < 4;

    Point14Decoder::Streams point_streams{};
    for (size_t layer = 0; layer < lengths.size(); ++layer) {
      const Bytes stream = cursor.take(lengths[layer]);
      if (stream.empty()) continue;
      if (layer < point_streams.size()) {
        if (wanted == Fields::All || is_displayed(layer)) point_streams[layer] = &streams_.emplace_back(stream);
      } else if (const FieldLayout& layout = layouts[layer - point_streams.size()];
                 wanted == Fields::All || layout.make_decoder == make_color_decoder) {
        fields_.emplace_back(layout, streams_.emplace_back(stream), first, channel_);
      }
    }
    if (cursor.overran()) return fail("the layers of a LAZ chunk overrun it");
    if (count_ == 0 || (count_ > 1 && !point_streams[Point14Decoder::kPlan])) return fail("a LAZ chunk has no points");
    rest_ = body.subspan(cursor.position());
    points_.emplace(first_point, point_streams);
    return {};
  }

  void decode(uint8_t* record) override {
    const Point14& point = points_->decode();
    store_le(record, point);
    // The other slip of version 3: the fields are told the channel only at the point where it changes.
    const uint32_t announced = before_version4_ && point.channel == channel_ ? 0 : point.channel;
    channel_ = point.channel;
    for (ChannelField& field : fields_) field.decode(announced, record);
  }

  bool failed() const override { return std::ranges::any_of(streams_, &ArithmeticDecoder::failed); }

  size_t unread_bytes() const override {
    size_t most = 0;
    for (const ArithmeticDecoder& stream : streams_) most = std::max(most, stream.unread_bytes());
    return most;
  }

  Bytes rest() const override { return rest_; }
  std::optional<uint64_t> stated_count() const override { return count_; }

 private:
  uint32_t count_;
  uint32_t channel_;
  bool before_version4_;
  Bytes rest_;
  std::deque<ArithmeticDecoder> streams_;
  std::optional<Point14Decoder> points_;
  std::vector<ChannelField> fields_;
};

}  // namespace

Result<std::unique_ptr<ChunkDecoder>> open_layered_chunk(const LaszipVlrInfo& vlr, Bytes first, Bytes body,
                                                         Fields fields) {
  auto chunk = std::make_unique<LayeredChunk>();
  QEB_TRY(chunk->open(vlr, first, body, fields));
  return chunk;
}

}  // namespace qeb::laz
