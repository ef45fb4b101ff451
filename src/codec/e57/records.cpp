#include "codec/e57/records.h"

namespace qeb::e57 {
namespace {

struct SectionHeader {
  uint8_t id;
  std::array<uint8_t, 7> reserved;
  uint64_t length;
  uint64_t data_offset;
  uint64_t index_offset;
};

enum class PacketType : uint8_t { Index, Data, Filler };

struct PacketHeader {
  PacketType type;
  uint8_t flags;
  uint16_t length_minus_one;
};

// Reads up to 16 bytes from the one that holds `bit`.
uint64_t extract_bits(const uint8_t* bytes, uint64_t bit, uint64_t mask) {
  return static_cast<uint64_t>(load_le<unsigned __int128>(bytes + bit / 8) >> bit % 8) & mask;
}

}  // namespace

Result<uint64_t> find_first_packet(const Pages& pages, const Scan& scan) {
  const auto header = QEB_TRY(pages.read<SectionHeader>(to_logical(scan.section_offset)));
  if (header.id != 1) return fail("compressed vector section id is not 1");
  return to_logical(header.data_offset);
}

Result<RecordReader> RecordReader::open(const Pages& pages, const Scan& scan) {
  RecordReader reader(pages);
  for (const Field& field : scan.fields) {
    const uint32_t bit_width = QEB_TRY(field.bit_width());
    reader.streams_.push_back({field, bit_width});
  }
  if (scan.record_count == 0) return reader;  // Writers leave anything in the section of an empty scan.

  QEB_TRY(reader.walk_packets(QEB_TRY(find_first_packet(pages, scan)), scan.record_count));
  for (size_t i = 0; i < reader.streams_.size(); ++i) {
    if (const uint64_t values = reader.streams_[i].value_count(); values < scan.record_count) {
      return fail("field {} holds {} values but the scan declares {} records", i, values, scan.record_count);
    }
  }
  return reader;
}

Status RecordReader::walk_packets(uint64_t offset, uint64_t record_count) {
  const auto is_short = [&](const FieldStream& stream) { return stream.value_count() < record_count; };
  for (auto owed = streams_.begin(); (owed = std::find_if(owed, streams_.end(), is_short)) != streams_.end();) {
    if (!pages_.contains(offset, sizeof(PacketHeader))) break;
    const auto header = QEB_TRY(pages_.read<PacketHeader>(offset));
    if (header.type > PacketType::Filler) break;
    const uint64_t length = header.length_minus_one + 1;
    // Stepping a byte at a time through a run of zeros would take minutes on a large file.
    if (length < sizeof(PacketHeader)) return fail("packet is shorter than its header");
    if (header.type == PacketType::Data) QEB_TRY(add_data_packet(offset, length));
    offset += length;
  }
  return {};
}

Status RecordReader::add_data_packet(uint64_t offset, uint64_t length) {
  const uint64_t count_at = offset + sizeof(PacketHeader);
  const auto count = QEB_TRY(pages_.read<uint16_t>(count_at));
  if (count != streams_.size()) return fail("packet declares {} bytestreams, prototype has {}", count, streams_.size());
  const auto lengths = QEB_TRY(pages_.read(count_at + sizeof count, count * sizeof(uint16_t)));

  uint64_t buffer = count_at + sizeof count + lengths.size();
  for (size_t i = 0; i < count; ++i) {
    const auto buffer_length = load_le<uint16_t>(&lengths[i * sizeof(uint16_t)]);
    if (buffer_length == 0) continue;
    streams_[i].offsets.push_back(buffer);
    streams_[i].starts.push_back(streams_[i].starts.back() + buffer_length);
    buffer += buffer_length;
  }
  if (buffer > offset + length) return fail("packet payloads overrun its declared length");
  return {};
}

Status RecordReader::gather(const FieldStream& stream, uint64_t position, std::span<uint8_t> out) const {
  size_t piece = std::ranges::upper_bound(stream.starts, position) - stream.starts.begin() - 1;
  for (; !out.empty(); position = stream.starts[++piece]) {
    if (piece >= stream.offsets.size()) return fail("stream ended early while gathering");
    const size_t run = std::min(out.size(), stream.starts[piece + 1] - position);
    QEB_TRY(pages_.read(stream.offsets[piece] + (position - stream.starts[piece]), out.first(run)));
    out = out.subspan(run);
  }
  return {};
}

Status RecordReader::read(size_t field_index, uint64_t first, std::span<double> values) const {
  const FieldStream& stream = at(streams_, field_index);
  const Field& field = stream.field;
  const uint64_t width = stream.bit_width;
  const uint64_t first_bit = first * width % 8;
  const size_t length = div_ceil(first_bit + values.size() * width, 8);
  std::vector<uint8_t> bytes(length + sizeof(__int128));
  QEB_TRY(gather(stream, first * width / 8, std::span(bytes).first(length)));

  const auto fill = [&](auto value_at) {
    for (size_t i = 0; i < values.size(); ++i) values[i] = value_at(i);
  };
  if (field.kind == FieldKind::Float32) {
    fill([&](size_t i) { return load_le<float>(&bytes[i * sizeof(float)]); });
  } else if (field.kind == FieldKind::Float64) {
    fill([&](size_t i) { return load_le<double>(&bytes[i * sizeof(double)]); });
  } else {
    const uint64_t mask = width == 0 ? 0 : UINT64_MAX >> (64 - width);
    fill([&](size_t i) {
      const int64_t raw = wrapping_add(field.minimum, extract_bits(bytes.data(), first_bit + i * width, mask));
      return static_cast<double>(raw) * field.scale + field.offset;
    });
  }
  return {};
}

}  // namespace qeb::e57
