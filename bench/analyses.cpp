#include <cmath>
#include <map>

#include "base/format.h"
#include "base/text.h"
#include "base/xorshift.h"
#include "bench.h"
#include "core/classify/aerial.h"
#include "core/classify/classify.h"
#include "core/classify/ground_grid.h"
#include "core/classify/point_features.h"
#include "core/primitives/decompose.h"
#include "core/scene/up_axis.h"
#include "core/segment/normals.h"
#include "core/segment/segment.h"
#include "core/segment/size_stats.h"
#include "core/segment/up_frame.h"
#include "core/sgraph/build.h"
#include "core/sgraph/descriptors.h"
#include "core/store/unpack.h"
#include "load_points.h"
#include "os/file.h"

namespace qeb::bench {
namespace {

std::span<const float> column_of(const PointCloud& cloud, std::string_view name) {
  const AttributeColumn* column = find_attribute(cloud.attributes, name);
  return column ? column->values.slice() : std::span<const float>();
}

Result<ClassModel> parse_model(std::string_view word) {
  if (word == "indoor") return ClassModel::Indoor;
  if (word == "aerial") return ClassModel::OutdoorLidar;
  if (word == "street") return ClassModel::StreetscapeDev;
  if (word == "powerline") return ClassModel::PowerlineDev;
  return fail("the model is one of indoor, aerial, street and powerline");
}

// The words for the choices of the Up axis, in their order.
constexpr std::array<std::string_view, kUpAxisCount> kUpAxisWords = {"z", "y", "-y", "x", "-z"};

Result<UpAxis> parse_up_axis(std::string_view word) {
  const auto found = std::ranges::find(kUpAxisWords, word);
  if (found == kUpAxisWords.end()) return fail("the up axis is one of z, y, -y, x and -z");
  return static_cast<UpAxis>(found - kUpAxisWords.begin());
}

// How many points of each true class got each class; with `near_ground`, also how many of those it marks.
void print_confusion(std::span<const float> truth, const Classes& predicted, ClassModel model,
                     const std::vector<bool>& near_ground = {}) {
  std::map<std::pair<int, uint8_t>, std::pair<size_t, size_t>> counts;
  for (size_t i = 0; i < truth.size(); ++i) {
    auto& [count, near] = counts[{saturate_cast<int>(truth[i]), predicted[i]}];
    ++count;
    near += !near_ground.empty() && near_ground[i];
  }
  const Taxonomy taxonomy{model_info(model).class_template};
  for (const auto& [pair, count] : counts) {
    fmt::print("true={} predicted={} count={}", pair.first, taxonomy.class_name(pair.second), count.first);
    fmt::print("{}\n", near_ground.empty() ? "" : fmt::format(" near_ground={}", count.second));
  }
}

const Case kNormals("normals", "FILE", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
  constexpr size_t kTargetReps = 600'000;
  const auto points = positions_of(QEB_TRY(load_points(arguments[0])).points);
  return meter.measure([&] { return estimate_normals(points, kTargetReps); }).size();
});

const Case kSegment("segment", "FILE", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
  const auto points = positions_of(QEB_TRY(load_points(arguments[0])).points);
  const Segmentation segments = meter.measure([&] { return segment_with_retry(points, {}, kCoarseSegParams); });
  fmt::print("segments={} median_points={} largest_share={:.3f}\n", segments.count,
             segment_size_stats(segments.labels, segments.count).median, segments.largest_share);
  return points.size();
});

// UP is the Up axis that the models which take the scene's up are given; the power-line model finds its own.
const Case kClassify("classify", "FILE MODEL [UP]", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
  const ClassModel model = QEB_TRY(parse_model(arguments[1]));
  const UpAxis up = arguments.size() > 2 ? QEB_TRY(parse_up_axis(arguments[2])) : UpAxis::Z;
  const PointCloud cloud = QEB_TRY(load_points(arguments[0]));
  const auto points = positions_of(cloud.points);
  const auto colours = colours_of(cloud.points);
  const bool reads_segments = model == ClassModel::PowerlineDev;
  const Segmentation segments = reads_segments ? segment_with_retry(points, {}, kCoarseSegParams) : Segmentation();

  Progress progress;
  const auto classes = meter.measure([&] {
    return classify_points(points, colours, segments.labels, segments.count, column_of(cloud, "intensity"), model, up,
                           progress);
  });
  print_confusion(column_of(cloud, "classification"), classes.value(), model);
  return points.size();
});

