#include "ui/confirmation.h"

#include <fmt/ranges.h>

#include <cctype>

#include "app/app.h"
#include "base/display.h"
#include "gui/gui.h"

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
  if (labels.segment_labels) parts.push_back(format_thousands(labels.seg_count) + " segments");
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

Question question(const App& app, const pending::Open& open) {
  return {"Discard the current analysis?",
          fmt::format("Opening {} replaces this scene. {} has not been saved to a project and will be lost.\n\nCancel, "
                      "then File > Save Project, to keep it.",
                      display_name(open.path, open.path.native()), unsaved_work(app.scene.labels)),
          "Discard and open"};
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
  if (gui::button("Cancel") || gui::consume_key(gui::Key::escape, gui::modifiers())) decline_pending_action(app);
  if (gui::button(asked.confirm_label).fill(gui::theme::kDanger)) confirm_pending_action(app);
}

}  // namespace qeb::ui
