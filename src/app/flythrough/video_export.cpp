#include "app/flythrough/video_export.h"

#include "app/analysis/normals.h"
#include "app/app.h"
#include "app/export/view_image.h"
#include "app/flythrough/flythrough_state.h"
#include "codec/image/image.h"
#include "core/scene/voxel_set.h"
#include "os/file.h"

namespace qeb {
namespace {

constexpr size_t kFramesPerStep = 3;

std::optional<uint64_t> dataset_id(const SceneState& scene) {
  return scene.items.empty() ? std::nullopt : std::optional(scene.items.front().id);
}

RenderModeView current_view(const App& app) {
  const Colouring& colouring = app.scene.colouring;
  return {.colour_mode = colouring.colour_mode,
          .surface_recon = app.settings.surface_recon,
          .edl_enabled = app.settings.edl_enabled,
          .overlay = colouring.overlay,
          .voxel_view = colouring.voxel_view};
}

void show_view(App& app, const RenderModeView& view) {
  const bool leaves_voxels = app.scene.colouring.voxel_view && !view.voxel_view;
  apply_render_mode(app, view);
  // The cubes took the mesh's place in the renderer.
  if (const auto& mesh = app.scene.derived.segment_mesh; mesh && leaves_voxels) app.renderer.set_mesh(*mesh);
}

// Computes what the mode needs and the scene does not have yet.
void show_mode(App& app, RenderModeView view) {
  const auto& store = app.scene.store;
  if (view.colour_mode == ColourMode::normals() && !compute_normals_now(app.scene)) {
    app.messages.notify_warning("Not enough memory for per-point normals — showing RGB.");
    view.colour_mode = ColourMode::rgb();
  }
  if (view.voxel_view && store && app.renderer.voxel_count() == 0) {
    app.renderer.set_voxels(voxelize_points(store->points.slice(), store->origin, app.settings.voxel_res));
  }
  show_view(app, view);
}

// Another dataset keeps its own colouring.
void restore_view(App& app, const FlythroughExport& job) {
  if (dataset_id(app.scene) == job.dataset_id) return show_view(app, job.saved_view);
  app.settings.surface_recon = job.saved_view.surface_recon;
  app.settings.edl_enabled = job.saved_view.edl_enabled;
}

fs::path video_path(const fs::path& chosen, std::string_view key) {
  const std::string stem = chosen.stem().empty() ? "flythrough" : chosen.stem().native();
  return chosen.parent_path() / fmt::format("{}_{}.mp4", stem, key);
}

Result<ModeOutput> open_output(const FlythroughExport& job) {
  fs::path path = video_path(job.output_path, job.modes[job.mode_index].key);
  auto video = VideoWriter::start(path, job.size.width, job.size.height, job.fps);
  if (video) return *std::move(video);
  if (video.error().kind != VideoError::Kind::NotFound) return fail("{}", video.error().message());
  path.replace_extension("frames");
  QEB_TRY(context(os::create_directories(path), "creating {}", path));
  return FrameFolder{path};
}

Status write_frame(VideoWriter& video, size_t, const RenderedImage& image) {
  const auto written = video.write_frame(image.rgba);
  if (written) return {};
  // What ffmpeg said as it died tells more than the broken pipe.
  const auto finished = video.finish();
  return fail("{}", (finished ? written : finished).error().message());
}

Status write_frame(const FrameFolder& folder, size_t index, const RenderedImage& image) {
  const fs::path path = folder.path / fmt::format("frame_{:04}.png", index);
  const auto png = QEB_TRY(encode_png(image.rgba, image.width, image.height));
  return context(os::write_file(path, png), "writing {}", path);
}

Status close_output(ModeOutput& output) {
  auto* video = std::get_if<VideoWriter>(&output);
  if (!video) return {};
  if (const auto finished = video->finish(); !finished) return fail("{}", finished.error().message());
  return {};
}

Status render_next_frame(App& app, FlythroughExport& job) {
  const size_t index = job.frame_index++;
  OrbitCamera camera = job.base_camera;
  job.cameras[index].apply_to(camera);
  const auto image = render_view_image(app, camera, job.size);
  if (!image) return fail("frame {} could not be rendered", index);
  return std::visit([&](auto& output) { return write_frame(output, index, *image); }, *job.output);
}

Status advance(App& app, FlythroughExport& job) {
  if (dataset_id(app.scene) != job.dataset_id) return fail("another dataset was opened");
  const FlythroughMode& mode = job.modes[job.mode_index];
  if (!job.output) {
    job.output = QEB_TRY(open_output(job));
    job.frame_index = 0;
    show_mode(app, mode.view);
  }

  const size_t batch_end = std::min(job.frame_index + kFramesPerStep, job.cameras.size());
  while (job.frame_index < batch_end) QEB_TRY(render_next_frame(app, job));
  if (batch_end < job.cameras.size()) {
    app.messages.status("Exporting '{}' ({}/{}) — mode {}/{}", mode.key, job.frame_index, job.cameras.size(),
                        job.mode_index + 1, job.modes.size());
    return {};
  }

  QEB_TRY(close_output(*job.output));
  job.output.reset();
  app.messages.status("Exporting flythrough… mode {}/{}", ++job.mode_index, job.modes.size());
  return {};
}

}  // namespace

void open_flythrough_export(App& app) {
  if (app.settings.export_sel.empty()) app.settings.export_sel.emplace(kDefaultFlythroughMode);
  app.flythrough->window_open = true;
}

void start_flythrough_export(App& app, const fs::path& output_path) {
  FlythroughState& state = *app.flythrough;
  if (state.exporting) return;
  if (!state.camera_path) return app.messages.status("No flythrough recorded yet.");

  const float fps = kVideoFrameRates.at(app.settings.export_fps);
  std::vector<CamKey> cameras = state.camera_path->sample(fps);
  if (cameras.empty() && state.has_flight()) return app.messages.status("Flythrough too long to export.");
  if (cameras.size() < 2) return app.messages.status("Flythrough too short to export.");

  std::vector<FlythroughMode> modes = flythrough_modes(app.scene);
  std::erase_if(modes, [&](const FlythroughMode& mode) {
    return !mode.available() || !app.settings.export_sel.contains(mode.key);
  });
  if (modes.empty()) return app.messages.status("Select at least one render mode to export.");

  state.exporting = FlythroughExport{.modes = std::move(modes),
                                     .cameras = std::move(cameras),
                                     .base_camera = app.view.camera,
                                     .output_path = output_path,
                                     .size = kVideoResolutions.at(app.settings.export_res).size,
                                     .fps = fps,
                                     .saved_view = current_view(app),
                                     .dataset_id = dataset_id(app.scene)};
}

void step_flythrough_export(App& app) {
  std::optional<FlythroughExport>& job = app.flythrough->exporting;
  if (!job) return;
  const bool complete = job->mode_index == job->modes.size();
  const Status stepped = complete ? Status() : advance(app, *job);
  if (stepped && !complete) return;

  restore_view(app, *job);
  if (stepped) {
    app.messages.status("Exported {} video(s).", job->modes.size());
  } else {
    app.messages.status("Export failed: {}", stepped.error().chain());
  }
  job.reset();
}

}  // namespace qeb
