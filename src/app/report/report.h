#pragma once

#include <string>

#include "base/format.h"

namespace qeb {

struct App;

// What the scene can give a report.
struct ReportSources {
  bool cloud = false;
  bool review = false;
  bool volume = false;
  bool classes = false;
  bool measurements = false;
};

ReportSources report_sources(const App& app);

// Fills in a blank subject and date, unticks the sections that have nothing to say, and shows the window.
void open_report_window(App& app);

// "2026-01-31", in UTC.
std::string todays_date();

// "north-wing-level-2-report.html" for "North Wing, Level 2".
std::string report_file_name(std::string_view subject);

// Gathers the figures and renders the views within the frame, and leaves the rest to a job. Does nothing while another
// report is being written.
void start_report(App& app, const fs::path& path);

// A failure brings the window back.
void poll_report(App& app);

}  // namespace qeb
