#include "app/prefs/prefs.h"

#include <algorithm>

namespace qeb {
namespace {

constexpr std::array<std::string_view, 4> kMeasureModeKeys = {"point", "distance", "area", "volume"};

constexpr SettingRange<size_t> kThreeChoices{0, 2};
constexpr SettingRange<float> kAnyFinite{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max()};

template <class T>
void keep_within(Prefs& prefs, T Prefs::* setting, SettingRange<T> range) {
  if (!(prefs.*setting >= range.min && prefs.*setting <= range.max)) prefs.*setting = Prefs{}.*setting;
}

}  // namespace

std::string_view measure_mode_key(MeasureMode mode) { return kMeasureModeKeys[std::to_underlying(mode)]; }

MeasureMode measure_mode_from_key(std::string_view key) {
  const auto found = std::ranges::find(kMeasureModeKeys, key);
  return found == kMeasureModeKeys.end() ? MeasureMode::Distance : MeasureMode(found - kMeasureModeKeys.begin());
}

void Prefs::sanitize() {
  keep_within(*this, &Prefs::point_size, kPointSizeRange);
  keep_within(*this, &Prefs::render_scale, kRenderScaleRange);
  keep_within(*this, &Prefs::sharpen, kSharpenRange);
  keep_within(*this, &Prefs::fly_speed, kFlySpeedRange);
  keep_within(*this, &Prefs::deviation_tol, kDeviationTolRange);
  keep_within(*this, &Prefs::voxel_res, kVoxelResRange);
  keep_within(*this, &Prefs::poisson_depth, kPoissonDepthRange);
  keep_within(*this, &Prefs::conv_target, kConvTargetRange);
  for (const auto choice : {&Prefs::conv_denoise_strength, &Prefs::export_res, &Prefs::export_fps, &Prefs::exp_limit}) {
    keep_within(*this, choice, kThreeChoices);
  }
  keep_within(*this, &Prefs::rep_tol_mm, kAnyFinite);
  keep_within(*this, &Prefs::rep_pass_pct, kAnyFinite);

  const size_t template_classes = taxonomy.template_class_count();
  const size_t room = Taxonomy::kMaxClasses - template_classes;
  if (taxonomy.user_classes.size() > room) taxonomy.user_classes.resize(room);
  // Overrides rename the template's own classes; the user's classes carry their names themselves.
  std::erase_if(taxonomy.overrides, [&](const ClassOverride& edit) { return edit.class_id >= template_classes; });
}

}  // namespace qeb
