#include "io/export/output.h"

#include <cmath>

#include "base/text.h"
#include "os/atomic_file.h"

namespace qeb {
namespace {

constexpr size_t kRowsPerBlock = 8192;
constexpr size_t kBlocksPerBatch = 32;
constexpr std::string_view kSiblingSuffix = ".part";

Status write_all(os::File& file, WriteContents write) {
  os::FileWriter writer(file);
  write(writer);
  return writer.finish();
}

}  // namespace

Status write_directly(const fs::path& path, WriteContents write) {
  os::File file = QEB_TRY(os::File::create(path));
  QEB_TRY(write_all(file, write));
  return file.close();
}

Status write_replacing(const fs::path& path, std::string_view activity, WriteContents write) {
  auto sibling =
      QEB_TRY(context(os::AtomicFile::create(path, kSiblingSuffix), "{} {}{}", activity, path, kSiblingSuffix));
  QEB_TRY(write_all(sibling.file(), write));
  return context(sibling.commit(), "finalising {}", path);
}

// One batch of blocks is written while the next is encoded.
void write_row_blocks(os::FileWriter& file, size_t count, FunctionRef<void(Chunk, RowBlock&)> encode) {
  constexpr size_t kRowsPerBatch = kRowsPerBlock * kBlocksPerBatch;
  std::vector<RowBlock> encoding(kBlocksPerBatch);
  std::vector<RowBlock> writing(kBlocksPerBatch);

  const auto write_batch = [&] {
    for (RowBlock& block : writing) {
      file.write_text({block.data(), block.size()});
      block.clear();
    }
  };
  for (size_t first = 0; first < count && !file.failed(); first += kRowsPerBatch) {
    parallel_invoke(write_batch, [&] {
      parallel_chunks(std::min(kRowsPerBatch, count - first), kRowsPerBlock, [&](Chunk rows) {
        encode({first / kRowsPerBlock + rows.index, first + rows.begin, first + rows.end}, encoding[rows.index]);
      });
    });
    std::swap(encoding, writing);
  }
  write_batch();
}

void append_integer(RowBlock& block, uint64_t value) {
  constexpr size_t kMaxDigits = 20;
  block.reserve(block.size() + kMaxDigits);
  block.resize(std::to_chars(block.end(), block.end() + kMaxDigits, value).ptr - block.data());
}

void append_fixed(RowBlock& block, double value, size_t decimals) {
  static constexpr std::array kPowersOfTen{1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
  // Below this a double holds every half, so the rounded product is a tie or on the same side as the exact one.
  constexpr double kHalvesAreExact = 0x1p52;

  const double scaled = std::abs(value) * at(kPowersOfTen, decimals);
  auto units = saturate_cast<int64_t>(scaled);
  const double fraction = scaled - static_cast<double>(units);
  if (!(scaled < kHalvesAreExact) || fraction == 0.5) {
    return block.append(std::isnan(value) ? std::string("NaN") : fmt::format("{:.{}f}", value, decimals));
  }
  units += fraction > 0.5;

  std::array<char, 24> text;
  char* first = text.end();
  for (size_t place = 0; place <= decimals || units > 0; ++place, units /= 10) {
    if (place == decimals) *--first = '.';
    *--first = static_cast<char>('0' + units % 10);
  }
  if (std::signbit(value)) *--first = '-';
  block.append(first, text.end());
}

void append_shortest(RowBlock& block, float value) {
  const auto whole = saturate_cast<uint16_t>(value);
  if (whole == value && !std::signbit(value)) return append_integer(block, whole);
  block.append(shortest_decimal(value));
}

}  // namespace qeb
