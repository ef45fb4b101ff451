#pragma once

#include <cstdint>
#include <optional>

#include "base/format.h"

namespace qeb::os {

enum class VolumeKind { Fixed, Removable, Network };

// The kind of volume that holds `path`; Fixed when it cannot be told.
VolumeKind volume_kind(const fs::path& path);

// The bytes that this user may still write on the volume of `directory`.
std::optional<uint64_t> free_disk_space(const fs::path& directory);

}  // namespace qeb::os