// The ground under every point, from the points that the file classes as ground: lowest-point grids of growing cells,
// the finest that has ground within a cell of the point, so that the middle of a wide roof still finds the streets
// around it. Not a number where no ground point is in reach.
std::vector<float> true_ground_heights(Positions points, std::span<const float> truth) {
  constexpr float kAsprsGround = 2;
  constexpr std::array kCellsMetres = {kLowestGroundCellMetres, 4 * kLowestGroundCellMetres,
                                       16 * kLowestGroundCellMetres};
  std::vector<Vec3> ground;
  for (size_t i = 0; i < truth.size(); ++i)
    if (truth[i] == kAsprsGround) ground.push_back(points[i]);
  std::vector<GroundGrid> grids;
  for (const float cell : kCellsMetres) grids.push_back(build_ground_grid(ground, kZUp, cell));

  const auto in_reach = [](const GroundGrid& grid, Vec3 position) {
    const CellKey key = plan_key(grid.frame, grid.cell, position);
    for (int i = 0; i < 9; ++i)
      if (grid.cells.find(offset_key(key, i / 3 - 1, i % 3 - 1))) return true;
    return false;
  };
  std::vector<float> heights(points.size(), kNan);
  for (size_t i = 0; i < points.size(); ++i) {
    const auto grid = std::ranges::find_if(grids, [&](const GroundGrid& g) { return in_reach(g, points[i]); });
    if (grid != grids.end()) heights[i] = ground_height_at(*grid, points[i]);
  }
  return heights;
}

// Compares the aerial model with a forest read from FOREST, the text that scripts/fit_aerial_forest.py writes, to the
// classes of the file. A point is marked when the model's ground puts its representative within 0.5 m of the ground
// while it lies at least 0.5 m above the file's own ground: a roof or a canopy that the ground was laid over, which
// height cannot tell from the ground.
const Case kClassifyWithForest(
    "classify-forest", "FILE FOREST", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
      constexpr float kNearGroundMetres = 0.5f;
      const PointCloud cloud = QEB_TRY(load_points(arguments[0]));
      const RandomForest forest = QEB_TRY(
          context(read_forest(QEB_TRY(os::read_file(arguments[1])), kAerialValueCount), "reading {}", arguments[1]));
      const auto points = positions_of(cloud.points);
      const Classes classes = meter.measure([&] { return classify_aerial(points, kZUp, &forest); });

      const auto truth = column_of(cloud, "classification");
      const std::vector<float> true_ground = true_ground_heights(points, truth);
      const AerialReps reps = aerial_reps(points, kZUp);
      std::vector<bool> on_grid(points.size());
      for (size_t i = 0; i < points.size(); ++i)
        on_grid[i] = reps.rep_of[i] != kNoIndex &&
                     reps.features[reps.rep_of[i]].height_above_ground < kNearGroundMetres &&
                     points[i].z - true_ground[i] >= kNearGroundMetres;
      print_confusion(truth, classes, ClassModel::OutdoorLidar, on_grid);
      return points.size();
    });

// The ASPRS classes 1 (unclassified) to 6 (building) have a count each, and all others share the last.
constexpr size_t kCountedClasses = 7;

// The plan direction in which SLOPE tilts a survey: off both axes of the ground grid, so that its cells meet the
// slope as they meet most hillsides.
constexpr double kSlopeBearingRadians = 0.5236;  // 30°

