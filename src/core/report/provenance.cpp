#include "core/report/provenance.h"

#include <algorithm>

#include "base/hash.h"
#include "os/file.h"

namespace qeb {
namespace {

constexpr uint64_t kBlockBytes = 64 << 10;
constexpr uint64_t kSampledBlocks = 64;

std::string fingerprint_text(const std::optional<SampledFingerprint>& fingerprint) {
  if (!fingerprint) return "unidentified";
  return fmt::format("{:016x}, {} bytes, {}", fingerprint->hash, fingerprint->size,
                     fingerprint->kind == SampledFingerprint::Kind::Sampled ? "sampled" : "whole file");
}

std::string setting_lines(const TextPairs& settings) {
  std::string lines;
  for (const auto& [key, value] : settings) lines += fmt::format("  {:<18} {}\n", key, value);
  return lines;
}

}  // namespace

Result<SampledFingerprint> sampled_fingerprint(const fs::path& path) {
  const os::File file = QEB_TRY(os::File::open(path));
  const uint64_t size = QEB_TRY(file.size());
  const bool whole = size <= kSampledBlocks * kBlockBytes;

  uint64_t hash = kFnvOffsetBasis;
  std::vector<uint8_t> block(kBlockBytes);
  for (uint64_t i = 0; i < kSampledBlocks; ++i) {
    const uint64_t offset = whole ? i * kBlockBytes : (size - kBlockBytes) * i / (kSampledBlocks - 1);
    const size_t bytes_read = QEB_TRY(file.read_at(offset, block));
    hash = fnv1a(Bytes(block).first(bytes_read), hash);
  }
  return SampledFingerprint{size, hash,
                            whole ? SampledFingerprint::Kind::WholeFile : SampledFingerprint::Kind::Sampled};
}

uint64_t provenance_key(const ReportProvenance& provenance) {
  uint64_t key = fnv1a(bytes_of(provenance.build_date), fnv1a(bytes_of(provenance.engine_version)));
  if (const auto& fingerprint = provenance.fingerprint) {
    key = fnv1a(bytes_of_value(fingerprint->size), fnv1a(bytes_of_value(fingerprint->hash), key));
  }
  TextPairs settings = provenance.keyed_settings;
  std::ranges::sort(settings);
  for (const auto& [name, value] : settings) key = fnv1a(bytes_of(value), fnv1a(bytes_of(name), key));
  return key;
}

std::string provenance_text(const ReportProvenance& provenance) {
  std::string text = fmt::format("reproducibility key  {:016x}\n", provenance_key(provenance));
  text += fmt::format("engine               QEB {} (built {})\n", provenance.engine_version, provenance.build_date);
  if (!provenance.input.empty()) {
    text += fmt::format("input                {} [{}]\n", provenance.input, fingerprint_text(provenance.fingerprint));
  }
  text += setting_lines(provenance.keyed_settings);
  if (!provenance.unkeyed_settings.empty()) {
    text += "-- not part of the key --\n" + setting_lines(provenance.unkeyed_settings);
  }
  return text;
}

}  // namespace qeb
