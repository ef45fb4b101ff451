#pragma once

// Actions that would lose work wait here until the user confirms them.

#include <optional>
#include <variant>
#include <vector>

#include "base/format.h"

namespace qeb {

struct App;

enum class AnalysisKind : uint8_t { Segmentation, Classification, Normals };

// The most points that the thinned copy of a cloud keeps.
inline constexpr uint64_t kAnalysisSubsetPoints = 50'000'000;

namespace pending {

// Replaces a scene whose labels were never saved.
struct Open {
  fs::path path;
  bool operator==(const Open&) const = default;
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

using PendingAction = std::variant<pending::Open, pending::ReRun, pending::ClearCache>;

struct Confirmations {
  std::optional<PendingAction> pending_action;
  std::vector<PendingAction> declined_actions;  // Not asked again.
};

// Holds the action for the dialog unless it was declined before. The self-test runs it at once.
void request_confirmation(App& app, PendingAction action);

// The dialog's two answers.
void confirm_pending_action(App& app);
void decline_pending_action(App& app);

void run_pending_action(App& app, const PendingAction& action);

}  // namespace qeb
