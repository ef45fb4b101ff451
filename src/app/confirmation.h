#pragma once

// Actions that would lose work wait here until the user confirms them.

#include <optional>
#include <variant>
#include <vector>

#include "base/format.h"
#include "core/demo/demo_scene.h"

namespace qeb {

struct App;

enum class AnalysisKind : uint8_t { Segmentation, Classification, Normals };

// The most points that the thinned copy of a cloud keeps.
inline constexpr uint64_t kAnalysisSubsetPoints = 50'000'000;

// What an action that replaces the scene or ends the program does about changes that no project holds.
enum class IfUnsaved {
  Ask,      // Holds the action for the question "Save", "Discard" or "Cancel".
  Discard,  // Goes on without them.
};

namespace pending {

// Replaces a scene with unsaved changes by a file.
struct Open {
  fs::path path;
  bool operator==(const Open&) const = default;
};

// Replaces a scene with unsaved changes by a project.
struct OpenProject {
  fs::path path;
  bool operator==(const OpenProject&) const = default;
};

// Replaces a scene with unsaved changes by a demo scene.
struct OpenDemo {
  DemoScene scene;
  double requested_at;
  bool operator==(const OpenDemo&) const = default;
};

// Replaces a scene with unsaved changes by a cloud sampled from it.
struct Convert {
  double requested_at;
  bool operator==(const Convert&) const = default;
};

// Replaces a splat scene with unsaved changes by its merge with a second capture.
struct MergeSplats {
  fs::path second_capture;
  bool operator==(const MergeSplats&) const = default;
};

// Ends the program over unsaved changes.
struct Quit {
  bool operator==(const Quit&) const = default;
};

// Runs an analysis on a thinned copy that replaces the cloud.
struct ReRun {
  AnalysisKind kind;
  bool operator==(const ReRun&) const = default;
};

// Empties the per-user index cache.
struct ClearCache {
  bool operator==(const ClearCache&) const = default;
};

}  // namespace pending

using PendingAction = std::variant<pending::Open, pending::OpenProject, pending::OpenDemo, pending::Convert,
                                   pending::MergeSplats, pending::Quit, pending::ReRun, pending::ClearCache>;

// Whether the action would lose unsaved changes, and so may be preceded by saving them.
bool replaces_unsaved_work(const PendingAction& action);

struct Confirmations {
  std::optional<PendingAction> pending_action;
  std::vector<PendingAction> declined_actions;  // Not asked again.
};

// Holds the action for the dialog unless it was declined before. The self-test runs it at once.
void request_confirmation(App& app, PendingAction action);

// The dialog's answers. A question about unsaved work is asked again however often it is cancelled, since the work
// it guards goes on changing.
void confirm_pending_action(App& app);
void decline_pending_action(App& app);

void run_pending_action(App& app, const PendingAction& action);

}  // namespace qeb
