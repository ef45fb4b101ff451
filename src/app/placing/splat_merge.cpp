#include "app/placing/splat_merge.h"

#include "app/app.h"
#include "app/project/project.h"
#include "app/scene/install.h"
#include "base/display.h"
#include "core/analyze/splat_merge.h"
#include "io/load.h"

namespace qeb {

struct SplatMergeJobResult {
  Result<SplatMergeOutput> output;
};

namespace {

constexpr uint64_t kPerMilleAfterReading = 350;

Result<SplatMergeOutput> splat_merge_job(const SplatSet& first, const fs::path& path, AlignSettings settings,
                                         Progress& progress) {
  const auto data = load_file(path, progress);
  QEB_TRY(progress.check_cancelled());
  if (!data) return fail("Could not read {}: {}", path, data.error().chain());
  const auto* second = std::get_if<SplatSet>(&*data);
  if (!second) {
    return fail(
        "{} is not a gaussian-splat file — it read as ordinary geometry. Splat merging needs a trained .ply or .spz.",
        path);
  }

  progress.total = Progress::kPerMille;
  progress.done = kPerMilleAfterReading;
  auto output = settings.merge_register ? align_and_merge_splats(first, *second, {.overlap = settings.align_overlap})
                                        : merge_splat_sets({first, *second});
  if (!output) return fail("Neither capture held any splats, so there was nothing to merge.");
  return *std::move(output);
}

std::string registration_note(const std::optional<Registration>& registration) {
  if (!registration) return "";
  const float percent = registration->inlier_fraction * 100;
  if (registration->inlier_fraction >= kReliableInlierFraction) {
    return fmt::format(" Registered at RMS {:.3f} m over {:.0f}% inliers.", registration->rms, percent);
  }
  return fmt::format(
      " Registration matched only {:.0f}% of the second capture, so its placement is unreliable — the two may not "
      "overlap.",
      percent);
}

void install_merged(App& app, SplatMergeOutput output, double now) {
  constexpr std::string_view kHarmonicsNote =
      " Higher-order spherical harmonics were dropped, because a registration is a rotation — the view-dependent sheen "
      "is gone; the colour is not.";
  const std::string count = format_thousands(output.merged.count);
  const ViewSphere sphere = sphere_around(output.merged.bounds());
  install_dataset(app, {fmt::format("Merged splats ({})", count), std::move(output.merged), sphere}, now);
  app.messages.status("Merged {} scenes into {} splats.{}{}", output.scene_count, count,
                      registration_note(output.registration), output.sh_dropped ? kHarmonicsNote : "");
}

}  // namespace

void start_splat_merge(App& app, const fs::path& second_capture, IfUnsaved if_unsaved) {
  SceneState& scene = app.scene;
  if (scene.jobs.splat_merge.running()) return;
  if (!scene.splats) return app.messages.notify_warning("Load a splat scene first.");
  if (if_unsaved == IfUnsaved::Ask && has_unsaved_changes(app)) {
    return request_confirmation(app, pending::MergeSplats{second_capture});
  }
  const auto job = [first = scene.splats, second_capture, settings = app.aligning](Progress& progress) {
    return SplatMergeJobResult{splat_merge_job(*first, second_capture, settings, progress)};
  };
  scene.jobs.splat_merge.start("qeb-splat-merge", job, 0);
  app.messages.status("Merging splat captures…");
}

void poll_splat_merge(App& app, double now) {
  auto polled = app.scene.jobs.splat_merge.poll();
  if (!polled.ended()) return;
  if (polled.result && polled.result->output) return install_merged(app, *std::move(polled.result->output), now);
  if (polled.cancel_requested) return app.messages.status("Merge cancelled.");
  app.messages.notify_error("{}", polled.result ? polled.result->output.error().chain() : "The splat merge failed.");
}

}  // namespace qeb
