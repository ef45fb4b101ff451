#pragma once

// A report as data, and as a web page. Every text in it is plain; the writer escapes it.

#include <variant>

#include "core/report/as_built_review.h"
#include "core/report/volume_risk.h"

namespace qeb {

struct ReviewSection {
  std::string title;
  std::string reference;
  ReviewSummary review;
};

struct VolumeSection {
  std::string title;
  VolumeResult volume;
  std::optional<VolumeRisk> risk;
};

// A table of labels and values.
struct ReportSection {
  std::string title;
  TextPairs rows;
};

struct ReportFigure {
  std::string label;
  std::vector<uint8_t> png;
};

struct FigureSection {
  std::string title;
  std::vector<ReportFigure> figures;
};

struct ReportNote {
  std::string text;
};

using ReportItem = std::variant<ReviewSection, VolumeSection, ReportSection, FigureSection, ReportNote>;

struct ReportDoc {
  std::string title;
  std::string client;  // May be empty.
  std::string date;
  std::vector<ReportItem> sections;
  ReportProvenance provenance;
};

// That of all its reviews together; none if it has no review.
std::optional<Verdict> report_verdict(const ReportDoc& report);

// One page that needs no other file, for the screen and for print.
std::string write_html_report(const ReportDoc& report);

}  // namespace qeb
