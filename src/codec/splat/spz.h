#pragma once

// The SPZ format of Gaussian splats, versions 1 to 3.

#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "codec/splat/gaussian.h"

namespace qeb {

// The count in the header, once it is known that a file of this length could hold so many.
Result<uint32_t> spz_splat_count(Bytes file);

// Higher-order colour is checked for completeness and dropped.
Result<std::vector<Gaussian>> decode_spz(Bytes file);

}  // namespace qeb
