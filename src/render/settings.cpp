#include "render/settings.h"

#include "base/env.h"
#include "base/numeric.h"

namespace qeb {
namespace {

constexpr uint64_t kDefaultGpuBudgetMib = 1536;

bool is_set_to_text(const char* name) {
  const auto value = env::text(name);
  return value && is_valid_utf8(*value);
}

}  // namespace

RenderSettings RenderSettings::from_environment() {
  const RenderSettings defaults;
  return {.splat_max_px = env::number("QEB_SPLAT_MAX_PX", defaults.splat_max_px, 1, 256),
          .splat_min_px = env::number("QEB_SPLAT_MIN_PX", defaults.splat_min_px, 0.01f, 4),
          .splat_fill = env::number("QEB_SPLAT_FILL", defaults.splat_fill, 0.25f, 8),
          .split_px = env::number("QEB_SPLIT_PX", defaults.split_px, 4, 512),
          .lod_budget = env::number("QEB_LOD_BUDGET", defaults.lod_budget, 250'000, 200'000'000),
          .lod_sticky = env::on_unless_zero("QEB_LOD_STICKY")};
}

uint64_t gpu_point_budget() {
  return saturating_mul(env::number<uint64_t>("QEB_GPU_BUDGET_MB").value_or(kDefaultGpuBudgetMib), 1 << 20);
}

bool lod_frontier_only() {
  return is_set_to_text("QEB_LOD_FRONTIER_ONLY") && env::on_unless_zero("QEB_LOD_FRONTIER_ONLY");
}

bool surfels_opaque() { return is_set_to_text("QEB_SURFELS_OPAQUE"); }

bool pool_debug() { return is_set_to_text("QEB_POOL_DEBUG"); }

}  // namespace qeb
