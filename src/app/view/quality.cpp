#include "app/view/quality.h"

#include "app/app.h"
#include "base/env.h"

namespace qeb {
namespace {

struct PresetSettings {
  float render_scale;
  float sharpen;
  bool effects;
  uint64_t point_budget;
  std::string_view status;
};

// In the order of QualityPreset.
constexpr PresetSettings kPresets[] = {
    {1, 0, false, 3'000'000, "Eco quality — all advanced effects off (best for weak GPUs)."},
    {1, 0, true, 8'000'000, "Balanced quality."},
    {2, 0.3f, true, 8'000'000, "Premium quality — 2× supersampling + all effects."},
};

// The point budget is no preference, so the Eco settings of an earlier run would come back without it. A budget that
// QEB_LOD_BUDGET asks for is kept.
void restore_point_budget(App& app) {
  const auto preset = matching_quality_preset(app.settings);
  if (preset == QualityPreset::Eco && !env::is_set("QEB_LOD_BUDGET")) {
    app.renderer.set_point_budget(kPresets[std::to_underlying(*preset)].point_budget);
  }
}

}  // namespace

void apply_quality_preset(App& app, QualityPreset preset) {
  const PresetSettings& chosen = kPresets[std::to_underlying(preset)];
  app.settings.render_scale = chosen.render_scale;
  app.settings.sharpen = chosen.sharpen;
  app.settings.fx_shading = app.settings.fx_infill = chosen.effects;
  app.settings.surfels_on &= chosen.effects;
  app.renderer.set_point_budget(chosen.point_budget);
  app.messages.status_line = chosen.status;
}

std::optional<QualityPreset> matching_quality_preset(const Prefs& settings) {
  const bool supersampled = settings.render_scale > 1;
  if (settings.fx_shading && settings.fx_infill) return supersampled ? QualityPreset::Premium : QualityPreset::Balanced;
  if (supersampled || settings.fx_shading || settings.fx_infill || settings.surfels_on) return std::nullopt;
  return QualityPreset::Eco;
}

void choose_startup_quality(App& app, const gpu::AdapterInfo& adapter) {
  if (std::exchange(app.settings.quality_chosen, true)) return restore_point_budget(app);
  if (adapter.type != gpu::AdapterType::Integrated && adapter.type != gpu::AdapterType::Software) return;
  apply_quality_preset(app, QualityPreset::Eco);
  app.messages.status("Eco quality (detected {}).", adapter.name);
}

}  // namespace qeb
