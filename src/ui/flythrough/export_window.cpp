#include "app/app.h"
#include "app/flythrough/flythrough_state.h"
#include "app/flythrough/video_export.h"
#include "gui/gui.h"
#include "ui/file_filters.h"
#include "ui/flythrough/flythrough_ui.h"

namespace qeb::ui {
namespace {

// Keeps the Generate button in sight for a cloud with many columns.
constexpr float kMaxModeListHeight = 380;

template <class Options, class Label>
void format_choice(std::string_view caption, const Options& options, size_t& chosen, Label label_of) {
  gui::label(caption);
  if (auto list = gui::combo(caption, label_of(options.at(chosen)), {.width = 110, .caption = false})) {
    for (size_t i = 0; i < options.size(); ++i) {
      if (gui::menu_item(label_of(options[i])).selected(i == chosen)) chosen = i;
    }
  }
}

void format_choices(Prefs& settings) {
  const gui::Scope grid = gui::grid("video format");
  format_choice("Resolution", kVideoResolutions, settings.export_res, std::mem_fn(&VideoResolution::label));
  format_choice("Frame rate", kVideoFrameRates, settings.export_fps,
                [](int fps) { return fmt::format("{} fps", fps); });
}

void mode_choices(const SceneState& scene, std::set<std::string>& selected) {
  const gui::Scope scrolling = gui::scroll_area("render modes", kMaxModeListHeight);
  for (const FlythroughMode& mode : flythrough_modes(scene)) {
    bool ticked = mode.available() && selected.contains(mode.key);
    if (!gui::checkbox(mode.label, ticked).disabled_because(mode.missing)) continue;
    if (ticked) {
      selected.insert(mode.key);
    } else {
      selected.erase(mode.key);
    }
  }
}

std::string summary(const CameraPath& path, const Prefs& settings) {
  const int fps = kVideoFrameRates.at(settings.export_fps);
  const float frames = std::max(std::round(path.duration() * fps), 1.0f);
  return fmt::format("{} mode(s) × {:.0f} frames @ {}p{}", settings.export_sel.size(), frames,
                     kVideoResolutions.at(settings.export_res).size.height, fps);
}

void generate_button(App& app) {
  const size_t count = app.settings.export_sel.size();
  if (!gui::primary_button(fmt::format("Generate {} video(s)…", count)).enabled(count > 0)) return;
  if (const auto path = gui::save_file_dialog({filters::kMp4}, "flythrough.mp4")) start_flythrough_export(app, *path);
}

void export_form(App& app, const CameraPath& path) {
  gui::label(fmt::format("Path: {:.1f}s · {} keyframes", path.duration(), path.keys.size())).muted();
  gui::space(6);
  format_choices(app.settings);
  gui::space(8);
  gui::label("Render modes — one MP4 each:");
  gui::space(2);
  mode_choices(app.scene, app.settings.export_sel);
  gui::space(8);
  gui::label(summary(path, app.settings)).muted();
  if (!app.has_ffmpeg) {
    gui::label("ffmpeg not found — PNG frame folders will be written instead.").colour(gui::theme::kAmber);
  }
  gui::space(6);
  if (!app.flythrough->exporting) return generate_button(app);
  gui::label(app.messages.status_line).colour(gui::theme::kAccent);
}

}  // namespace

void flythrough_export_window(App& app) {
  FlythroughState& state = *app.flythrough;
  if (auto window = gui::tool_window("Export Flythrough", state.window_open, {.width = 420, .centred = true})) {
    if (state.camera_path) {
      export_form(app, *state.camera_path);
    } else {
      gui::label("Record a flythrough first (Properties › Flythrough Video › Record flythrough).");
    }
  }
  if (state.exporting) state.window_open = true;
}

}  // namespace qeb::ui
