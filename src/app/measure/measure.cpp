#include "app/measure/measure.h"

#include "app/app.h"
#include "app/view/picking.h"
#include "base/display.h"
#include "core/lod/sample.h"
#include "core/measure/measure.h"

namespace qeb {
namespace {

constexpr size_t kMinCorners = 3;

std::string coordinates_text(const SceneState& scene, Vec3 point, std::string_view gap) {
  const DVec3 world = scene.scene_origin + DVec3(point);
  return fmt::format("X {:.3f}{}Y {:.3f}{}Z {:.3f}", world.x, gap, world.y, gap, world.z);
}

std::string distances_text(Vec3 a, Vec3 b) {
  const auto [direct, horizontal, vertical] = distances_between(a, b);
  return fmt::format("3D {:.3f}   H {:.3f}   V {:.3f}", direct, horizontal, vertical);
}

void pick_distance_end(App& app, Vec3 point) {
  LiveMeasurement& live = app.scene.measurement;
  if (!live.a || live.b) {
    live.a = point;
    live.b.reset();
    return;
  }
  live.b = point;
  app.messages.status("Distance  {}", distances_text(*live.a, point));
}

void report_area(App& app) {
  const auto& polygon = app.scene.measurement.polygon;
  if (polygon.size() < kMinCorners) return app.messages.status("Area — {} of 3+ points picked…", polygon.size());
  const auto [area, perimeter] = polygon_area_perimeter(polygon);
  app.messages.status("Area  {:.3f} m²   perimeter {:.3f} m   ({} points)", area, perimeter, polygon.size());
}

void report_volume(App& app) {
  const size_t corners = app.scene.measurement.polygon.size();
  if (corners < kMinCorners) return app.messages.status("Volume — {} of 3+ base points picked…", corners);
  const VolumeResult volume = measure_volume(app);
  if (volume.points_inside == 0) return app.messages.status("Volume — no points inside the boundary.");
  app.messages.status("Volume  net {} m³  (fill {} / cut {})", format_measure_value(volume.net),
                      format_measure_value(volume.fill), format_measure_value(volume.cut));
}

PositionView points_to_integrate(SceneState& scene) {
  if (scene.splats) return scene.splats->positions;
  if (!scene.store) return Points();
  const Points points = scene.store->points.slice();
  if (points.size() <= kMaxVolumePoints) return points;
  auto& sample = scene.measuring->volume_sample;
  if (sample.empty())
    sample = gather_nodes<LargeVector<PackedPoint>>(sample_nodes(*scene.store, kMaxVolumePoints), points);
  return sample;
}

std::string kept_volume_text(const VolumeResult& volume) {
  std::string text =
      fmt::format("net {} m³  (fill {} · cut {}, base {})", format_measure_value(volume.net),
                  format_measure_value(volume.fill), format_measure_value(volume.cut), volume_base_label(volume.base));
  if (volume.is_subsampled()) {
    text += fmt::format("  [integrated over {} of {} points]", format_thousands(volume.points_used),
                        format_thousands(volume.points_total));
  }
  return text;
}

// None while the measurement is unfinished.
std::optional<std::string> kept_text(App& app) {
  const LiveMeasurement& live = app.scene.measurement;
  const MeasureMode mode = app.settings.measure_mode;
  if (mode == MeasureMode::Point && live.a) return coordinates_text(app.scene, *live.a, "  ");
  if (mode == MeasureMode::Distance && live.a && live.b) {
    const auto [direct, horizontal, vertical] = distances_between(*live.a, *live.b);
    return fmt::format("{:.3f} m  (H {:.3f} m · V {:.3f} m)", direct, horizontal, vertical);
  }
  if (mode == MeasureMode::Area && live.polygon.size() >= kMinCorners) {
    const auto [area, perimeter] = polygon_area_perimeter(live.polygon);
    return fmt::format("{:.3f} m²  (perimeter {:.3f} m)", area, perimeter);
  }
  if (has_volume_boundary(app)) return kept_volume_text(measure_volume(app));
  return std::nullopt;
}

}  // namespace

void toggle_measure_tool(App& app) {
  app.windows.measure = !app.windows.measure;
  if (!app.windows.measure) clear_measurement(app);
}

void set_measure_mode(App& app, MeasureMode mode) {
  app.settings.measure_mode = mode;
  clear_measurement(app);
}

void clear_measurement(App& app) {
  app.scene.measurement = {};
  app.scene.measuring->volume_cache.reset();
}

bool is_measuring(const App& app) { return app.windows.measure && app.scene.section.state != SectionState::View2d; }

void add_measure_pick(App& app, Vec3 point) {
  LiveMeasurement& live = app.scene.measurement;
  switch (app.settings.measure_mode) {
    case MeasureMode::Point:
      live.a = point;
      live.b.reset();
      return app.messages.status("Point  {}", coordinates_text(app.scene, point, "   "));
    case MeasureMode::Distance: return pick_distance_end(app, point);
    case MeasureMode::Area: live.polygon.push_back(point); return report_area(app);
    case MeasureMode::Volume: live.polygon.push_back(point); return report_volume(app);
  }
}

void measure_at_cursor(App& app, Vec2 pointer) {
  if (!is_measuring(app)) return;
  if (const auto picked = pick_point_at_cursor(app, pointer)) add_measure_pick(app, *picked);
}

std::string measure_readout(App& app) {
  const LiveMeasurement& live = app.scene.measurement;
  const size_t corners = live.polygon.size();
  switch (app.settings.measure_mode) {
    case MeasureMode::Point: return live.a ? coordinates_text(app.scene, *live.a, "   ") : "click a point…";
    case MeasureMode::Distance:
      if (!live.a) return "click the 1st point…";
      return live.b ? distances_text(*live.a, *live.b) : "click the 2nd point…";
    case MeasureMode::Area: {
      if (corners < kMinCorners) return fmt::format("click 3+ points… ({})", corners);
      const auto [area, perimeter] = polygon_area_perimeter(live.polygon);
      return fmt::format("A {:.3f} m²   P {:.3f} m", area, perimeter);
    }
    case MeasureMode::Volume:
      if (corners < kMinCorners) return fmt::format("click 3+ base points… ({})", corners);
      return fmt::format("net {} m³", format_measure_value(measure_volume(app).net));
  }
  std::unreachable();
}

bool has_volume_boundary(const App& app) {
  return app.settings.measure_mode == MeasureMode::Volume && app.scene.measurement.polygon.size() >= kMinCorners;
}

VolumeResult measure_volume(App& app) {
  SceneState& scene = app.scene;
  const auto& polygon = scene.measurement.polygon;
  const VolumeBase base = app.settings.volume_base;
  if (polygon.size() < kMinCorners) return {{}, 0, 0, base};

  auto& cache = scene.measuring->volume_cache;
  if (!cache || cache->polygon != polygon || cache->up_axis != scene.up_axis || cache->result.base != base) {
    const PositionView points = points_to_integrate(scene);
    const VolumeFigures figures = polygon_volume(polygon, points, 1, up_direction(scene.up_axis), base);
    cache = CachedVolume{polygon, scene.up_axis, {figures, points.size(), scene.point_count(), base}};
  }
  return cache->result;
}

void keep_measurement(App& app) {
  const auto value = kept_text(app);
  if (!value) return app.messages.status("Finish the measurement before keeping it.");
  const MeasureMode mode = app.settings.measure_mode;
  auto& kept = app.scene.measuring->kept_measurements;
  if (!kept.empty() && kept.back().mode == mode && kept.back().value == *value) {
    return app.messages.status("That measurement is already kept.");
  }
  kept.push_back({fmt::format("{} {}", measure_mode_name(mode), kept.size() + 1), *value, mode});
  app.messages.status("Kept: {} — {}", kept.back().title, *value);
}

}  // namespace qeb
