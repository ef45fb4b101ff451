#include <numeric>

#include "app/app.h"
#include "app/measure/measure.h"
#include "core/measure/measure.h"
#include "ui/measure/measure_ui.h"
#include "ui/viewport/scene_painter.h"

namespace qeb::ui {
namespace {

namespace theme = gui::theme;

constexpr gui::Stroke kEdge{2, theme::kAccent};
constexpr gui::Colour kLabelFill = gui::Colour(10, 11, 15).faded(0.85f);
constexpr float kLeastMarkedHeightMetres = 0.005f;

void paint_pick(const ScenePainter& painter, Vec3 pick) {
  constexpr float kRadius = 4;
  painter.dot(pick, kRadius, theme::kAccent);
  painter.ring(pick, kRadius, {1.5f, theme::kWhite});
}

// In the middle of the points, of which there must be one.
void paint_label(const ScenePainter& painter, std::span<const Vec2> around, std::string_view text) {
  const Vec2 middle = std::accumulate(around.begin(), around.end(), Vec2(0)) / static_cast<float>(around.size());
  painter.flat.boxed_text(middle, gui::anchor::kCentre, text, {.margin = {6, 3}, .fill = kLabelFill, .radius = 5},
                          theme::kWhite, {13, gui::Face::monospace});
}

void paint_distance(const ScenePainter& painter, Vec3 a, Vec3 b) {
  painter.line(a, b, kEdge);
  paint_pick(painter, a);
  paint_pick(painter, b);
  const auto ends = painter.collect_projected_points(std::array{a, b});
  if (ends.size() == 2) paint_label(painter, ends, fmt::format("{:.3f}", distances_between(a, b).direct));
}

void project_marker(const ScenePainter& painter, const Datum& datum, const VolumeExtreme& extreme, gui::Colour colour) {
  const auto tip = painter.project(extreme.position);
  const auto foot = painter.project(datum.foot_of(extreme.position));
  if (!tip || !foot) return;
  painter.flat.line(*tip, *foot, {2, colour});
  painter.flat.fill_circle(*tip, 3.5f, colour);
  painter.flat.stroke_circle(*foot, 3, {1.5f, colour});
  painter.flat.boxed_text(*tip + Vec2(7, 0), gui::anchor::kLeft, fmt::format("{:+.2f} m", extreme.height),
                          {.margin = {4, 2}, .fill = kLabelFill, .radius = 4}, theme::kWhite,
                          {11, gui::Face::monospace});
}

void paint_volume_base(const ScenePainter& painter, std::span<const Vec3> polygon, const VolumeResult& volume) {
  if (volume.points_inside == 0) return;
  std::vector<Vec3> feet;
  for (const Vec3 vertex : polygon) feet.push_back(volume.datum.foot_of(vertex));
  if (const auto outline = painter.collect_projected_points(feet); outline.size() >= 3) {
    painter.flat.fill_polygon(outline, theme::kAccent.faded(0.1f));
  }
  painter.closed_line(feet, {1.5f, theme::kAccent.faded(0.55f)});
  for (size_t i = 0; i < feet.size(); ++i) painter.line(polygon[i], feet[i], {1, theme::kAccent.faded(0.38f)});

  if (volume.peak.height > kLeastMarkedHeightMetres) project_marker(painter, volume.datum, volume.peak, theme::kGreen);
  if (volume.trough.height < -kLeastMarkedHeightMetres)
    project_marker(painter, volume.datum, volume.trough, theme::kAmber);
}

void paint_polygon(const ScenePainter& painter, std::span<const Vec3> polygon) {
  for (size_t i = 1; i < polygon.size(); ++i) painter.line(polygon[i - 1], polygon[i], kEdge);
  if (polygon.size() >= 3) {
    const auto last = painter.project(polygon.back());
    const auto first = painter.project(polygon.front());
    if (last && first) painter.flat.dashed_line(*last, *first, {1.5f, theme::kAccent.faded(0.7f)});
  }
  for (const Vec3 vertex : polygon) paint_pick(painter, vertex);
}

std::string polygon_figure(App& app) {
  if (has_volume_boundary(app)) return format_measure_value(measure_volume(app).net) + " m³";
  return fmt::format("{:.2f} m²", polygon_area_perimeter(app.scene.measurement.polygon).area);
}

}  // namespace

void paint_measurement(App& app, const gui::Canvas& view) {
  const auto& [a, b, polygon] = app.scene.measurement;
  const ScenePainter painter(app, view);
  if (a && b) paint_distance(painter, *a, *b);
  if (a && !b) paint_pick(painter, *a);

  if (has_volume_boundary(app) && app.settings.volume_show_base)
    paint_volume_base(painter, polygon, measure_volume(app));
  paint_polygon(painter, polygon);
  const auto corners = painter.collect_projected_points(polygon);
  if (polygon.size() >= 3 && !corners.empty()) paint_label(painter, corners, polygon_figure(app));
}

}  // namespace qeb::ui
