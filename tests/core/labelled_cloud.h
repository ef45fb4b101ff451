#pragma once

#include <algorithm>

#include "core/class_share.h"
#include "core/classify/classify.h"
#include "core/demo/demo_scene.h"
#include "core/segment/segment.h"
#include "core/store/unpack.h"

namespace qeb::test {

// A cloud whose true classes are known, for judging a model.
struct LabelledCloud {
  std::vector<PackedPoint> points;
  std::vector<float> intensities;
  std::vector<float> truth;

  // A part of a scene is quicker to classify than the whole.
  explicit LabelledCloud(const PointCloud& cloud, Vec2 low = Vec2(-kInfinity), Vec2 high = Vec2(kInfinity)) {
    const auto all_intensities = find_attribute(cloud.attributes, "intensity")->values.slice();
    const auto all_truth = find_attribute(cloud.attributes, "classification")->values.slice();
    for (size_t i = 0; i < cloud.points.size(); ++i) {
      if (const Vec2 place = cloud.points[i].pos; place != glm::clamp(place, low, high)) continue;
      points.push_back(cloud.points[i]);
      intensities.push_back(all_intensities[i]);
      truth.push_back(all_truth[i]);
    }
  }

  Segmentation segment() const { return segment_with_retry(positions_of(points), {}, kCoarseSegParams); }

  Classes classify(ClassModel model, const Segmentation& segments = {}, UpAxis up = UpAxis::Z) const {
    Progress progress;
    return classify_points(positions_of(points), colours_of(points), segments.labels, segments.count, intensities,
                           model, up, progress)
        .value();
  }

  // The share of the points of some true classes that were given one of the wanted classes.
  double found(const Classes& classes, const std::vector<int>& true_classes, const std::vector<int>& wanted) const {
    const auto judged = [&](float true_class) {
      return std::ranges::count(true_classes, static_cast<int>(true_class)) > 0;
    };
    return share_given(truth, judged, classes, wanted);
  }
};

}  // namespace qeb::test
