#include "codec/e57/pages.h"

namespace qeb::e57 {
namespace {

// Table n holds the effect of a byte that is followed by n others ("slicing by 8").
constexpr auto kCrcTables = [] {
  constexpr uint32_t kReversedPolynomial = 0x82F63B78;
  std::array<std::array<uint32_t, 256>, 8> tables{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t crc = byte;
    for (auto& table : tables) {
      for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? kReversedPolynomial : 0);
      table[byte] = crc;
    }
  }
  return tables;
}();

std::unexpected<Error> fail_past_end() { return fail("E57 read past the end of the file"); }

}  // namespace

uint32_t page_checksum(Bytes data) {
  uint32_t crc = UINT32_MAX;
  for (; data.size() >= 8; data = data.subspan(8)) {
    const uint64_t word = load_le<uint64_t>(data.data()) ^ std::exchange(crc, 0);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) crc ^= kCrcTables[7 - i][word >> 8 * i & 0xFF];
  }
  for (const uint8_t byte : data) crc = crc >> 8 ^ kCrcTables[0][(crc ^ byte) & 0xFF];
  return ~crc;
}

Status Pages::read(uint64_t offset, std::span<uint8_t> out) const {
  if (!contains(offset, out.size())) return fail_past_end();
  while (!out.empty()) {
    const uint64_t index = offset / kPageDataBytes, within = offset % kPageDataBytes;
    const Bytes page = file_.subspan(index * kPageBytes, kPageBytes);
    if (checksums_ == Checksums::Verify &&
        page_checksum(page.first(kPageDataBytes)) != load_be<uint32_t>(&page[kPageDataBytes])) {
      return fail("E57 page {} has a wrong checksum", index);
    }
    const size_t run = std::min(out.size(), kPageDataBytes - within);
    std::ranges::copy(page.subspan(within, run), out.begin());
    out = out.subspan(run);
    offset += run;
  }
  return {};
}

Result<std::vector<uint8_t>> Pages::read(uint64_t offset, uint64_t length) const {
  if (!contains(offset, length)) return fail_past_end();
  std::vector<uint8_t> bytes(length);
  QEB_TRY(read(offset, bytes));
  return bytes;
}

}  // namespace qeb::e57
