#pragma once

#include "app/jobs/job_slot.h"
#include "base/result.h"
#include "core/report/volume_risk.h"

namespace qeb {

// What the next report holds. The tolerance and the pass share are preferences.
struct ReportSettings {
  std::string report_subject;
  std::string report_client;
  std::string report_date;
  std::string report_note;

  bool rep_rev = true;     // The as-built review.
  bool rep_vol = true;     // The volume,
  bool rep_worth = false;  // and the volume at risk with it.
  bool rep_fig = true;     // The kept measurements.
  bool rep_cloud = true;   // What the cloud holds,
  bool rep_views = true;   // and the rendered views with it.

  MaterialFlags material_flags = MaterialFlags().set();
};

// The text for the status line, or why no report was written.
using ReportOutcome = Result<std::string>;

struct ReportState {
  ReportSettings settings;
  bool window_open = false;
  JobSlot<ReportOutcome> job;  // Outlives the scene that it describes.
};

}  // namespace qeb
