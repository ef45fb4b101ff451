#include "core/streetscape/streets.h"

#include "core/streetscape/passes.h"
#include "core/streetscape/rules.h"

namespace qeb {
namespace {

Classes street_signs_and_context(const StreetModel& model, const StreetSettings& settings, float sign_threshold) {
  auto [classes, sign_scores] = label_street_reps(model, street_rep_features_all(model), sign_threshold);
  if (settings.postprocess) smooth_classes(vote_grid(model.reps), classes, &street_vote);
  if (settings.sign_recovery) sign_recovery(model, classes, sign_scores, sign_threshold);
  if (settings.sign_filter) sign_filter(model, classes, settings.sign_limits);
  return classes;
}

}  // namespace

Classes classify_streets(Positions points, std::span<const float> intensities, Vec3 up, double sign_threshold) {
  const StreetSettings settings = street_settings();
  const StreetModel model = street_ground_and_features(points, intensities, up, settings);
  const Classes rep_classes = street_signs_and_context(model, settings, sign_threshold);
  Classes classes(points.size());
  spread_to_points(model.reps, rep_classes, street_class::Others, points, classes);
  return classes;
}

}  // namespace qeb
