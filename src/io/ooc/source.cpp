#include "io/ooc/source.h"

#include <mutex>

#include "io/e57/e57.h"
#include "io/las/laz.h"
#include "io/las/records.h"
#include "io/reader.h"

namespace qeb {
namespace {

// Appends `count` records; `fill` is called in parallel for each block of them, with the index of its first.
Status append_in_blocks(RunWriter& runs, uint64_t count, size_t block_size, const Progress& progress,
                        FunctionRef<Status(uint64_t, std::span<OocRecord>)> fill) {
  for (uint64_t done = 0; done < count; done += runs.capacity()) {
    const auto room = QEB_TRY(runs.append(std::min(runs.capacity(), count - done)));
    QEB_TRY(run_tasks(div_ceil(room.size(), block_size), progress, [&](size_t block) {
      const size_t first = block * block_size;
      return fill(done + first, room.subspan(first, std::min(block_size, room.size() - first)));
    }));
  }
  return {};
}

struct LasConversion {
  LasHeaderInfo header;
  LasColorDepth depth;

  size_t count(Bytes records) const { return records.size() / header.record_length; }

  void las_records_to_ooc(const uint8_t* record, std::span<OocRecord> out) const {
    const LasRecordDecoder decoder(header, header.extent().origin);
    for (OocRecord& converted : out) {
      converted.point = decoder.point(record, depth);
      converted.intensity = decoder.intensity(record);
      converted.classification = decoder.classification(record);
      record += header.record_length;
    }
  }
};

Result<OocSource> open_uncompressed(const os::MappedFile& file, const LasHeaderInfo& header, const Progress& progress) {
  const Bytes records = QEB_TRY(complete_las_records(file.bytes(), header));
  LasColorCounters counters;
  detect_las_color_depth(records, header, counters);
  const LasConversion conversion{header, counters.depth()};

  const auto read_into = [file, records, conversion, &progress](RunWriter& runs) {
    const auto fill = [&](uint64_t first, std::span<OocRecord> out) {
      conversion.las_records_to_ooc(&records[first * conversion.header.record_length], out);
      return Status();
    };
    return append_in_blocks(runs, conversion.count(records), kDefaultChunkSize, progress, fill);
  };
  return OocSource{header.extent(), conversion.count(records), false, conversion.depth != LasColorDepth::None,
                   read_into};
}

// From some chunks spread over the file, or from its first points if it has no chunk table. Damage is left for the
// read itself to report.
LasColorDepth sample_color_depth(const laz::Decompressor& decompressor, std::span<const laz::LazChunk> chunks,
                                 const LasHeaderInfo& header, const Progress& progress) {
  constexpr size_t kSampledChunks = 16;
  constexpr uint64_t kMostPointsPerSample = 1 << 20;
  if (!header.rgb_offset()) return LasColorDepth::None;

  std::mutex mutex;
  LasColorCounters counters;
  const auto count_colors = [&](uint64_t, Bytes records) {
    LasColorCounters batch;
    detect_las_color_depth(records, header, batch);
    const std::scoped_lock lock(mutex);
    counters = {counters.coloured + batch.coloured, counters.above_255 + batch.above_255};
    return progress.check_cancelled();
  };
  if (chunks.empty()) {
    (void)decompressor.decode_in_order(std::min(header.point_count, kMostPointsPerSample), laz::Fields::Displayed,
                                       count_colors);
  }
  const size_t step = std::max<size_t>(chunks.size() / kSampledChunks, 1);
  parallel_chunks(chunks.size(), step, [&](Chunk group) {
    (void)decompressor.decode(chunks[group.begin], laz::Fields::Displayed, count_colors);
  });
  return counters.depth();
}

struct LazReading {
  os::MappedFile file;
  laz::Decompressor decompressor;
  std::vector<laz::LazChunk> chunks;  // Empty if the table is of no use.
  LasConversion conversion;
  const Progress& progress;

  Status operator()(RunWriter& runs) const { return context(read_into(runs), "LAZ decompress"); }

