#include <cstdlib>
#include <numbers>

#include "app/app.h"
#include "app/review/components.h"
#include "app/review/review_state.h"
#include "app/review/selection.h"
#include "app/scene/install.h"
#include "bench.h"
#include "gui/context.h"
#include "ui/frame.h"

namespace qeb::bench {
namespace {

constexpr uint32_t kColumns = 160;
constexpr uint32_t kRows = 150;
constexpr uint32_t kPatchSide = 4;
constexpr size_t kLassoCorners = 600;
constexpr Vec2 kWindowSize{1440, 900};

struct NoDesktop : gui::Platform {
  std::optional<fs::path> choose_file(const gui::FileRequest&) override { return std::nullopt; }
  double current_time() override { return 0; }
  std::string clipboard() override { return {}; }
  void set_clipboard(const std::string&) override {}
};

// Small patches a metre apart, each of which becomes a component.
PointCloud patchwork() {
  PointCloud cloud;
  for (uint32_t patch = 0; patch < kColumns * kRows; ++patch) {
    for (uint32_t i = 0; i < kPatchSide * kPatchSide; ++i) {
      const Vec2 place = Vec2(patch % kColumns, patch / kColumns) + 0.12f * Vec2(i % kPatchSide, i / kPatchSide);
      cloud.points.push_back({Vec3(place, 0), 0xFFFFFFFF});
    }
  }
  cloud.set_bounds(bounds_of(cloud.points));
  return cloud;
}

std::vector<Vec2> round_lasso(const View& view) {
  std::vector<Vec2> lasso;
  for (size_t i = 0; i < kLassoCorners; ++i) {
    const float angle = 2 * std::numbers::pi_v<float> * i / kLassoCorners;
    lasso.push_back(view.viewport_min + view.viewport_size * (0.5f + 0.3f * Vec2(std::cos(angle), std::sin(angle))));
  }
  return lasso;
}

// A lasso over 24,000 components, together with the layout of the next frame: the whole window with the review panel.
Result<uint64_t> review(Arguments, Meter& meter) {
  setenv("QEB_PRIM_NMAX", std::to_string(kColumns * kRows).c_str(), 1);
  auto device = QEB_TRY(gpu::Device::create());
  App app(device, gpu::Format::Bgra8Unorm);
  app.self_test = true;  // Leaves the user's preferences alone.
  NoDesktop desktop;
  gui::Context context(desktop);
  double now = 0;
  const auto run_frame = [&] { context.run_frame({.size = kWindowSize, .time = now += 1}, [&] { ui::update(app); }); };

  install_dataset(app, QEB_TRY(make_dataset("patchwork", patchwork())), now);
  app.scene.labels.set_segments(share(std::vector<uint32_t>(app.scene.point_count(), 0)), 1);
  start_decompose_job(app, {GroupingSource::Kind::Segments});
  while (app.scene.jobs.decomposition.running()) run_frame();
  run_frame();
  const ReviewGrid* grid = app.scene.review->open_grid();
  if (!grid || grid->size() != kColumns * kRows) return fail("{} components were built", grid ? grid->size() : 0);

  const std::vector<Vec2> lasso = round_lasso(app.view);
  meter.measure([&] {
    lasso_pick_components(app, lasso, false);
    run_frame();
  });
  if (grid->picked.size() == 0) return fail("the lasso picked nothing");
  return grid->size();
}

const Case kReview("review", "", review);

}  // namespace
}  // namespace qeb::bench
