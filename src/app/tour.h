#pragma once

// The guided tour of a first start: where it stands, and what the user has tried.

#include <map>
#include <optional>

#include "render/camera/orbit_camera.h"

namespace qeb {

struct App;

enum class TourStep : uint8_t { Welcome, Load, Navigate, Quality, Tools, Classify, Export };
inline constexpr int kTourStepCount = 7;

struct Tour {
  bool running = true;
  TourStep step = TourStep::Welcome;
  std::optional<double> shown_at;  // Frame times.
  std::optional<double> last_step_reached_at;
  std::optional<OrbitCamera> camera_baseline;
  // Opposite corners of the control that a step points at, as last drawn.
  std::map<TourStep, std::pair<Vec2, Vec2>> tour_anchors;

  bool is_at(TourStep wanted) const { return running && step == wanted; }
};

// Running, unless the user has finished or skipped it in an earlier run.
Tour tour_at_startup();

// Whether the user has done what the current step asks for.
bool tour_step_done(const App& app);

// Moves to the next step, or finishes after the last.
void advance_tour(App& app, double now);

// Ends the tour, for later starts too.
void finish_tour(App& app);

}  // namespace qeb
