#pragma once

// What a report was made from, so that someone else can make it again.

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace qeb {

// Identifies a file by its contents alone, wherever and whenever it was copied.
struct SampledFingerprint {
  enum class Kind : uint8_t { Sampled, WholeFile };

  uint64_t size = 0;
  uint64_t hash = 0;
  Kind kind = Kind::Sampled;
};

// Hashes a small file whole, and evenly spaced blocks of a large one, the first and the last among them.
Result<SampledFingerprint> sampled_fingerprint(const fs::path& path);

using TextPairs = std::vector<std::pair<std::string, std::string>>;

struct ReportProvenance {
  std::string engine_version;
  std::string build_date;
  std::string input;
  TextPairs keyed_settings;
  TextPairs unkeyed_settings;
  std::optional<SampledFingerprint> fingerprint;
};

// Depends on the engine, the fingerprint and the keyed settings, but not on their order.
uint64_t provenance_key(const ReportProvenance& provenance);

// The key and all that it stands for, in lines for a fixed-width font.
std::string provenance_text(const ReportProvenance& provenance);

}  // namespace qeb
