#include "app/colour/legend.h"

#include "app/colour/point_colours.h"
#include "app/scene/scene_state.h"
#include "core/colour/palette.h"

namespace qeb {
namespace {

ColourLegend comparison_legend(const SceneState& scene, const Deviation& deviation) {
  ColourLegend legend = deviation_legend(deviation);
  legend.subtitle = fmt::format("{:.1f}% within tolerance", deviation.stats.within * 100);
  legend.chips = {{scene.items.front().name, layer_colour(0), "measured"},
                  {deviation.reference_name, layer_colour(deviation.reference_layer + 1), "reference"}};
  return legend;
}

ColourLegend height_legend(const SceneState& scene) {
  return {.title = "Height",
          .subtitle = "above the scene's lowest point",
          .hi = std::fmax(scene.display_bounds().size().z, 0.0f),
          .unit = "m"};
}

std::optional<ColourLegend> field_legend(const SceneState& scene, size_t index) {
  const auto measured = scene.colouring.field_range.find(index);
  if (measured == scene.colouring.field_range.end()) return std::nullopt;
  const FieldScale& scale = measured->second;
  ColourLegend legend{.title = scene.store->attributes[index].name,
                      .subtitle = "2-98% of values (outliers clamped)",
                      .lo = scale.lo,
                      .hi = scale.hi};
  if (!scale.categories) return legend;

  legend.categories = *scale.categories;
  legend.subtitle = fmt::format("{} distinct values", legend.categories.size());
  if (const auto& hidden = scene.colouring.hidden_field_values; hidden.field_index == index)
    legend.hidden = hidden.values;
  return legend;
}

}  // namespace

ColourLegend deviation_legend(const Deviation& deviation) {
  return {.title = "Distance to reference",
          .hi = deviation_ramp_top(deviation),
          .unit = "m",
          .marker = ColourLegend::Marker{deviation.tolerance, fmt::format("tol {:.3f}", deviation.tolerance)}};
}

std::optional<ColourLegend> view_legend(const SceneState& scene) {
  const auto& [mode, overlay] = std::tie(scene.colouring.colour_mode, scene.colouring.overlay);
  if (!scene.store || (overlay && overlay != LabelOverlay::Primitives)) return std::nullopt;
  if (mode == ColourMode::height()) return height_legend(scene);
  if (mode == ColourMode::deviation() && scene.derived.deviation)
    return comparison_legend(scene, *scene.derived.deviation);
  if (mode.kind == ColourMode::Kind::Field) return field_legend(scene, mode.field_index);
  return std::nullopt;
}

}  // namespace qeb
