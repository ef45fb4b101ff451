#include "app/report/report_job.h"

#include "base/text.h"
#include "os/atomic_file.h"

namespace qeb {
namespace {

std::optional<ReviewSummary> review_of(const ReportJob& job) {
  if (!job.distances) return std::nullopt;
  return build_review(job.store->points.slice(), *job.distances, job.criterion, job.up, job.provenance);
}

std::optional<VolumeRisk> risk_of(const ReportJob& job) {
  if (!job.class_labels) return std::nullopt;
  return volume_at_risk(job.store->points.slice(), *job.class_labels, job.settings.material_flags, job.polygon, job.up,
                        job.volume->base);
}

ReportDoc assemble(ReportJob job, const std::optional<ReviewSummary>& review) {
  const std::string_view subject = trim(job.settings.report_subject);
  ReportDoc report{.title = std::string(subject.empty() ? "Survey" : subject),
                   .client = std::string(trim(job.settings.report_client)),
                   .date = std::string(trim(job.settings.report_date)),
                   .provenance = job.provenance};
  auto& sections = report.sections;
  if (!job.cloud_rows.empty()) sections.emplace_back(ReportSection{"What this cloud holds", std::move(job.cloud_rows)});
  if (!job.figures.empty()) sections.emplace_back(FigureSection{"How it looks", std::move(job.figures)});
  if (review) sections.emplace_back(ReviewSection{"As-built review", job.reference, *review});
  if (job.volume) sections.emplace_back(VolumeSection{"Volume", *job.volume, risk_of(job)});
  if (!job.kept_rows.empty()) sections.emplace_back(ReportSection{"Measurements", std::move(job.kept_rows)});
  for (const std::string& note : {std::string(trim(job.settings.report_note)), job.limits_note, job.risk_refusal}) {
    if (!note.empty()) sections.emplace_back(ReportNote{note});
  }
  return report;
}

Status save(const fs::path& path, std::string_view text) {
  if (path.has_parent_path()) QEB_TRY(os::create_directories(path.parent_path()));
  return os::replace_file(path, bytes_of(text));
}

}  // namespace

ReportOutcome write_report(ReportJob job) {
  const fs::path path = job.output_path;
  const bool plain_text = equals_ignoring_case(path.extension().native(), ".txt");
  const std::optional<ReviewSummary> review = review_of(job);
  if (plain_text && !review) {
    return fail(
        "A plain-text report is the review sheet, and this report has no review section. Compare against a reference "
        "first, or save as .html.");
  }

  const std::string text =
      plain_text ? write_review_text(*review) : write_html_report(assemble(std::move(job), review));
  QEB_TRY(context(save(path, text), "Could not write the report"));
  return fmt::format("Report written{} » {}", review ? fmt::format(" — {}", verdict_word(review->verdict)) : "", path);
}

}  // namespace qeb
