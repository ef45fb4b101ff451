#include "app/confirmation.h"

#include "app/analysis/density.h"
#include "app/app.h"
#include "app/meshing/convert.h"
#include "app/placing/splat_merge.h"
#include "app/project/project.h"
#include "app/scene/install.h"
#include "io/cache/prune.h"

namespace qeb {
namespace {

void clear_index_cache(App& app) {
  const auto pruned = prune_lod_cache(0);
  if (!pruned) return app.messages.notify_error("Could not clear the cache: {}", pruned.error().chain());
  app.index_cache_bytes = lod_cache_size();
  app.messages.status("Freed {:.1f} GB of index cache.", static_cast<double>(pruned->freed) / 1e9);
}

struct Performer {
  App& app;

  void operator()(const pending::Open& open) const { start_load(app, open.path, LoadAs::Scene, IfUnsaved::Discard); }
  void operator()(const pending::OpenProject& open) const { open_project(app, open.path, IfUnsaved::Discard); }
  void operator()(const pending::OpenDemo& demo) const {
    open_demo_scene(app, demo.scene, demo.requested_at, IfUnsaved::Discard);
  }
  void operator()(const pending::Convert& convert) const {
    convert_to_point_cloud(app, convert.requested_at, IfUnsaved::Discard);
  }
  void operator()(const pending::MergeSplats& merge) const {
    start_splat_merge(app, merge.second_capture, IfUnsaved::Discard);
  }
  void operator()(const pending::Quit&) const { quit(app, IfUnsaved::Discard); }
  void operator()(const pending::ReRun& rerun) const { rerun_at_reduced_density(app, rerun.kind); }
  void operator()(const pending::ClearCache&) const { clear_index_cache(app); }
};

}  // namespace

bool replaces_unsaved_work(const PendingAction& action) {
  return !std::holds_alternative<pending::ReRun>(action) && !std::holds_alternative<pending::ClearCache>(action);
}

void request_confirmation(App& app, PendingAction action) {
  if (app.self_test) return run_pending_action(app, action);
  Confirmations& confirmations = app.scene.confirmations;
  if (std::ranges::count(confirmations.declined_actions, action) == 0) confirmations.pending_action = std::move(action);
}

void confirm_pending_action(App& app) {
  if (const auto action = std::exchange(app.scene.confirmations.pending_action, {})) run_pending_action(app, *action);
}

void decline_pending_action(App& app) {
  const auto action = std::exchange(app.scene.confirmations.pending_action, {});
  if (!action) return;
  if (!replaces_unsaved_work(*action)) app.scene.confirmations.declined_actions.push_back(*action);
  app.messages.status("Cancelled.");
  if (*action == PendingAction(pending::ReRun{AnalysisKind::Normals}) &&
      std::exchange(app.settings.surfels_on, false)) {
    app.messages.status(
        "Cancelled — surfels turned off, as they need normals this cloud is too large to compute at full density.");
  }
}

void run_pending_action(App& app, const PendingAction& action) { std::visit(Performer{app}, action); }

}  // namespace qeb
