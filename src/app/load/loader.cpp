#include "app/load/loader.h"

#include "app/app.h"
#include "app/load/load_job.h"
#include "app/project/project.h"
#include "app/project/project_file.h"
#include "app/scene/install.h"
#include "app/scene/layers.h"
#include "base/display.h"
#include "base/text.h"
#include "io/file_kind.h"

namespace qeb {
namespace {

void install_latest_preview(App& app, double now) {
  Loader& loader = app.loader;
  std::optional<LoadedDataset> latest;
  while (auto preview = loader.previews ? loader.previews->try_receive() : std::nullopt) latest = std::move(preview);
  if (!latest) return;

  const uint64_t count = latest->count();
  const bool fresh = !std::exchange(loader.first_preview_shown, true);
  install_dataset(app, *std::move(latest), now, {.source_path = loader.load_path, .fresh = fresh, .is_preview = true});
  app.messages.status("Loading {} — {} points shown…", loader.load_name, format_thousands(count));
}

void report_failure(Messages& messages, const JobPoll<Result<LoadedDataset>>& ended) {
  if (ended.cancel_requested) return messages.status("Load cancelled.");
  if (!ended.result) return messages.notify_error("Loader thread died unexpectedly.");
  messages.notify_error("Failed to load: {}", ended.result->error().chain());
}

}  // namespace

bool refuse_while_loading(App& app) {
  if (app.loader.running()) app.messages.status("A dataset is already loading…");
  return app.loader.running();
}

void start_load(App& app, const fs::path& path, LoadAs load_as, IfUnsaved if_unsaved) {
  if (is_project_path(path)) return open_project(app, path, if_unsaved);
  if (refuse_while_loading(app)) return;
  if (file_kind(path) == FileKind::Unknown) return app.messages.notify_error("Unsupported file type: {}", path);
  if (load_as == LoadAs::Scene && if_unsaved == IfUnsaved::Ask && has_unsaved_changes(app)) {
    return request_confirmation(app, pending::Open{path});
  }

  Loader& loader = app.loader = {.load_path = path,
                                 .load_name = display_name(path, "cloud"),
                                 .loading_as_layer = load_as == LoadAs::Layer && !app.scene.items.empty()};
  std::optional<Sender<LoadedDataset>> previews;
  if (!loader.loading_as_layer) std::tie(previews, loader.previews) = make_channel<LoadedDataset>();
  loader.job.start(
      "qeb-load",
      [path, name = loader.load_name, previews = std::move(previews)](Progress& progress) {
        return load_dataset_thread(path, name, previews, progress);
      },
      0);
  app.messages.status("Loading {}…", loader.load_name);
}

void poll_loader(App& app, double now) {
  install_latest_preview(app, now);
  auto polled = app.loader.job.poll();
  if (!polled.ended()) return;
  const Loader load = std::exchange(app.loader, {});
  if (!polled.result || !*polled.result) {
    report_failure(app.messages, polled);
    if (load.project) {
      end_failed_project_load(app, load.project,
                              {.as_layer = load.loading_as_layer,
                               .preview_shown = load.first_preview_shown,
                               .cancelled = polled.cancel_requested});
    }
    return;
  }

  LoadedDataset& dataset = **polled.result;
  if (load.loading_as_layer) {
    const bool added =
        add_comparison_layer(app, std::move(dataset), load.load_path, load.project ? std::nullopt : std::optional(now));
    if (load.project) resume_project_layers(app, load.project, added);
  } else {
    install_dataset(app, std::move(dataset), now, {.source_path = load.load_path, .fresh = !load.first_preview_shown});
    if (load.project) apply_pending_project(app, load.project);
  }
}

bool is_video_path(const fs::path& path) {
  constexpr std::string_view kVideoExtensions[] = {".mp4", ".mov", ".mkv", ".avi", ".m4v", ".webm"};
  return std::ranges::count(kVideoExtensions, to_lower(path.extension().native())) > 0;
}

void decline_video(App& app) { app.messages.status("Video reconstruction isn't included in this build of QEB."); }

void open_path(App& app, const fs::path& path, LoadAs load_as) {
  if (is_video_path(path)) return decline_video(app);
  start_load(app, path, load_as);
}

}  // namespace qeb
