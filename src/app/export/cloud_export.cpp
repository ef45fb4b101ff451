#include "app/export/cloud_export.h"

#include "app/app.h"
#include "app/export/export_state.h"
#include "base/display.h"
#include "base/text.h"
#include "core/meshing/sampling.h"
#include "io/export/html_viewer.h"
#include "io/export/las_writer.h"
#include "io/export/table_writers.h"
#include "io/export/usda_writer.h"

namespace qeb {
namespace {

constexpr std::array<uint64_t, 3> kPointLimits{UINT64_MAX, 10'000'000, 1'000'000};  // By `exp_limit`.
constexpr uint64_t kOrientedSamples = 4'000'000;

bool takes_columns(ExportFormat format) { return format != ExportFormat::Usd && format != ExportFormat::Web; }

template <class T>
void add_labels(ExportCloud& cloud, bool wanted, std::string name, const PerPoint<T>& labels) {
  if (wanted && labels) cloud.label_columns.push_back({std::move(name), std::span<const T>(*labels)});
}

void add_chosen_columns(const App& app, ExportCloud& cloud) {
  const Labels& labels = app.scene.labels;
  add_labels(cloud, app.settings.exp_seg, "segment", labels.segment_labels);
  add_labels(cloud, app.settings.exp_class, "class", labels.class_labels);
  add_labels(cloud, app.exports->baseline_column, "classification_baseline", labels.classification_baseline);
  if (!app.scene.store) return;

  for (const AttributeColumn& column : app.scene.store->attributes) {
    const auto ticks_it = [&](const ScalarChoice& choice) { return choice.ticked && choice.name == column.name; };
    if (std::ranges::any_of(app.exports->scalar_choices, ticks_it)) {
      cloud.scalar_columns.push_back({column.name, column.values.slice()});
    }
  }
}

// Removes the columns that belong to other points, and returns their names.
std::vector<std::string> drop_stale_columns(ExportCloud& cloud) {
  std::vector<std::string> dropped;
  const auto is_stale = [&](const std::string& name, size_t length) {
    if (length != cloud.points.size()) dropped.push_back(name);
    return length != cloud.points.size();
  };
  std::erase_if(cloud.label_columns, [&](const LabelColumn& column) { return is_stale(column.name, column.size()); });
  std::erase_if(cloud.scalar_columns,
                [&](const ScalarColumn& column) { return is_stale(column.name, column.values.size()); });
  return dropped;
}

Result<uint64_t> write_in_chosen_format(const App& app, const fs::path& path, const ExportCloud& cloud) {
  switch (app.settings.exp_format) {
    case ExportFormat::Las: return write_las(path, cloud);
    case ExportFormat::Csv: return write_csv(path, cloud);
    case ExportFormat::Usd:
      return write_usda_cloud(path, cloud, app.settings.exp_usd_y_up ? UsdUpAxis::Y : UsdUpAxis::Z);
    case ExportFormat::Web: return write_html_viewer(path, scan_name(app.scene), cloud);
    default: return write_ply(path, cloud);
  }
}

void export_points(App& app, const fs::path& path, Points points, DVec3 origin) {
  const Prefs& settings = app.settings;
  const bool with_columns = takes_columns(settings.exp_format);
  ExportCloud cloud{.points = points,
                    .origin = origin,
                    .with_colours = settings.exp_colors && why_no_export_colours(app).empty(),
                    .limit = at(kPointLimits, settings.exp_limit)};
  if (with_columns) add_chosen_columns(app, cloud);
  const std::vector<std::string> omitted = drop_stale_columns(cloud);

  const Result<uint64_t> written = write_in_chosen_format(app, path, cloud);
  if (!written && with_columns) return app.messages.status("Export failed: {}", written.error().message());
  if (!written) return app.messages.notify_error("Export failed: {}", written.error().message());
  if (!omitted.empty()) {
    app.messages.notify_warning("Left out of the export, for not having one value per point: {}.",
                                fmt::join(omitted, ", "));
  }
  app.messages.status("Exported {} points » {}", format_thousands(*written), path);
}

void export_oriented_samples(App& app, const fs::path& path) {
  const OrientedSamples samples = splats_to_points(*app.scene.splats, kOrientedSamples);
  if (const Status written = write_ply_normals(path, samples); !written) {
    return app.messages.status("Export failed: {}", written.error().message());
  }
  app.messages.status("Exported {} oriented points » {}", format_thousands(samples.positions.size()), path);
}

}  // namespace

std::string scan_name(const SceneState& scene) {
  const bool named = scene.source_path && scene.source_path->has_stem();
  return named ? to_valid_utf8(scene.source_path->stem().native()) : "QEB scan";
}

void open_export_dialog(App& app) {
  ExportState& exports = *app.exports;
  exports.scalar_choices.clear();
  if (app.scene.store) {
    for (const AttributeColumn& column : app.scene.store->attributes) exports.scalar_choices.push_back({column.name});
  }
  const Labels& labels = app.scene.labels;
  app.settings.exp_oriented = false;
  app.settings.exp_seg &= labels.segment_labels != nullptr;
  app.settings.exp_class &= labels.class_labels != nullptr;
  exports.baseline_column &= labels.classification_baseline != nullptr;
  exports.dialog_open = true;
}

uint64_t export_ceiling(ExportFormat format) {
  if (format == ExportFormat::Usd) return kMaxUsdaPoints;
  return format == ExportFormat::Web ? kMaxViewerPoints : UINT64_MAX;
}

void choose_export_format(App& app, ExportFormat format) {
  const uint64_t ceiling = export_ceiling(format);
  app.settings.exp_format = format;
  if (app.scene.point_count() <= ceiling) return;
  const auto fitting = std::ranges::find_if(kPointLimits, [&](uint64_t limit) { return limit <= ceiling; });
  app.settings.exp_limit = fitting - kPointLimits.begin();
}

uint64_t export_point_count(const App& app) {
  return std::min(app.scene.point_count(), at(kPointLimits, app.settings.exp_limit));
}

bool exports_oriented_samples(const App& app) {
  return app.settings.exp_oriented && app.scene.splats && !app.scene.store;
}

std::string_view why_no_export_colours(const App& app) {
  if (!app.scene.store || app.scene.store->has_colours) return "";
  return "The file of this cloud gives no colours, so none are written: the grey it is drawn in is not its own.";
}

void export_point_cloud(App& app, const fs::path& path) {
  const SceneState& scene = app.scene;
  if (exports_oriented_samples(app)) return export_oriented_samples(app, path);
  if (scene.store) return export_points(app, path, scene.store->points.slice(), scene.store->origin);
  if (scene.splats) return export_points(app, path, pack_points(*scene.splats).points, scene.splats->origin);
  app.messages.status("No data to export.");
}

}  // namespace qeb
