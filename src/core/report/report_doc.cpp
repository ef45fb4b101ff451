#include "core/report/report_doc.h"

#include "base/display.h"
#include "base/escape.h"
#include "core/report/report_style.h"

namespace qeb {
namespace {

std::string_view verdict_class(Verdict verdict) {
  constexpr std::string_view kClasses[] = {"pass", "fail", "nodata"};
  return at(kClasses, std::to_underlying(verdict));
}

std::string heading(std::string_view title) { return fmt::format("<h2>{}</h2>\n", html_escape(title)); }

std::string fact_table(const TextPairs& rows) {
  std::string html = "<table class=\"facts\">\n";
  for (const auto& [label, value] : rows) {
    html += fmt::format("<tr><th>{}</th><td>{}</td></tr>\n", html_escape(label), html_escape(value));
  }
  return html + "</table>\n";
}

std::string millimetres(float metres) { return fmt::format("{:.1f} mm", metres * 1000); }
std::string percent(float share) { return fmt::format("{:.1f} %", share * 100); }
std::string cubic_metres(double volume) { return fmt::format("{:.2f} m³", volume); }

std::string punch_list(const ReviewSummary& review) {
  if (review.failing.empty()) return "<p>No zone failed the stated criterion.</p>\n";
  std::string html = fmt::format("<h3>Punch list — {} failing zones, worst first</h3>\n", review.failing.size());
  html +=
      "<table class=\"punch\">\n"
      "<thead><tr><th>Zone</th><th>Within</th><th>Worst</th><th>Mean</th><th>Points</th></tr></thead>\n";
  for (const ReviewZone& zone : review.failing) {
    html += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>\n", zone.name(),
                        percent(zone.within), millimetres(zone.worst), millimetres(zone.mean),
                        format_thousands(zone.count));
  }
  return html +
         "</table>\n<p class=\"aside\">The zones divide the plan of the cloud into columns A to H and rows 1 to 8, "
         "counted from its lowest coordinates.</p>\n";
}

std::string to_html(const ReviewSection& section) {
  const ReviewSummary& review = section.review;
  std::string html = fmt::format("<h2>{}<span class=\"badge {}\">{}</span></h2>\n", html_escape(section.title),
                                 verdict_class(review.verdict), verdict_word(review.verdict));
  // Not rounded to whole numbers: the page must state the criterion that was applied.
  html += fmt::format(
      "<p>Measured against <b>{}</b>. A zone passes when <b>{:g}%</b> of its points are within <b>{:g} mm</b>.</p>\n",
      html_escape(section.reference), review.pass_share * 100, review.tolerance * 1000);
  html += fact_table({{"Points measured", format_thousands(review.stats.count)},
                      {"Within tolerance", percent(review.stats.within)},
                      {"Mean deviation", millimetres(review.stats.mean)},
                      {"RMS", millimetres(review.stats.rms)},
                      {"95th percentile", millimetres(review.stats.p95)},
                      {"Worst", millimetres(review.stats.max)}});
  html += punch_list(review);
  if (review.no_data > 0) {
    html += fmt::format(
        "<p><b>{}</b> of {} zones held too little data to judge and are neither passed nor failed. They are not "
        "covered by the verdict above.</p>\n",
        review.no_data, review.zones.size());
  }
  return html;
}

std::string risk_paragraph(const VolumeRisk& risk) {
  std::string html = fmt::format(
      "<h3>What the classification decides</h3>\n<p>Counting only the points labelled as material changes the volume "
      "by <b>{}</b> ({:.1f} %).",
      cubic_metres(std::abs(risk.difference)), risk.share * 100);
  if (!risk.hot_cells.empty()) {
    html += fmt::format(" {} cells account for most of it and are worth a look before this figure is quoted.",
                        risk.hot_cells.size());
  }
  return html + "</p>\n";
}

std::string to_html(const VolumeSection& section) {
  const VolumeResult& volume = section.volume;
  std::string html = heading(section.title);
  html += fact_table({{"Net volume", cubic_metres(volume.net)},
                      {"Fill", cubic_metres(volume.fill)},
                      {"Cut", cubic_metres(volume.cut)},
                      {"Base area", fmt::format("{:.2f} m²", volume.area)},
                      {"Mean height", fmt::format("{:.3f} m", volume.mean_height)},
                      {"Datum", std::string(volume_base_label(volume.base))},
                      {"Grid cell", fmt::format("{:.3f} m", volume.cell)}});
  if (section.risk) html += risk_paragraph(*section.risk);
  if (volume.is_subsampled()) {
    html += fmt::format(
        "<p class=\"aside\">Integrated over <b>{}</b> of <b>{}</b> available points. The result is a mean per grid "
        "cell and converges well before the full cloud, but the figure above is not derived from every return.</p>\n",
        format_thousands(volume.points_used), format_thousands(volume.points_total));
  }
  return html;
}

std::string to_html(const ReportSection& section) { return heading(section.title) + fact_table(section.rows); }

std::string to_html(const FigureSection& section) {
  std::string html = heading(section.title) + "<div class=\"figures\">\n";
  for (const ReportFigure& figure : section.figures) {
    html += fmt::format(
        "<figure><img alt=\"{0}\" src=\"data:image/png;base64,{1}\"><figcaption>{0}</figcaption></figure>\n",
        html_escape(figure.label), base64(figure.png));
  }
  return html + "</div>\n";
}

std::string to_html(const ReportNote& note) {
  return fmt::format("<p class=\"note\">{}</p>\n", html_escape(note.text));
}

std::string page_header(const ReportDoc& report) {
  const auto fact = [](std::string_view label, std::string_view value) {
    return fmt::format("<span><b>{}</b> {}</span>", label, html_escape(value));
  };
  return fmt::format("<header>\n<h1>{}</h1>\n<div class=\"meta\">{}{}{}</div>\n</header>\n", html_escape(report.title),
                     report.client.empty() ? "" : fact("Client", report.client), fact("Date", report.date),
                     fact("Engine", "QEB " + report.provenance.engine_version));
}

std::string page_footer(const ReportProvenance& provenance) {
  return fmt::format(
      "<footer>\n<h2>Provenance</h2>\n<pre>{}</pre>\n<p>The key depends only on the input data, the engine version and "
      "the settings above: the same three give the same key.</p>\n</footer>\n",
      html_escape(provenance_text(provenance)));
}

}  // namespace

std::optional<Verdict> report_verdict(const ReportDoc& report) {
  std::optional<Verdict> verdict;
  for (const ReportItem& item : report.sections) {
    if (const auto* section = std::get_if<ReviewSection>(&item)) {
      verdict = combined_verdict(verdict.value_or(Verdict::NoData), section->review.verdict);
    }
  }
  return verdict;
}

std::string write_html_report(const ReportDoc& report) {
  std::string html = fmt::format(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>{} — QEB report</title>\n<style>{}</style>\n</head>\n<body>\n",
      html_escape(report.title), kReportStyle);
  html += page_header(report);
  if (const auto verdict = report_verdict(report)) {
    html += fmt::format("<div class=\"verdict {}\">{}</div>\n", verdict_class(*verdict), verdict_word(*verdict));
  }
  for (const ReportItem& item : report.sections) {
    html += std::visit([](const auto& section) { return to_html(section); }, item);
  }
  return html + page_footer(report.provenance) + "</body>\n</html>\n";
}

}  // namespace qeb
