#include <map>

#include "base/format.h"
#include "bench.h"
#include "core/classify/classify.h"
#include "core/primitives/decompose.h"
#include "core/segment/normals.h"
#include "core/segment/segment.h"
#include "core/segment/up_frame.h"
#include "core/sgraph/build.h"
#include "core/sgraph/descriptors.h"
#include "core/store/unpack.h"
#include "load_points.h"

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

void print_confusion(std::span<const float> truth, const Classes& predicted, ClassModel model) {
  std::map<std::pair<int, uint8_t>, size_t> counts;
  for (size_t i = 0; i < truth.size(); ++i) ++counts[{saturate_cast<int>(truth[i]), predicted[i]}];
  const Taxonomy taxonomy{model_info(model).class_template};
  for (const auto& [pair, count] : counts) {
    fmt::print("true={} predicted={} count={}\n", pair.first, taxonomy.class_name(pair.second), count);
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
  fmt::print("segments={} largest_share={:.3f}\n", segments.count, segments.largest_share);
  return points.size();
});

const Case kClassify("classify", "FILE MODEL", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
  const ClassModel model = QEB_TRY(parse_model(arguments[1]));
  const PointCloud cloud = QEB_TRY(load_points(arguments[0]));
  const auto points = positions_of(cloud.points);
  const auto colours = colours_of(cloud.points);
  const bool reads_segments = model == ClassModel::PowerlineDev;
  const Segmentation segments = reads_segments ? segment_with_retry(points, {}, kCoarseSegParams) : Segmentation();

  Progress progress;
  const auto classes = meter.measure([&] {
    return classify_points(points, colours, segments.labels, segments.count, column_of(cloud, "intensity"), model,
                           progress);
  });
  print_confusion(column_of(cloud, "classification"), classes.value(), model);
  return points.size();
});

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
