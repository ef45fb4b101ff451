#include "core/classify/classify.h"

#include "core/classify/aerial.h"
#include "core/classify/segment_rules.h"
#include "core/classify/up_axis.h"
#include "core/powerline/corridor.h"
#include "core/powerline/settings.h"
#include "core/streetscape/streets.h"

namespace qeb {

std::optional<Classes> classify_points(Positions points, std::span<const Vec3> colours,
                                       std::span<const uint32_t> labels, size_t seg_count,
                                       std::span<const float> intensities, ClassModel model, UpAxis up,
                                       Progress& progress) {
  if (progress.cancelled()) return std::nullopt;
  const auto detected_up = [&] { return detect_up_axis(points, colours, labels, seg_count); };
  // Those that take the scene's up see it in the display frame, whose Z is up. Its axes only trade places and signs
  // with those of the data, so nothing is rounded, and every grid of a model lies over the scene as it lies over the
  // same scene stored Z up.
  std::vector<Vec3> shown;
  if (model_info(model).takes_scene_up && up != UpAxis::Z) {
    shown = to_display(up, points);
    points = shown;
  }
  Classes classes;
  switch (model) {
    case ClassModel::PowerlineDev:
      return classify_powerlines(points, labels, seg_count, detected_up(), pl_cond_thresh(), progress);
    case ClassModel::Powerline:
      classes = classify_ground_segments(points, colours, labels, seg_count, detected_up());
      break;
    case ClassModel::Indoor: classes = classify_indoor(points, colours, kZUp); break;
    case ClassModel::OutdoorLidar: classes = classify_aerial(points, kZUp, &aerial_forest()); break;
    case ClassModel::StreetscapeDev:
      classes = classify_streets(points, intensities, kZUp, street_sign_threshold());
      break;
  }
  progress.set_fraction(1);
  return classes;
}

}  // namespace qeb