// Writes to OUT a row of little-endian f32 for each representative of the aerial model: the values that its forest
// tests, then how many of the representative's points the file puts in each counted class, and prints the area of
// the points in plan. It works on a share of the points, drawn at random but the same every time, so that a dense
// survey can stand in for a sparser one. SLOPE, a rise per metre, raises every point by that rise over its plan
// distance along one bearing, so that a flat survey can stand in for one on a hillside: the ground becomes a plane of
// that slope, and walls, which keep their plan positions, stay vertical.
Result<uint64_t> aerial_features_case(Arguments arguments, Meter& meter) {
  using Row = std::array<float, kAerialValueCount + kCountedClasses>;
  const auto share = parse_number<double>(arguments[1]);
  if (!(share > 0 && share <= 1)) return fail("the share is a number above 0 and at most 1");
  const auto slope = arguments.size() > 3 ? parse_number<double>(arguments[3]) : 0.0;
  if (!(slope >= 0 && slope <= 10)) return fail("the slope is a rise per metre from 0 to 10");
  const double rise_x = *slope * std::cos(kSlopeBearingRadians);
  const double rise_y = *slope * std::sin(kSlopeBearingRadians);
  const PointCloud cloud = QEB_TRY(load_points(arguments[0]));
  const auto all_classes = column_of(cloud, "classification");
  if (all_classes.empty()) return fail("{} has no classes", arguments[0]);

  std::vector<Vec3> points;
  std::vector<float> truth;
  uint64_t draw = 0x9e3779b97f4a7c15;
  for (size_t i = 0; i < cloud.points.size(); ++i) {
    if (static_cast<double>(xorshift64(draw) >> 11) * 0x1p-53 >= *share) continue;
    const Vec3 p = cloud.points[i].pos;
    points.push_back({p.x, p.y, static_cast<float>(p.z + rise_x * p.x + rise_y * p.y)});
    truth.push_back(all_classes[i]);
  }
  const AerialReps reps = meter.measure([&] { return aerial_reps(points, kZUp); });
  const Bounds bounds = bounds_of(points);
  fmt::print("plan_area={:.1f}\n", (bounds.max.x - bounds.min.x) * (bounds.max.y - bounds.min.y));

  std::vector<Row> rows(reps.features.size());
  for (size_t rep = 0; rep < rows.size(); ++rep) std::ranges::copy(aerial_values(reps, rep), rows[rep].begin());
  for (size_t i = 0; i < points.size(); ++i) {
    if (reps.rep_of[i] == kNoIndex) continue;
    const auto asprs = saturate_cast<int>(truth[i]);
    const size_t counted = asprs >= 1 && asprs < static_cast<int>(kCountedClasses) ? asprs - 1 : kCountedClasses - 1;
    ++rows[reps.rep_of[i]][kAerialValueCount + counted];
  }
  QEB_TRY(os::write_file(arguments[2], bytes_of(rows)));
  return points.size();
}

const Case kAerialFeatures("features", "FILE SHARE OUT [SLOPE]", aerial_features_case);

const Case kDecompose("decompose", "FILE", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
  const auto points = positions_of(QEB_TRY(load_points(arguments[0])).points);
  Progress progress;
  const auto scene = meter.measure([&] { return decompose_primitives(points, kZUp, prim_settings(), progress); });
  if (!scene) return fail("the cloud has no usable points");
  fmt::print("reps={} components={} cylinders={}\n", scene->reps.size(), scene->supers.size(),
             scene->cylinder_tally.accepted);
  return points.size();
});

const Case kSceneGraph("sgraph", "FILE", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
  const auto points = positions_of(QEB_TRY(load_points(arguments[0])).points);
  Progress progress;
  const auto scene = decompose_primitives(points, kZUp, prim_settings(), progress);
  if (!scene) return fail("the cloud has no usable points");
  const SceneGraph graph = meter.measure([&] { return build_sgraph(*scene, points, {}, 0, {}, progress); });
  meter.measure([&] { return sgraph_descriptors(graph); });
  fmt::print("objects={} relations={} spaces={}\n", graph.objects.size(), graph.relations.size(), graph.spaces.size());
  return points.size();
});

}  // namespace
}  // namespace qeb::bench
