#include "codec/laz/vlr.h"

namespace qeb::laz {
namespace {

struct ItemRule {
  ItemType type;
  uint16_t size;  // 0 for any.
  uint16_t oldest_version;
  uint16_t newest_version;
  bool layered;
};

// Some writers state version 2 for layered items and mean 3.
constexpr ItemRule kItemRules[] = {
    {ItemType::Bytes, 0, 1, 2, false},         {ItemType::Point10, 20, 1, 2, false},
    {ItemType::GpsTime11, 8, 1, 2, false},     {ItemType::Rgb12, 6, 1, 2, false},
    {ItemType::WavePacket13, 29, 1, 2, false}, {ItemType::Point14, 30, 2, 4, true},
    {ItemType::Rgb14, 6, 2, 4, true},          {ItemType::RgbNir14, 8, 2, 4, true},
    {ItemType::WavePacket14, 29, 2, 4, true},  {ItemType::Bytes14, 0, 2, 4, true},
};

const ItemRule* find_rule(ItemType type) {
  const ItemRule* rule = std::ranges::find(kItemRules, type, &ItemRule::type);
  return rule == std::end(kItemRules) ? nullptr : rule;
}

bool is_decodable(const LaszipItem& item, bool is_first, bool layered) {
  const ItemRule& rule = *find_rule(item.type);
  const bool is_point = item.type == ItemType::Point10 || item.type == ItemType::Point14;
  return is_point == is_first && rule.layered == layered && (rule.size ? item.size == rule.size : item.size > 0) &&
         item.version >= rule.oldest_version && item.version <= rule.newest_version;
}

}  // namespace

Result<Bytes> read_laszip_vlr(Bytes file) {
  constexpr size_t kHeaderSizeAt = 94, kRecordCountAt = 100;
  constexpr size_t kBytesBeforeId = 18, kDescriptionBytes = 32;
  ByteCursor cursor(file, ByteCursor(file, kHeaderSizeAt).read<uint16_t>());
  for (auto left = ByteCursor(file, kRecordCountAt).read<uint32_t>(); left > 0; --left) {
    cursor.skip(kBytesBeforeId);
    const auto id = cursor.read<uint16_t>();
    const auto length = cursor.read<uint16_t>();
    cursor.skip(kDescriptionBytes);
    if (cursor.overran()) break;
    const Bytes payload = cursor.take(std::min<size_t>(length, cursor.remaining()));
    if (id == kLaszipRecordId) return payload;
  }
  return fail("no LASzip VLR — file is not LAZ-compressed");
}

Result<LaszipVlrInfo> parse_laszip_vlr(Bytes payload) {
  constexpr size_t kVersionAndOptionBytes = 8, kSpecialRecordBytes = 16;
  ByteCursor cursor(payload);
  LaszipVlrInfo vlr;
  vlr.compressor = cursor.read<Compressor>();
  vlr.coder = cursor.read<uint16_t>();
  cursor.skip(kVersionAndOptionBytes);
  vlr.chunk_size = cursor.read<uint32_t>();
  if (vlr.chunk_size == 0) vlr.chunk_size = LaszipVlrInfo::kVariableChunks;
  cursor.skip(kSpecialRecordBytes);
  vlr.items = cursor.read_array<LaszipItem>(cursor.read<uint16_t>());

  if (cursor.overran()) return fail("the record is cut short");
  if (vlr.compressor > Compressor::LayeredChunked)
    return fail("unknown compressor {}", std::to_underlying(vlr.compressor));
  for (const LaszipItem& item : vlr.items) {
    if (!find_rule(item.type)) return fail("unknown item type {}", std::to_underlying(item.type));
  }
  return vlr;
}

Status check_items(const LaszipVlrInfo& vlr, uint64_t record_length) {
  uint64_t total = 0;
  for (const LaszipItem& item : vlr.items) total += item.size;
  if (total != record_length || total == 0) {
    return fail("the LASzip items take {} bytes, but a record has {}", total, record_length);
  }
  if (vlr.compressor == Compressor::None) return {};
  if (vlr.coder != 0) return fail("unknown LASzip coder {}", vlr.coder);
  for (const LaszipItem& item : vlr.items) {
    if (is_decodable(item, &item == vlr.items.data(), vlr.compressor == Compressor::LayeredChunked)) continue;
    return fail("unsupported LASzip item (type {}, {} bytes, version {})", std::to_underlying(item.type), item.size,
                item.version);
  }
  return {};
}

}  // namespace qeb::laz
