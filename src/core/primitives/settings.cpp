#include "base/env.h"
#include "core/primitives/decompose.h"

namespace qeb {

PrimSettings prim_settings() {
  const PrimSettings defaults;
  return {.max_reps = env::number("QEB_PRIM_MAX_REPS", defaults.max_reps, 100'000, 40'000'000),
          .nmax = env::number("QEB_PRIM_NMAX", defaults.nmax, 16, 24'000),
          .min_reps = env::number("QEB_PRIM_MIN_REPS", defaults.min_reps, 1, 10'000),
          .voxel = env::number("QEB_PRIM_VOXEL", defaults.voxel, 0.03f, 1),
          .ang = env::number("QEB_PRIM_ANG", defaults.ang, 5, 45),
          .merge_ang = env::number("QEB_PRIM_MERGE_ANG", defaults.merge_ang, 2, 30),
          .contact = static_cast<uint32_t>(env::number<uint64_t>("QEB_PRIM_CONTACT", defaults.contact, 1, 64)),
          .r_max = env::number("QEB_PRIM_R_MAX", defaults.r_max, 0.05f, 20),
          .cylinders = env::on_unless_zero("QEB_PRIM_CYL")};
}

bool prim_debug_enabled() {
  static const bool enabled = env::is_set("QEB_PRIM_DEBUG");
  return enabled;
}

}  // namespace qeb
