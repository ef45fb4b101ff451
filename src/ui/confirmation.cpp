#include "ui/confirmation.h"

#include <fmt/ranges.h>

#include <cctype>

#include "app/app.h"
#include "app/project/project.h"
#include "base/display.h"
#include "gui/gui.h"
#include "ui/project/project_commands.h"

namespace qeb::ui {
namespace {

struct Question {
  std::string_view title;
  std::string body;
  std::string_view confirm_label;
};

// "12,345 segments, a classification and instances".
std::string unsaved_parts(const Labels& labels) {
  std::vector<std::string> parts;
  if (labels.segment_labels) parts.push_back(format_count(labels.segments_holding_points(), "segment"));
  if (labels.class_labels) parts.emplace_back("a classification");
  if (labels.instance_labels) parts.emplace_back("instances");
  if (parts.empty()) return "The current scene";
  if (parts.size() == 1) return parts.front();
  return fmt::format("{} and {}", fmt::join(parts.begin(), parts.end() - 1, ", "), parts.back());
}

// It opens a sentence, so "a classification" takes a capital.
std::string unsaved_work(const Labels& labels) {
  std::string work = unsaved_parts(labels);
  work.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(work.front())));
  return work;
}

// The changes, and what Save and Discard would do about them.
std::string what_is_lost(const App& app, std::string_view going_on) {
  const SceneState& scene = app.scene;
  std::string lost =
      scene.project_path
          ? fmt::format("This scene has changed since it was saved to {}, and the changes will be lost.",
                        display_name(*scene.project_path, scene.project_path->native()))
          : fmt::format("{} has not been saved to a project and will be lost.", unsaved_work(scene.labels));
  if (const std::string_view why = why_cannot_save_project(app); !why.empty())
    return fmt::format("{}\n\n{}", lost, why);
  return fmt::format("{}\n\nSave writes the project, then {}. Discard {} without saving.", lost, going_on, going_on);
}

Question unsaved_question(const App& app, std::string_view what_happens, std::string_view going_on) {
  return {"Save the current analysis?", fmt::format("{} {}", what_happens, what_is_lost(app, going_on)), ""};
}

Question question(const App& app, const pending::Open& open) {
  return unsaved_question(
      app, fmt::format("Opening {} replaces this scene.", display_name(open.path, open.path.native())), "opens it");
}

Question question(const App& app, const pending::OpenProject& open) {
  return unsaved_question(
      app, fmt::format("Opening the project {} replaces this scene.", display_name(open.path, open.path.native())),
      "opens it");
}

Question question(const App& app, const pending::OpenDemo& demo) {
  return unsaved_question(app, fmt::format("The demo scene {} replaces this scene.", demo_menu_label(demo.scene)),
                          "opens it");
}

Question question(const App& app, const pending::Convert&) {
  return unsaved_question(app, "Converting replaces this scene by a sampled point cloud.", "converts it");
}

Question question(const App& app, const pending::MergeSplats& merge) {
  return unsaved_question(app,
                          fmt::format("Merging with {} replaces this scene by the merged splats.",
                                      display_name(merge.second_capture, merge.second_capture.native())),
                          "merges them");
}

Question question(const App& app, const pending::Quit&) {
  return unsaved_question(app, "Quitting closes this scene.", "quits");
}

Question question(const App& app, const pending::ReRun& rerun) {
  // In the order of AnalysisKind.
  constexpr std::string_view kVerbs[] = {"segment", "classify", "compute normals for"};
  const uint64_t points = app.scene.store ? std::min(app.scene.point_count(), kAnalysisSubsetPoints) : 0;
  return {"Analyse at reduced density?",
          fmt::format("This cloud is too large to {} at full detail, so it will be replaced in memory by a subset of "
                      "about {} points. The full-density cloud is discarded — reopening the file is the only way to "
                      "get it back.\n\nTo keep every point, cancel and tick \"Full detail (tiled)\" instead.",
                      kVerbs[std::to_underlying(rerun.kind)], format_thousands(points)),
          "Reduce and analyse"};
}

Question question(const App& app, const pending::ClearCache&) {
  return {"Clear the index cache?",
          fmt::format("Deletes {:.1f} GB of cached indexes. Your data files are not touched, but the next time you "
                      "open a large file it has to rebuild its index, which can take minutes.",
                      static_cast<double>(app.index_cache_bytes.value_or(0)) / 1e9),
          "Clear cache"};
}

}  // namespace

void confirmation_dialog(App& app) {
  const auto& action = app.scene.confirmations.pending_action;
  if (!action) return;
  const Question asked = std::visit([&](const auto& held) { return question(app, held); }, *action);

  const gui::Scope dialog = gui::modal("Confirmation", 430);
  gui::heading(asked.title);
  gui::space(2);
  gui::label(asked.body).muted();
  gui::space(8);
  const gui::Scope buttons = gui::row();
  if (gui::button("Cancel") || gui::consume_key(gui::Key::escape, gui::modifiers())) return decline_pending_action(app);
  if (!replaces_unsaved_work(*action)) {
    if (gui::button(asked.confirm_label).fill(gui::theme::kDanger)) confirm_pending_action(app);
    return;
  }
  if (gui::button("Discard").fill(gui::theme::kDanger)) return confirm_pending_action(app);
  // A save that fails or is cancelled leaves the question open.
  if (gui::primary_button("Save").disabled_because(why_cannot_save_project(app)) && save_project_command(app)) {
    confirm_pending_action(app);
  }
}

}  // namespace qeb::ui
