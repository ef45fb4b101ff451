#include "app/placing/alignment.h"
#include "base/format.h"
#include "base/text.h"
#include "bench.h"
#include "core/analyze/denoise.h"
#include "core/analyze/deviation.h"
#include "core/analyze/registration.h"
#include "core/lod/build.h"
#include "core/lod/sample.h"
#include "core/meshing/reconstruct.h"
#include "core/scene/placement.h"
#include "core/store/unpack.h"
#include "load_points.h"

namespace qeb::bench {
namespace {

const Case kCompare("compare", "FILE REFERENCE", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
  const PointCloud measured = QEB_TRY(load_points(arguments[0]));
  PointCloud reference = QEB_TRY(load_points(arguments[1]));
  for (PackedPoint& point : reference.points) point.pos = reference.world_position(point.pos) - measured.origin;

  Progress progress;
  const auto comparison =
      meter.measure([&] { return compare_with_cloud(measured.points, reference.points, 0.05f, progress); });
  fmt::print("mean={:.4f} p95={:.4f} max={:.4f}\n", comparison->stats.mean, comparison->stats.p95,
             comparison->stats.max);
  return measured.points.size();
});

// The registration of the Align window, of MOVING onto REFERENCE, after turning MOVING about the up axis through the
// middle of its bounds. The printed motion x ↦ R x + T maps MOVING as it was read onto REFERENCE, for positions taken
// from the whole kilometre nearest to the reference's origin: files in local coordinates keep their own frame, and a
// georeferenced one takes the nearest corner of its kilometre square. About the files' zero, millions of metres off,
// the round-off of a rotation in single precision would read as a translation of decimetres.
Result<uint64_t> register_case(Arguments arguments, Meter& meter) {
  const auto yaw = arguments.size() > 2 ? parse_number<float>(arguments[2]) : 0.0f;
  if (!yaw || !std::isfinite(*yaw)) return fail("the turn must be a number of degrees, not {}", arguments[2]);
  PointCloud moving = QEB_TRY(load_points(arguments[0]));
  const PointCloud reference = QEB_TRY(load_points(arguments[1]));
  for (PackedPoint& point : moving.points) point.pos = Vec3(moving.world_position(point.pos) - reference.origin);
  const Placement turn{.yaw_deg = *yaw, .pivot = bounds_of(moving.points).centre()};
  moving.points = place_points(moving.points, turn);

  Progress progress;
  const RegistrationSettings settings{.overlap = AlignSettings{}.align_overlap};
  const auto checked = meter.measure(
      [&] { return register_and_check(moving.points, reference.points, {}, settings, progress).value(); });

  // The turn about p, then the fit, composed in double about the reference's origin, then taken to the printed frame.
  constexpr double kFrameMetres = 1000;
  const Registration& fit = checked.registration;
  const glm::dquat turned(placement_rotation(turn));
  const glm::dquat fitted(fit.rotation);
  const glm::dquat rotation = fitted * turned;
  const DVec3 pivot(turn.pivot);
  const DVec3 from_frame = reference.origin - glm::round(reference.origin / kFrameMetres) * kFrameMetres;
  const DVec3 translation =
      fitted * (pivot - turned * pivot) + DVec3(fit.translation) + from_frame - rotation * from_frame;
  meter.report(fmt::format("converged={:d} trusted={:d} yaw={:.3f} translation={:.4f},{:.4f},{:.4f}", fit.converged,
                           checked.check.trusted(), to_degrees(glm::eulerAngles(rotation).z), translation.x,
                           translation.y, translation.z));
  return moving.points.size();
}

const Case kRegister("register", "MOVING REFERENCE [YAW_DEGREES]", register_case);

const Case kDenoise("denoise", "FILE", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
  const PointCloud cloud = QEB_TRY(load_points(arguments[0]));
  const auto keep = meter.measure([&] { return denoise_points(cloud.points, {}); });
  fmt::print("removed={}\n", std::ranges::count(keep, 0));
  return cloud.points.size();
});

const Case kMesh("mesh", "FILE", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
  constexpr uint64_t kPointBudget = 500'000;
  const PointStore store = QEB_TRY(build_point_store(QEB_TRY(load_points(arguments[0]))));
  const PointCloud sample = sample_store_by_lod(store, kPointBudget);
  const auto positions = positions_of(sample.points);
  const auto colours = parallel_map(positions.size(), [&](size_t i) { return rgb_of(sample.points[i].color); });
  const auto mesh = meter.measure([&] { return clean_mesh(positions, colours, sample.origin, {}); });
  if (!mesh) return fail("the points gave no surface");
  fmt::print("triangles={}\n", mesh->triangle_count());
  return positions.size();
});

}  // namespace
}  // namespace qeb::bench
