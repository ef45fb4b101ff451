#include "ui/meshing/meshing_windows.h"

#include "app/app.h"
#include "app/meshing/convert.h"
#include "app/meshing/meshing.h"
#include "base/display.h"
#include "gui/gui.h"

namespace qeb::ui {
namespace {

constexpr gui::WindowOptions kWindow{.width = 340};

constexpr gui::Choice<size_t> kDenoiseStrengths[] = {
    {0, "Light", "Keep more — only the clearest outliers (std 2.5)"},
    {1, "Standard", "Balanced cleanup (std 2.0)"},
    {2, "Aggressive", "Strip hard — the least noise kept (std 1.5)"},
};

constexpr gui::Choice<bool> kCleanMeshDetails[] = {{true, "Fast"}, {false, "Balanced"}};

std::string poisson_depth_label(double depth) {
  return depth == 6 ? "Fast (6)" : depth == 7 ? "Balanced (7)" : depth == 8 ? "High (8)" : "Extreme (9)";
}

void convert_window(App& app, double now) {
  Prefs& settings = app.settings;
  const std::string_view source = conversion_source(app.scene);
  if (!source.empty()) gui::label(fmt::format("Source: {}.", source)).size(12).muted();
  gui::slider("Points", settings.conv_target, kConvTargetRange.min, kConvTargetRange.max,
              {.logarithmic = true, .format = {.decimals = 1, .suffix = " M"}});
  gui::note(
      "Replaces the scene with the sampled cloud — every point tool (segment, classify, voxel, measure, export) then "
      "applies.");
  gui::separator();
  gui::checkbox("Remove floaters & noise", settings.conv_denoise)
      .tip(
          "Drop disconnected islands and scattered outliers after sampling (statistical outlier removal + "
          "connected-component filter).");
  if (settings.conv_denoise) gui::choice_chips("Strength", kDenoiseStrengths, settings.conv_denoise_strength);
  gui::note(
      "Replaces the loaded geometry. The mesh or splats are not kept in memory — reopen the file to get them back.")
      .colour(gui::theme::kAmber);
  if (gui::primary_button("Convert").enabled(!source.empty(), "Load splats or a mesh first.")) {
    app.windows.convert = false;
    convert_to_point_cloud(app, now);
  }
}

void poisson_window(App& app) {
  gui::label(
      "Screened Poisson reconstruction builds a watertight surface from oriented points; colours carry over from the "
      "cloud.")
      .size(12)
      .muted();
  gui::slider("Fidelity", app.settings.poisson_depth, kPoissonDepthRange.min, kPoissonDepthRange.max,
              {.step = 1, .format = {.custom = poisson_depth_label}});
  gui::note(fmt::format(
      "Uses up to {} points (uniform subset). At this setting, roughly {} — the app stays responsive throughout.",
      format_thousands(kSurfacePoints), format_duration(poisson_seconds_estimate(app))));
  if (gui::primary_button("Reconstruct")) {
    app.windows.surface_mesh = false;
    start_poisson(app);
  }
}

void mesh_clean_window(App& app) {
  Prefs& settings = app.settings;
  gui::label(
      "Clean automatic mesher — any point cloud into a watertight, manifold surface. No learned model, no tuning.");
  gui::checkbox("Open scan (single-sided)", settings.meshclean_open_scan);
  gui::note(
      "Closed = watertight solid (default). Open = a facade / wall scanned from one side: keeps it single-sided, no "
      "invented back.");
  gui::choice_chips("Detail:", kCleanMeshDetails, settings.meshclean_fast);
  gui::note(settings.meshclean_fast
                ? "Fast: ~200k points, a result in a few seconds."
                : "Balanced: ~500k points, more detail (still seconds). The app stays responsive either way.");
  if (gui::primary_button("Mesh")) {
    app.windows.clean_mesh = false;
    start_clean_mesh(app);
  }
}

}  // namespace

void meshing_windows(App& app, double now) {
  if (auto window = gui::tool_window("Convert to Point Cloud", app.windows.convert, kWindow)) convert_window(app, now);
  if (auto window = gui::tool_window("Surface Mesh (Poisson)", app.windows.surface_mesh, kWindow)) poisson_window(app);
  if (auto window = gui::tool_window("Mesh (clean)", app.windows.clean_mesh, kWindow)) mesh_clean_window(app);
}

}  // namespace qeb::ui
