#include "codec/e57/records.h"
#include "fixtures/e57_writer.h"
#include "support/support.h"

namespace qeb::e57 {
namespace {

using fixtures::E57Column;
using fixtures::E57Writer;
using test::error_of;
using test::must;

Result<std::vector<double>> read_field(Bytes file, size_t field, uint64_t first, size_t count,
                                       Checksums checksums = Checksums::Verify) {
  const auto document = QEB_TRY(read_document(file));
  const auto reader = QEB_TRY(RecordReader::open({file, checksums}, document.scans.at(0)));
  std::vector<double> values(count);
  QEB_TRY(reader.read(field, first, values));
  return values;
}

TEST(E57, ChecksumIsCastagnolis) {
  EXPECT_EQ(page_checksum(bytes_of(std::string_view("123456789"))), 0xE3069283);
  EXPECT_EQ(page_checksum(std::vector<uint8_t>(kPageDataBytes)), 0xB641CDE2);
}

TEST(E57, ValuesOfEveryWidthAreReadAcrossPacketsAndPages) {
  std::mt19937_64 random;
  for (uint32_t width = 0; width <= 64; ++width) {
    const uint64_t range = width == 0 ? 0 : UINT64_MAX >> (64 - width);
    const int64_t minimum = width == 64 ? INT64_MIN : -3;
    std::vector<int64_t> values(300);
    for (int64_t& value : values) value = wrapping_add(minimum, random() & range);
    const auto column = E57Column::integers("a", minimum, wrapping_add(minimum, range), values);
    const auto file = E57Writer().add_scan({E57Column::doubles("b", std::vector<double>(300)), column}, "", 7).file();
    EXPECT_EQ(must(read_field(file, 1, 3, 297)), std::vector<double>(values.begin() + 3, values.end())) << width;
  }
}

TEST(E57, DamagedSectionsAreErrors) {
  constexpr size_t kPacket = E57Writer::kFirstPacketAt;
  const auto sound =
      E57Writer().add_scan({E57Column::doubles("a", std::vector<double>(1000, 1.5))}, "", 800).logical_stream();
  const struct {
    size_t at;
    uint8_t value;
    std::string_view message;
  } kCases[] = {
      {0, 'X', "not an E57 file"},
      {8, 2, "unsupported E57 version 2.0"},
      {22, 1, "the E57 file is cut short"},
      {38, 1, "E57 read past the end of the file"},
      {48, 0, "compressed vector section id is not 1"},
      {70, 1, "field 0 holds 0 values but the scan declares 1000 records"},
      {kPacket + 812, 3, "field 0 holds 100 values but the scan declares 1000 records"},
      {kPacket + 4, 3, "packet declares 3 bytestreams, prototype has 1"},
      {kPacket + 7, 9, "packet payloads overrun its declared length"},
  };
  for (const auto& [at, value, message] : kCases) {
    auto stream = sound;
    stream[at] = value;
    EXPECT_EQ(error_of(read_field(E57Writer::paginate(stream), 0, 0, 1000)), message);
  }

  auto zeroed = sound;
  std::fill_n(zeroed.begin() + kPacket, sizeof(uint32_t), 0);
  EXPECT_EQ(error_of(read_field(E57Writer::paginate(zeroed), 0, 0, 1000)), "packet is shorter than its header");

  auto flipped = E57Writer::paginate(sound);
  flipped[2 * kPageBytes + 9] ^= 1;
  EXPECT_EQ(error_of(read_field(flipped, 0, 0, 1000)), "E57 page 2 has a wrong checksum");
  EXPECT_TRUE(read_field(flipped, 0, 0, 1000, Checksums::Skip));
  EXPECT_EQ(error_of(read_blob(flipped, {48, uint64_t{1} << 50})), "E57 read past the end of the file");
}

}  // namespace
}  // namespace qeb::e57
