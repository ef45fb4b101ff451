// The byte strings and sums here were made by an independent LASzip codec.

#include "codec/laz/laz.h"

#include <zlib.h>

#include "base/text.h"
#include "fixtures/las_writer.h"
#include "fixtures/laz_writer.h"
#include "support/support.h"

namespace qeb::laz {
namespace {

using namespace fixtures;
using test::error_of;
using test::must;
using ByteVector = std::vector<uint8_t>;

ByteVector from_hex(std::string_view text) {
  ByteVector bytes;
  for (const auto word : split_whitespace(text)) bytes.push_back(std::stoi(std::string(word), nullptr, 16));
  return bytes;
}

uint32_t crc_of(Bytes bytes) { return crc32(0, bytes.data(), bytes.size()); }

Result<ByteVector> decompress(Bytes file, uint64_t count) {
  const auto vlr = QEB_TRY(parse_laszip_vlr(QEB_TRY(read_laszip_vlr(file))));
  const auto decompressor = QEB_TRY(Decompressor::create(file, load_le<uint32_t>(&file[kLasDataOffsetAt]),
                                                         load_le<uint16_t>(&file[kLasRecordLengthAt]), vlr));
  ByteVector records;
  QEB_TRY(decompressor.decode_in_order(count, Fields::All, [&](uint64_t, Bytes batch) {
    records.insert(records.end(), batch.begin(), batch.end());
    return Status();
  }));
  return records;
}

// Records of format 3 that wander in every field.
ByteVector wandering_records(size_t count) {
  uint32_t state = 1;
  const auto draw = [&] { return static_cast<int>((state = 1664525 * state + 1013904223) >> 24); };
  ByteVector records;
  std::array<uint8_t, 34> record{};
  uint64_t time = uint64_t{1} << 62;
  for (size_t i = 0; i < count; ++i) {
    for (int j = 0; j < 34; j = j == 19 ? 28 : j + 1) {
      if (draw() < (j >= 12 ? 64 : j % 4 == 0 ? 256 : 16)) record[j] += draw() % 16 - 8;
    }
    const int a = draw(), b = draw();
    if (a < 8) time ^= uint64_t(b % 8) << 40;
    if (a >= 64) time += a < 192 ? 1000 + b : (b - 16) * 3000;
    store_le(&record[20], time);
    records.insert(records.end(), record.begin(), record.end());
  }
  return records;
}

ByteVector compress(Bytes records, const LazOptions& options) {
  auto las = write_las(std::vector<LasPoint>(records.size() / 34), 3);
  std::ranges::copy(records, las.end() - records.size());
  return must(compress_las(las, options));
}

TEST(Laz, PointWiseChunksMatchTheReferenceCodec) {
  const auto records = wandering_records(60'000);
  ASSERT_EQ(crc_of(records), 0x0E48D666);
  const auto file = compress(records, {});
  const Bytes data = Bytes(file).subspan(load_le<uint32_t>(&file[kLasDataOffsetAt]) + 8);
  EXPECT_EQ(crc_of(data.first(527'644)), 0x9F1AB32D);
  EXPECT_TRUE(
      std::ranges::equal(data.subspan(527'644), from_hex("00 00 00 00 02 00 00 00 99 D4 EC D5 7C E7 F8 00 00 00")));
  EXPECT_TRUE(must(decompress(file, 60'000)) == records);
}

// Seven points of format 7 on two scanner channels, with two empty layers.
const ByteVector kLayeredChunk = from_hex(R"(
    E8 03 00 00 D0 07 00 00 2C 01 00 00 32 00 11 10 02 00 64 00 07 00 00 00 00 00 00 00 59 40 00 10
    00 20 00 30 07 00 00 00 18 00 00 00 09 00 00 00 0A 00 00 00 08 00 00 00 09 00 00 00 06 00 00 00
    00 00 00 00 00 00 00 00 0F 00 00 00 21 00 00 00 28 44 48 75 65 60 10 C4 75 86 10 BA BB 53 4F DE
    14 42 78 9B 29 00 00 00 1B 45 31 48 14 4B 2D 00 00 05 02 25 A6 ED ED FF 00 00 00 00 00 10 FD E1
    00 00 00 35 42 8C 3F 4A 49 69 00 00 7E A4 BF 00 00 00 24 FB 0A F7 DC B3 CD 64 7A E1 A6 3F 00 00
    00 D4 01 97 7C D4 C2 F5 F6 FE 5C 88 50 44 1B F7 FF FF 60 47 F8 00 00 5F A8 50 70 20 6F E0 01 00
    00 00)");

// Each point as x, y, z, intensity, class, scan angle and blue.
using Rows = std::vector<std::array<int, 7>>;

Result<Rows> decode_layered(Bytes chunk, uint16_t version, Fields fields) {
  const LaszipVlrInfo vlr{
      Compressor::LayeredChunked, 0, 7, {{ItemType::Point14, 30, version}, {ItemType::Rgb14, 6, version}}};
  Rows rows;
  QEB_TRY(must(Decompressor::create(chunk, 0, 36, vlr)).decode({0, 7, chunk, true}, fields, [&](uint64_t, Bytes batch) {
    for (const uint8_t* record = batch.data(); record < batch.data() + batch.size(); record += 36) {
      const auto [x, y, z] = load_le<std::array<int, 3>>(record);
      rows.push_back({x, y, z, load_le<uint16_t>(record + 12), record[16], load_le<int16_t>(record + 18),
                      load_le<uint16_t>(record + 34)});
    }
    return Status();
  }));
  return rows;
}

TEST(Laz, LayeredChunksDecodeInBothVersionsAndSkipUnwantedLayers) {
  Rows expected = {{1000, 2000, 300, 50, 2, 100, 0x3000},  {1010, 2003, 305, 55, 5, 100, 0x2F00},
                   {1012, 2004, 290, 20, 2, 100, 0x2F01},  {5000, -300, 280, 90, 40, -50, 0x8080},
                   {5004, -298, 281, 91, 40, -50, 0x7F7F}, {1020, 2010, 300, 52, 2, 101, 0x3200},
                   {1021, 2011, 301, 53, 2, 101, 0x3203}};
  EXPECT_EQ(must(decode_layered(kLayeredChunk, 3, Fields::All)), expected);

  auto version4 = kLayeredChunk;
  version4.resize(version4.size() - 3);
  std::ranges::copy(from_hex("55 2A F0 30 70 00 00 00"), version4.end() - 8);
  version4[76] = 30;  // The length of the colour layer.
  EXPECT_EQ(must(decode_layered(version4, 4, Fields::All)), expected);

  for (auto& row : expected) row[5] = 100;
  EXPECT_EQ(must(decode_layered(kLayeredChunk, 3, Fields::Displayed)), expected);
}

TEST(Laz, DamagedLayeredChunksFailOrDecodeWithinTheirBytes) {
  for (size_t length = 1; length < kLayeredChunk.size(); ++length) {
    const ByteVector cut(kLayeredChunk.begin(), kLayeredChunk.begin() + length);
    EXPECT_FALSE(decode_layered(cut, 3, Fields::All)) << length;
  }
  for (size_t at = 36; at < kLayeredChunk.size(); ++at) {
    auto damaged = kLayeredChunk;
    damaged[at] ^= 0xFF;
    const bool in_a_length = at >= 40 && at < 80;
    EXPECT_FALSE(decode_layered(damaged, 3, Fields::All) && in_a_length) << at;
  }
}

TEST(Laz, ALostChunkTableIsSurvivedOnlyWithChunksOfFixedSize) {
  const auto records = wandering_records(250);
  for (const bool varying : {false, true}) {
    auto file = compress(records, {100, varying});
    EXPECT_TRUE(must(decompress(file, 250)) == records);
    EXPECT_FALSE(decompress(file, 400));

    file.resize(load_le<uint64_t>(&file[load_le<uint32_t>(&file[kLasDataOffsetAt])]));
    const auto recovered = decompress(file, 250);
    EXPECT_EQ(error_of(recovered), varying ? "the LAZ chunk table is damaged" : "(succeeded)");
    EXPECT_TRUE(recovered.value_or(records) == records);
  }
}

TEST(Laz, ADamagedTableNeverGivesOtherRecords) {
  const auto records = wandering_records(250);
  for (const bool varying : {false, true}) {
    const auto file = compress(records, {100, varying});
    for (size_t at = load_le<uint64_t>(&file[load_le<uint32_t>(&file[kLasDataOffsetAt])]); at < file.size(); ++at) {
      for (const uint8_t flip : {0x01, 0x10, 0xFF}) {
        auto damaged = file;
        damaged[at] ^= flip;
        EXPECT_TRUE(decompress(damaged, 250).value_or(records) == records) << at;
      }
    }
  }
}

TEST(Laz, ItemsMustFitTheRecordAndTheCompressor) {
  const LaszipItem point{ItemType::Point10, 20, 2}, most_bytes{ItemType::Bytes, 0x8000, 2};
  const auto check = [](std::vector<LaszipItem> items) {
    return error_of(check_items({Compressor::PointWiseChunked, 0, 1, items}, 20));
  };
  EXPECT_EQ(check({point}), "(succeeded)");
  EXPECT_EQ(check({point, most_bytes, most_bytes}), "the LASzip items take 65556 bytes, but a record has 20");
  EXPECT_EQ(check({{ItemType::Point10, 20, 3}}), "unsupported LASzip item (type 6, 20 bytes, version 3)");
  EXPECT_EQ(check({{ItemType::Point14, 20, 3}}), "unsupported LASzip item (type 10, 20 bytes, version 3)");
}

}  // namespace
}  // namespace qeb::laz
