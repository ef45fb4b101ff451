#include "ui/viewport/viewport.h"

#include "app/app.h"
#include "app/flythrough/recording.h"
#include "app/graph/graph.h"
#include "app/measure/measure.h"
#include "gui/gui.h"
#include "ui/flythrough/flythrough_ui.h"
#include "ui/graph/graph_ui.h"
#include "ui/measure/measure_ui.h"
#include "ui/panorama/panorama_ui.h"
#include "ui/review/review_ui.h"
#include "ui/section/section_ui.h"
#include "ui/viewport/hud.h"
#include "ui/viewport/navigation.h"
#include "ui/viewport/source_cameras.h"

namespace qeb::ui {
namespace {

void record_layout(View& view, gui::Rect rect) {
  const auto pixels = [](float points) {
    return std::max(saturate_cast<uint32_t>(std::round(points * gui::pixels_per_point())), 1u);
  };
  view.viewport_min = rect.min;
  view.viewport_size = rect.size();
  view.viewport_px = {pixels(rect.width()), pixels(rect.height())};
}

// The 2D section camera only pans and zooms. In 3D a pick for the measure tool comes first, so that a selection made
// by the same click has the last word.
void handle_input(App& app, const gui::Canvas& view) {
  if (view.clicked && view.pointer) select_graph_node_at(app, *view.pointer);
  if (app.scene.section.state == SectionState::View2d) return navigate_section_view(app, view);
  if (view.clicked && view.pointer) measure_at_cursor(app, *view.pointer);
  focus_on_double_click(app, view);
  if (select_in_viewport(app, view)) return;
  if (app.view.fly_mode) return navigate_flying(app, view);
  navigate_orbit(app.view.camera, view);
}

void paint_scene(App& app, const gui::Canvas& view) {
  FramePacing& pacing = app.view.pacing;
  // A picture that was drawn may move the render scale, and so need another.
  if (!pacing.last_picture_reused) gui::repaint();
  pacing.step(gui::frame_cost(), app.view.camera, app.settings);

  const auto prepare = [&app, frame = frame_params(app, app.view.camera, app.view.viewport_px)](gpu::Encoder& encoder) {
    app.view.pacing.last_picture_reused = app.renderer.prepare(encoder, frame) == FrameOutcome::Reused;
  };
  view.painter.callback(view.rect, {prepare, [&app](gpu::RenderPass& pass) { app.renderer.paint(pass); }});
}

}  // namespace

void viewport_ui(App& app, double now) {
  const gui::Canvas view = gui::canvas("Viewport", gui::available_size());
  record_layout(app.view, view.rect);
  handle_input(app, view);
  record_flythrough_key(app, now);
  paint_scene(app, view);

  station_markers(app, view);
  paint_measurement(app, view);
  paint_graph_overlays(app, view);
  paint_source_cameras(app, view);
  paint_selection(app, view);
  paint_section_plane(app, view);
  paint_statistics(app, view);
  panorama_overlay(app, view);
  paint_flythrough_badge(app, view, now);
  if (app.view.fly_mode) paint_fly_crosshair(view);
  paint_arrival_veil(app.view, view);
}

}  // namespace qeb::ui
