#include "app/colour/point_colours.h"

#include "app/app.h"
#include "app/review/review_state.h"
#include "base/colour.h"
#include "core/colour/palette.h"
#include "core/segment/segment_colour.h"

namespace qeb {
namespace {

using DisplayColour = std::optional<Rgb8>;

const Rgb8 kUnlabelled{60, 60, 66};

// Paints each point by `colour_of` its value, and hides points beyond the values. `owner` keeps those alive.
template <class T, class ColourOf>
PointColourFn colour_by(std::shared_ptr<const void> owner, std::span<const T> values, ColourOf colour_of) {
  return [owner = std::move(owner), values, colour_of = std::move(colour_of)](uint32_t i) -> DisplayColour {
    return i < values.size() ? DisplayColour(colour_of(values[i])) : std::nullopt;
  };
}

template <class T, class ColourOf>
PointColourFn colour_by(const PerPoint<T>& values, ColourOf colour_of) {
  return colour_by(values, std::span<const T>(*values), std::move(colour_of));
}

// By component; none while the review grid hides nothing.
std::optional<std::vector<uint8_t>> visible_components(const SceneState& scene) {
  const ReviewGrid* grid = scene.review->open_grid();
  return grid ? point_visibility_mask(*grid, scene.labels.class_layers) : std::nullopt;
}

// The grid hides only what it shows as tiles: a point in no component stays.
PointColouring without_hidden_components(const SceneState& scene, PointColouring colouring) {
  auto visible = visible_components(scene);
  if (!visible) return colouring;
  return {[decomposition = scene.derived.decomposition, visible = share(std::move(*visible)),
           colour_of = std::move(colouring.colour_of)](uint32_t i) {
            return at_or(*visible, super_of_point(*decomposition, i), 1) ? colour_of(i) : std::nullopt;
          },
          true};
}

// A reviewed component shows its class, so that the view tells what is left to do.
PointColouring component_colours(const App& app) {
  const auto& decomposition = app.scene.derived.decomposition;
  const auto& grid = app.scene.review->grid;
  std::vector<Rgb8> palette;
  palette.reserve(decomposition->supers.size());
  for (uint32_t id = 0; id < decomposition->supers.size(); ++id) {
    palette.push_back(grid && grid->reviewed[id] ? app.settings.taxonomy.class_colour(grid->classes[id])
                                                 : segment_colour(id));
  }
  return {[decomposition, palette = share(std::move(palette))](uint32_t i) {
    return at_or(*palette, super_of_point(*decomposition, i), kUnlabelled);
  }};
}

PointColouring class_colours(const App& app) {
  const Labels& labels = app.scene.labels;
  std::array<DisplayColour, Taxonomy::kMaxClasses> palette;
  for (size_t id = 0; id < palette.size(); ++id) {
    if (labels.class_layers.is_drawn(id)) palette[id] = app.settings.taxonomy.class_colour(id);
  }
  return {[classes = labels.class_labels, palette](uint32_t i) { return palette[at_or(*classes, i, 0)]; },
          !labels.class_layers.draws_all()};
}

PointColouring overlay_colours(const App& app, LabelOverlay overlay) {
  const Labels& labels = app.scene.labels;
  switch (overlay) {
    case LabelOverlay::Primitives: return without_hidden_components(app.scene, component_colours(app));
    case LabelOverlay::Classes: return without_hidden_components(app.scene, class_colours(app));
    case LabelOverlay::Instances:
      return {[instances = labels.instance_labels](uint32_t i) {
        const uint32_t id = at_or(*instances, i, 0);
        return id == 0 ? kUnlabelled : segment_colour(id);
      }};
    case LabelOverlay::Segments:
      return {[segments = labels.segment_labels](uint32_t i) { return segment_colour(at_or(*segments, i, 0)); }};
  }
  return {};
}

PointColourFn deviation_colours(const Deviation& deviation) {
  return colour_by(deviation.distances,
                   [top = deviation_ramp_top(deviation)](float distance) { return colour_ramp(distance / top); });
}

PointColourFn height_colours(const SceneState& scene) {
  const Bounds bounds = scene.display_bounds();
  return colour_by(
      scene.store, scene.store->points.slice(),
      [axis = scene.up_axis, lowest = bounds.min.z, span = std::max(bounds.size().z, 1e-6f)](const PackedPoint& point) {
        return colour_ramp((to_display(axis, point.pos).z - lowest) / span);
      });
}

PointColourFn normal_colours(const PerPoint<Vec3>& normals) {
  return colour_by(normals, [](Vec3 normal) { return truncate_to_rgb8((normal * 0.5f + 0.5f) * 255.0f); });
}

PointColouring field_colours(SceneState& scene, size_t index) {
  if (index >= scene.store->attributes.size()) return {};
  const ValueColumn& column = scene.store->attributes[index].values;
  auto& scales = scene.colouring.field_range;
  if (!scales.contains(index)) scales[index] = measure_field(column);

  if (const FieldScale& scale = scales[index]; !scale.categories) {
    return {colour_by(scene.store, column.slice(),
                      [lo = scale.lo, span = std::max(scale.hi - scale.lo, 1e-6f)](float value) {
                        return colour_ramp((value - lo) / span);
                      })};
  }
  const HiddenFieldValues& chosen = scene.colouring.hidden_field_values;
  const std::set<uint32_t> hidden = chosen.field_index == index ? chosen.values : std::set<uint32_t>();
  const auto colour_of = [hidden](float value) {
    const uint32_t category = category_of(value);
    return hidden.contains(category) ? DisplayColour() : category_palette(category);
  };
  return {colour_by(scene.store, column.slice(), colour_of), !hidden.empty()};
}

}  // namespace

float deviation_ramp_top(const Deviation& deviation) { return std::max(deviation.stats.p95, 1e-4f); }

PointColouring point_colour_source(App& app) {
  SceneState& scene = app.scene;
  if (const auto overlay = scene.colouring.overlay; overlay && has_overlay_data(scene, *overlay)) {
    return overlay_colours(app, *overlay);
  }
  const DerivedResults& derived = scene.derived;
  switch (const ColourMode mode = scene.colouring.colour_mode; mode.kind) {
    case ColourMode::Kind::Rgb: return {};
    case ColourMode::Kind::Deviation: return {derived.deviation ? deviation_colours(*derived.deviation) : nullptr};
    case ColourMode::Kind::Height: return {height_colours(scene)};
    case ColourMode::Kind::Normals: return {derived.point_normals ? normal_colours(derived.point_normals) : nullptr};
    case ColourMode::Kind::Field: return field_colours(scene, mode.field_index);
  }
  return {};
}

}  // namespace qeb