  Status read_into(RunWriter& runs) const {
    const auto append_batch = [&](uint64_t, Bytes records) -> Status {
      conversion.las_records_to_ooc(records.data(), QEB_TRY(runs.append(conversion.count(records))));
      return {};
    };
    if (chunks.empty())
      return decompressor.decode_in_order(conversion.header.point_count, laz::Fields::Displayed, append_batch);

    for (std::span rest = chunks; !rest.empty();) {
      const auto fitting = std::ranges::partition_point(rest, [&](const laz::LazChunk& chunk) {
        return chunk.first_point + chunk.point_count - rest[0].first_point <= runs.capacity();
      });
      // A chunk that is larger than a run is spread over several as it is decoded.
      QEB_TRY(fitting == rest.begin() ? decompressor.decode(rest[0], laz::Fields::Displayed, append_batch)
                                      : append_chunks({rest.begin(), fitting}, runs));
      rest = {std::max(fitting, rest.begin() + 1), rest.end()};
    }
    return {};
  }

  Status append_chunks(std::span<const laz::LazChunk> group, RunWriter& runs) const {
    const uint64_t start = group.front().first_point;
    const auto room = QEB_TRY(runs.append(group.back().first_point + group.back().point_count - start));
    return run_tasks(group.size(), progress, [&](size_t i) {
      return decompressor.decode(group[i], laz::Fields::Displayed, [&](uint64_t first, Bytes records) {
        conversion.las_records_to_ooc(records.data(), room.subspan(first - start, conversion.count(records)));
        return progress.check_cancelled();
      });
    });
  }
};

Result<OocSource> open_compressed(const os::MappedFile& file, const LasHeaderInfo& header, const Progress& progress) {
  const auto vlr = QEB_TRY(read_laszip_info(file.bytes()));
  const auto decompressor = QEB_TRY(open_decompressor(file.bytes(), header, vlr, "LAZ decompressor"));
  auto chunks = decompressor.chunks(header.point_count).value_or(std::vector<laz::LazChunk>());
  if (!laz::check_chunks_cover(chunks, header.point_count)) chunks.clear();
  const LasConversion conversion{header, sample_color_depth(decompressor, chunks, header, progress)};
  return OocSource{header.extent(), header.point_count, false, conversion.depth != LasColorDepth::None,
                   LazReading{file, decompressor, std::move(chunks), conversion, progress}};
}

}  // namespace

Result<OocSource> open_las_source(const fs::path& path, const Progress& progress) {
  const auto file = QEB_TRY(map_source(path, path.native()));
  const auto unchecked = peek_las_header(file.bytes());
  if (!unchecked) return fail("not a LAS file");
  if (unchecked->record_length < kMinLasRecordLength) return fail("implausible record length");
  if (unchecked->point_count == 0) return fail("empty LAS/LAZ");
  const auto header = QEB_TRY(parse_las_header(file.bytes()));
  return (header.compressed ? open_compressed : open_uncompressed)(file, header, progress);
}

Result<OocSource> open_e57_source(const fs::path& path, const Progress& progress) {
  const auto file = QEB_TRY(E57File::open(path));
  if (file.record_count() == 0) return fail("empty E57");
  const auto bulk = QEB_TRY(open_e57_bulk(file, progress));
  if (!bulk) {
    return fail(
        "this E57 is not a shape the bulk decoder handles (sub-byte fields, spherical coordinates, or more than one "
        "scan)");
  }
  if (bulk->bounds().empty())
    return fail("this E57 declares no cartesian bounds, so its extent cannot be known up front");

  const auto read_into = [bulk = *bulk, &progress](RunWriter& runs) {
    const auto fill = [&](uint64_t first, std::span<OocRecord> out) -> Status {
      std::ranges::transform(QEB_TRY(bulk.scan.decode(first, out.size())), out.begin(), [&](const E57Point& point) {
        return OocRecord{.point = {Vec3(point.position - bulk.origin), point.color},
                         .intensity = point.intensity.value_or(0)};
      });
      return {};
    };
    return append_in_blocks(runs, bulk.scan.record_count(), E57ScanDecoder::kBlockRecords, progress, fill);
  };
  return OocSource{bulk->extent(), file.record_count(), true, bulk->scan.has_color(), read_into};
}

}  // namespace qeb
