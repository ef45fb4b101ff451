#include "ui/viewport/hud.h"

#include "app/app.h"
#include "base/display.h"

namespace qeb::ui {
namespace {

constexpr gui::Frame kStatisticsBox{.margin = {9, 5},
                                    .fill = gui::Colour::premultiplied(7, 9, 12, 199),
                                    .stroke = {1, gui::Colour::premultiplied(23, 26, 32, 153)},
                                    .radius = 7};
constexpr Vec2 kStatisticsInset{3, 5};

constexpr gui::Colour kCrosshair = gui::Colour::premultiplied(70, 150, 242, 242);

std::string statistics_text(const App& app) {
  const FrameStats& stats = app.renderer.stats();
  std::string text = fmt::format("{:5.0f} FPS", 1 / std::max(gui::frame_step(), 1e-6f));
  if (const uint64_t total = stats.point_total + app.renderer.layer_point_total(); total > 0) {
    text += fmt::format("   {} / {} pts", format_thousands(stats.points_drawn), format_thousands(total));
  }
  if (const size_t layers = app.scene.comparison_layers.size(); layers > 0)
    text += fmt::format("   {} layers", layers + 1);
  if (app.view.fly_mode) text += fmt::format("   fly x{:.2f}", app.settings.fly_speed);
  if (app.settings.lod_diag) {
    text += fmt::format("\nLOD  frontier {}   coarse {}   depth {}   {}", format_thousands(stats.lod.frontier),
                        format_thousands(stats.lod.coarse), stats.lod.depth,
                        stats.lod.budget_hit ? "BUDGET-HIT" : "budget-ok");
  }
  return text;
}

}  // namespace

void paint_statistics(const App& app, const gui::Canvas& view) {
  view.painter.boxed_text(view.rect.min + kStatisticsInset, gui::anchor::kTopLeft, statistics_text(app), kStatisticsBox,
                          gui::theme::kText, gui::theme::kMonospace);
}

void paint_fly_crosshair(const gui::Canvas& view) {
  const Vec2 centre = view.rect.centre();
  for (const Vec2 arm : {Vec2(-1, 0), Vec2(1, 0), Vec2(0, -1), Vec2(0, 1)}) {
    view.painter.line(centre + arm * 3.0f, centre + arm * 9.0f, {1.5f, kCrosshair});
  }
  view.painter.fill_circle(centre, 1.2f, kCrosshair);
}

void paint_arrival_veil(const View& state, const gui::Canvas& view) {
  if (state.arrival_veil > 0.001f) view.painter.fill_rect(view.rect, gui::theme::kBlack.faded(state.arrival_veil));
}

}  // namespace qeb::ui
