// Chunks of formats 0 to 5: all items share one stream.

#include "codec/laz/chunk.h"
#include "codec/laz/fields.h"

namespace qeb::laz {
namespace {

class PointWiseChunk final : public ChunkDecoder {
 public:
  PointWiseChunk(const LaszipVlrInfo& vlr, Bytes first, Bytes body) : body_(body), stream_(body) {
    size_t offset = 0;
    for (const LaszipItem& item : vlr.items) {
      items_.push_back({offset, make_item_decoder(item, &first[offset])});
      offset += item.size;
    }
  }

  void decode(uint8_t* record) override {
    for (const auto& [offset, decoder] : items_) decoder->decode(stream_, record + offset);
  }

  bool failed() const override { return stream_.failed(); }
  size_t unread_bytes() const override { return stream_.unread_bytes(); }
  Bytes rest() const override { return body_.last(stream_.unread_bytes()); }

 private:
  Bytes body_;
  ArithmeticDecoder stream_;
  std::vector<std::pair<size_t, std::unique_ptr<FieldDecoder>>> items_;
};

}  // namespace

std::unique_ptr<ChunkDecoder> open_point_wise_chunk(const LaszipVlrInfo& vlr, Bytes first, Bytes body) {
  return std::make_unique<PointWiseChunk>(vlr, first, body);
}

}  // namespace qeb::laz
