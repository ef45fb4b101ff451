#pragma once

// The self-test: with QEB_CHAOS set, the program uses itself at random for that many seconds, checks its invariants as
// it goes, and ends with "CHAOS OK" or a panic. It takes the same actions as the interface; nothing is mocked.

#include <chrono>
#include <memory>
#include <optional>

#include "base/format.h"

namespace qeb {

struct App;

namespace chaos {
struct Reopening;
}

// How often the rarer actions were really taken, which tells whether a run reached them.
struct ChaosCounters {
  uint64_t panorama_entries = 0;
  uint64_t stations_attached = 0;
  // The QEB_CHAOS_FILE layer, opened by its arm or again when the run has come back to its file.
  uint64_t layers_opened = 0;
  uint64_t registrations = 0;
  uint64_t reports = 0;
  uint64_t exports = 0;
  uint64_t relabel_checks = 0;
  // Projects saved from the scene's file and opened again, whose labels, classes and placements came back as saved.
  uint64_t project_round_trips = 0;
  uint64_t self_registrations = 0;  // Registrations of a file onto itself whose result was checked.
};

struct ChaosRun {
  // As QEB_CHAOS and QEB_CHAOS_SEED say.
  ChaosRun();

  bool chaos_on;
  uint64_t chaos_rng;  // The only source of chance; never 0.
  std::optional<double> chaos_deadline;
  uint32_t chaos_actions = 0;
  ChaosCounters counters;
  fs::path folder;                              // Private to the run, for the files that it writes.
  std::optional<fs::path> home_file;            // The first file that the run saw as the scene; it comes back to it.
  bool coming_home = false;                     // Its file is loading again, and the layer is to follow.
  bool registers_onto_itself = false;           // The latest registration was of two unmoved copies of one file.
  bool registration_checked = false;            // Its result has been checked.
  std::shared_ptr<chaos::Reopening> reopening;  // Of the project that was saved last, until it is back or given up.

  // For QEB_CHAOS_TRACE.
  std::optional<std::chrono::steady_clock::time_point> chaos_frame_time;
  std::optional<std::chrono::steady_clock::time_point> chaos_arm_start;
  size_t chaos_last_arm = 0;
};

// Called every frame. Takes two random actions, or ends the process when the time is up.
void chaos_step(App& app, double now);

}  // namespace qeb
