#include "app/app.h"
#include "app/measure/measure.h"
#include "base/display.h"
#include "core/measure/measure.h"
#include "gui/gui.h"
#include "ui/measure/measure_ui.h"

namespace qeb::ui {
namespace {

namespace theme = gui::theme;

constexpr float kCaptionWidth = 68;
constexpr float kInsetRadius = 4;
constexpr gui::RowOptions kTextRow{.height = 0};

struct CoverageVerdict {
  float at_least;
  gui::Colour colour;
  std::string_view phrase;
};

constexpr CoverageVerdict kCoverageVerdicts[] = {
    {0.9f, theme::kGreen, "the boundary is well covered"},
    {0.5f, theme::kAmber, "parts of the boundary have no points — treat as approximate"},
    {0, theme::kRed, "mostly empty: this is extrapolated across holes"},
};

const gui::Choice<VolumeBase> kBaseChoices[] = {
    {VolumeBase::Fitted, volume_base_label(VolumeBase::Fitted),
     "Least-squares plane through your picks. Follows sloping ground — but one mis-clicked vertex tilts the datum and "
     "changes the answer."},
    {VolumeBase::Lowest, volume_base_label(VolumeBase::Lowest),
     "Horizontal datum at your lowest pick. Conservative: nothing above the ground is charged as cut. Use on level "
     "sites, or when one pick may have landed high."},
    {VolumeBase::Mean, volume_base_label(VolumeBase::Mean),
     "Horizontal datum at the average pick height. Level, and no single pick dominates it."},
};

gui::Colour fill_or_cut_colour(double value) { return value >= 0 ? theme::kGreen : theme::kAmber; }

void caption(std::string_view word) { gui::label(word).size(11).strong().muted().width(kCaptionWidth); }

gui::Widget remark(std::string_view text) { return gui::label(text).size(theme::kSmall.size).muted(); }

void volume_card(std::string_view name, double volume, std::string_view tip) {
  const auto card = gui::card({}, {.spacing = 1});
  gui::label(name).size(9.5f).strong().muted().tip(tip);
  gui::label(format_measure_value(volume) + " m³").size(13).tip(tip);
}

void volume_cards_ui(const VolumeResult& volume) {
  const auto row = gui::row({.height = 30});
  caption("NET");
  gui::label(fmt::format("{}{} m³", volume.net >= 0 ? "+" : "", format_measure_value(volume.net)))
      .size(19)
      .strong()
      .colour(fill_or_cut_colour(volume.net))
      .tip(
          "Fill minus cut — the material you would move. Positive means there is more above the base plane than "
          "below it.");
  gui::space(10);
  gui::separator();
  gui::space(4);
  volume_card("FILL", volume.fill, "Material ABOVE the base plane.");
  gui::space(8);
  volume_card("CUT", volume.cut, "Material BELOW the base plane.");
}

void volume_summary_ui(const VolumeResult& volume) {
  const auto row = gui::row(kTextRow);
  remark(fmt::format("{:.1f} m² base  ×  {:+.3f} m mean height  =  {} m³", volume.area, volume.mean_height,
                     format_measure_value(volume.area * volume.mean_height)))
      .tip(
          "The whole measurement in one line. The mean height is averaged over the cells that had points — which is "
          "why coverage below matters.");
}

void volume_coverage_ui(float coverage) {
  const CoverageVerdict& verdict =
      *std::ranges::find_if(kCoverageVerdicts, [&](const CoverageVerdict& v) { return !(coverage < v.at_least); });
  const auto row = gui::row({.height = 16});
  caption("COVERAGE");
  const gui::Canvas bar = gui::drawing({84, 9});
  bar.painter.fill_rect(bar.rect, theme::kDeepBackground, kInsetRadius);
  bar.painter.fill_rect(bar.rect.left_part(coverage), verdict.colour, kInsetRadius);
  remark(fmt::format("{:.0f}%", coverage * 100)).strong().colour(verdict.colour);
  remark(verdict.phrase);
}

void paint_profile(const gui::Canvas& plot, const VolumeResult& volume) {
  constexpr float kHeadroom = 1.12f;
  constexpr float kBarGap = 0.6f;
  const float top = std::max(volume.peak.height, 0.0f);
  const float range = top - std::min(volume.trough.height, 0.0f);
  const float scale = std::max(range, 0.001f) * kHeadroom;
  const auto y_of = [&](float height) {
    return plot.rect.min.y + plot.rect.height() * std::clamp(((scale - range) / 2 + top - height) / scale, 0.0f, 1.0f);
  };

  const float base_y = y_of(0);
  plot.painter.fill_rect(plot.rect, theme::kDeepBackground, kInsetRadius);
  plot.painter.dashed_line({plot.rect.min.x, base_y}, {plot.rect.max.x, base_y}, {1, theme::kMuted.faded(0.8f)}, 7);

  const auto& heights = volume.profile.heights;
  const float bin_width = plot.rect.width() / static_cast<float>(heights.size());
  for (size_t i = 0; i < heights.size(); ++i) {
    if (!std::isfinite(heights[i])) continue;
    const Vec2 surface(plot.rect.min.x + static_cast<float>(i) * bin_width, y_of(heights[i]));
    const gui::Colour colour = fill_or_cut_colour(heights[i]);
    plot.painter.fill_rect(gui::Rect::spanning(surface, {surface.x + bin_width - kBarGap, base_y}),
                           colour.faded(0.55f));
    plot.painter.line(surface, surface + Vec2(bin_width, 0), {1.2f, colour});
  }
}

bool has_section(const VolumeProfile& profile) {
  return profile.span > 0 && std::ranges::count_if(profile.heights, [](float h) { return std::isfinite(h); }) >= 2;
}

void volume_section_ui(const VolumeResult& volume) {
  constexpr Vec2 kPlotSize{190, 34};
  const auto row = gui::row({.height = kPlotSize.y});
  caption("SECTION");
  paint_profile(gui::drawing(kPlotSize,
                             "Cross-section across the boundary's longer axis: the surface the points form, relative "
                             "to the base plane (dashed). Green is fill, amber is cut. Blank columns had no points — "
                             "those are the holes the coverage figure is about. A spike usually means something you "
                             "didn't intend to measure is inside the boundary."),
                volume);
  const auto notes = gui::card({}, {.spacing = 3});
  remark(fmt::format("{:.1f} m across", volume.profile.span)).size(10.5f);
  remark("dashed = base plane").size(10.5f);
}

void volume_base_ui(Prefs& settings, const VolumeResult& volume) {
  constexpr float kNotableTiltPercent = 0.5f;
  constexpr float kSteepTiltPercent = 25;
  const auto row = gui::row();
  caption("BASE");
  gui::choice_combo("Base", kBaseChoices, settings.volume_base, {.width = 150, .caption = false});
  gui::checkbox("Show in 3D", settings.volume_show_base)
      .tip(
          "Draw the base plane, and mark the highest and deepest measured cells. Seeing the datum is the fastest way "
          "to tell a good measurement from a bad one.");
  const auto tilt = static_cast<float>(volume.datum.plane.tilt_percent());
  if (tilt < kNotableTiltPercent) return;
  remark(fmt::format("tilted {:.1f}%", tilt))
      .colour(tilt > kSteepTiltPercent ? theme::kAmber : theme::kMuted)
      .tip(
          "Gradient of the fitted datum. A steep tilt on ground you know is flat means a pick landed somewhere it "
          "shouldn't — try a level base instead.");
}

void volume_figures_ui(const VolumeResult& volume) {
  std::string text = fmt::format("peak {:+.2f} m · deepest {:+.2f} m · grid {:.2f} m ({} cells) · {} points",
                                 volume.peak.height, volume.trough.height, volume.cell, format_thousands(volume.cells),
                                 format_thousands(volume.points_used));
  if (volume.is_subsampled()) text += fmt::format(" of {} (uniform subsample)", format_thousands(volume.points_total));
  const auto row = gui::row(kTextRow);
  remark(text).size(11).tip(
      "Heights are relative to the base plane. The cloud is binned into a grid sized from the actual point spacing — a "
      "grid finer than the data would leave cells empty and silently lose their share of the volume.");
}

void volume_empty_ui() {
  const auto row = gui::row();
  gui::label("No points inside the boundary").strong().colour(theme::kAmber);
  remark("— the polygon encloses empty space, or it was traced on a surface the cloud doesn't cover.");
}

}  // namespace

void volume_panel(App& app) {
  const VolumeResult volume = measure_volume(app);
  gui::separator();
  if (volume.points_inside == 0) return volume_empty_ui();
  volume_cards_ui(volume);
  volume_summary_ui(volume);
  volume_coverage_ui(volume_coverage(volume));
  if (has_section(volume.profile)) volume_section_ui(volume);
  volume_base_ui(app.settings, volume);
  volume_figures_ui(volume);
}

}  // namespace qeb::ui
