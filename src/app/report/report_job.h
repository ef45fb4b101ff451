#pragma once

// The part of a report that is made on its own thread: the analyses, the document and the file.

#include "app/report/report_state.h"
#include "app/scene/labels.h"
#include "core/report/report_doc.h"
#include "core/store/point_store.h"

namespace qeb {

// A section whose inputs are absent or empty is left out.
struct ReportJob {
  fs::path output_path;
  ReportSettings settings;
  ReportProvenance provenance;
  std::shared_ptr<const PointStore> store;
  Vec3 up{0, 0, 1};

  TextPairs cloud_rows;
  std::vector<ReportFigure> figures;

  PerPoint<float> distances;
  ReviewCriterion criterion;
  std::string reference;

  std::optional<VolumeResult> volume;
  std::vector<Vec3> polygon;
  PerPoint<uint8_t> class_labels;  // For the volume at risk.

  TextPairs kept_rows;
  std::string limits_note;
  std::string risk_refusal;
};

// Writes the review sheet to a ".txt" path and the web page to any other. A failure leaves an older report as it was.
ReportOutcome write_report(ReportJob job);

}  // namespace qeb
