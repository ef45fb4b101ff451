#include "codec/laz/laz.h"

#include "codec/laz/arithmetic.h"
#include "codec/laz/chunk.h"

namespace qeb::laz {
namespace {

constexpr size_t kTablePointerBytes = sizeof(int64_t);

std::unexpected<Error> fail_damaged() { return fail("the compressed points are damaged or cut short"); }
std::unexpected<Error> fail_damaged_table() { return fail("the LAZ chunk table is damaged"); }

size_t batch_points(size_t record_length) {
  constexpr size_t kMaxBatchBytes = 1 << 17;
  return std::min(kMaxBatchPoints, kMaxBatchBytes / record_length);
}

Status pass_plain_records(const LazChunk& chunk, size_t record_length, RecordSink sink) {
  ByteCursor cursor(chunk.bytes);
  for (uint64_t done = 0; done < chunk.point_count;) {
    const uint64_t count = std::min(chunk.point_count - done, batch_points(record_length));
    const Bytes records = cursor.take(count * record_length);
    if (cursor.overran()) return fail_damaged();
    QEB_TRY(sink(chunk.first_point + done, records));
    done += count;
  }
  return {};
}

Result<std::unique_ptr<ChunkDecoder>> open_chunk(const LaszipVlrInfo& vlr, size_t record_length, Bytes bytes,
                                                 Fields fields) {
  if (bytes.size() < record_length) return fail_damaged();
  const Bytes first = bytes.first(record_length), body = bytes.subspan(record_length);
  if (vlr.compressor == Compressor::LayeredChunked) return open_layered_chunk(vlr, first, body, fields);
  return open_point_wise_chunk(vlr, first, body);
}

Status decode_points(ChunkDecoder& decoder, const LazChunk& chunk, size_t record_length, RecordSink sink) {
  if (decoder.stated_count().value_or(UINT64_MAX) < chunk.point_count) return fail_damaged();
  std::vector<uint8_t> record(chunk.bytes.begin(), chunk.bytes.begin() + record_length);
  std::vector<uint8_t> batch;
  for (uint64_t done = 0; done < chunk.point_count;) {
    const uint64_t count = std::min(chunk.point_count - done, batch_points(record_length));
    batch.resize(count * record_length);
    for (size_t i = 0; i < count; ++i) {
      if (done + i > 0) decoder.decode(record.data());
      std::memcpy(&batch[i * record_length], record.data(), record_length);
    }
    if (done + count > 1 && decoder.failed()) return fail_damaged();
    QEB_TRY(sink(chunk.first_point + done, batch));
    done += count;
  }
  return {};
}

}  // namespace

Result<Decompressor> Decompressor::create(Bytes file, uint64_t point_data_offset, uint64_t record_length,
                                          LaszipVlrInfo vlr) {
  QEB_TRY(check_items(vlr, record_length));
  if (point_data_offset >= file.size()) return fail("LAS point offset beyond end of file");
  Decompressor decompressor;
  decompressor.file_ = file;
  decompressor.point_data_offset_ = point_data_offset;
  decompressor.record_length_ = record_length;
  decompressor.vlr_ = std::move(vlr);
  return decompressor;
}

Result<Bytes> Decompressor::find_chunk_table() const {
  const uint64_t first_chunk = point_data_offset_ + kTablePointerBytes;
  if (file_.size() < first_chunk) return fail_damaged();
  auto table = load_le<int64_t>(&file_[point_data_offset_]);
  // A writer that could not seek back puts the pointer at the end.
  if (std::cmp_less_equal(table, point_data_offset_)) table = load_le<int64_t>(file_.last(kTablePointerBytes).data());
  if (std::cmp_less(table, first_chunk) || std::cmp_greater_equal(table, file_.size())) {
    return fail("the LAZ chunk table is missing");
  }
  return file_.subspan(table);
}

Result<std::vector<LazChunk>> Decompressor::chunks(uint64_t point_count) const {
  if (!is_chunked()) {
    return std::vector<LazChunk>{{0, point_count, file_.subspan(point_data_offset_), false}};
  }
  const Bytes table = QEB_TRY(find_chunk_table());
  ByteCursor table_head(table);
  const auto version = table_head.read<uint32_t>();
  const auto entries = table_head.read<uint32_t>();
  if (version != 0 || table_head.overran() || entries > file_.size()) return fail_damaged_table();

  const bool variable = vlr_.chunk_size == LaszipVlrInfo::kVariableChunks;
  ArithmeticDecoder stream(table.subspan(table_head.position()));
  IntegerModels models(32, 2);
  ByteCursor data(file_.first(file_.size() - table.size()), point_data_offset_ + kTablePointerBytes);
  std::vector<LazChunk> found;
  uint32_t points = variable ? 0 : vlr_.chunk_size, length = 0;
  for (uint64_t entry = 0, first = 0; entry < entries && first < point_count; ++entry, first += points) {
    if (variable) points = stream.read(models, points, 0).value;
    length = stream.read(models, length, 1).value;
    const Bytes bytes = data.take(length);
    if (stream.failed() || data.overran() || (points > 0 && length <= record_length_)) return fail_damaged_table();
    if (points > 0)
      found.push_back({first, std::min<uint64_t>(points, point_count - first), bytes, first + points <= point_count});
  }
  return found;
}

Status Decompressor::decode(const LazChunk& chunk, Fields fields, RecordSink sink) const {
  if (vlr_.compressor == Compressor::None) return pass_plain_records(chunk, record_length_, sink);
  const auto decoder = QEB_TRY(open_chunk(vlr_, record_length_, chunk.bytes, fields));
  QEB_TRY(decode_points(*decoder, chunk, record_length_, sink));
  // The format has no checksum, but damaged streams hardly ever end where they should.
  constexpr size_t kToleratedPadding = 8;
  if (chunk.whole && decoder->unread_bytes() > kToleratedPadding) return fail_damaged();
  return {};
}

Status Decompressor::decode_in_order(uint64_t point_count, Fields fields, RecordSink sink) const {
  const auto listed = chunks(point_count);
  if (!listed || !check_chunks_cover(*listed, point_count)) return decode_without_table(point_count, fields, sink);
  for (const LazChunk& chunk : *listed) QEB_TRY(decode(chunk, fields, sink));
  return {};
}

Status Decompressor::decode_without_table(uint64_t point_count, Fields fields, RecordSink sink) const {
  if (vlr_.compressor != Compressor::LayeredChunked && vlr_.chunk_size == LaszipVlrInfo::kVariableChunks) {
    return fail_damaged_table();
  }
  Bytes rest = file_.subspan(std::min(point_data_offset_ + kTablePointerBytes, file_.size()));
  for (uint64_t first = 0; first < point_count;) {
    const auto decoder = QEB_TRY(open_chunk(vlr_, record_length_, rest, fields));
    const uint64_t count = std::min(point_count - first, decoder->stated_count().value_or(vlr_.chunk_size));
    QEB_TRY(decode_points(*decoder, {first, count, rest}, record_length_, sink));
    rest = decoder->rest();
    first += count;
  }
  return {};
}

Status check_chunks_cover(std::span<const LazChunk> chunks, uint64_t point_count) {
  const uint64_t listed = chunks.empty() ? 0 : chunks.back().first_point + chunks.back().point_count;
  if (listed < point_count) return fail("the LAZ chunks hold {} of {} points", listed, point_count);
  return {};
}

}  // namespace qeb::laz
