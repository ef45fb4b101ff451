#include "io/ooc/build.h"

namespace qeb {

Result<std::optional<PointStore>> build_store_out_of_core(const fs::path&, Progress&) { return std::nullopt; }

}  // namespace qeb
