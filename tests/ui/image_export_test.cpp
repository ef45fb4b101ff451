#include "app/export/export_state.h"
#include "app/export/view_image.h"
#include "codec/image/image.h"
#include "os/file.h"
#include "support/clouds.h"
#include "ui/ui_test.h"

namespace qeb::test {
namespace {

using testing::StartsWith;

class ImageExportTest : public UiTest {
 protected:
  ImageExportTest() {
    ui.window_size = {800, 600};
    show_cloud(clustered_cloud(3000));
  }

  void wait_for_image() {
    ui.run_until([&] { return !app.exports->image; });
  }
};

TEST(SavedImageSize, FollowsTheViewportAndTheProjection) {
  const struct {
    gpu::Size viewport;
    bool orthographic;
    uint32_t max_texture;
    gpu::Size expected;
  } cases[] = {
      {{700, 500}, false, 16384, {1400, 1000}},  {{20, 0}, false, 16384, {64, 64}},
      {{1000, 2000}, true, 16384, {4096, 8192}}, {{500, 500}, true, 1024, {2048, 2048}},
      {{4000, 10}, true, 4096, {4096, 64}},
  };
  for (const auto& c : cases) EXPECT_EQ(saved_image_size(c.viewport, c.orthographic, c.max_texture), c.expected);
}

TEST_F(ImageExportTest, TheMenuSavesAPngWithoutAlphaAtTwiceTheViewport) {
  ui.dialog_answers = {files / "view.bmp"};
  ui.choose({"File", "Save Image…"});
  wait_for_image();
  EXPECT_EQ(ui.dialogs_shown.back().default_name, "qeb.png");

  const std::string file = must(os::read_file(files / "view.bmp"));
  constexpr size_t kColourTypeOffset = 25;
  ASSERT_THAT(file, StartsWith("\x89PNG"));
  EXPECT_EQ(file[kColourTypeOffset], 2);
  const DecodedImage image = must(decode_image(bytes_of(file)));
  EXPECT_EQ(image.width, 2 * app.view.viewport_px.width);
  EXPECT_TRUE(image.pixels == render_view_image(app, app.view.camera, {image.width, image.height})->rgba);
  EXPECT_THAT(status(), StartsWith(fmt::format("Saved {}×{} (", image.width, image.height)));
}

TEST_F(ImageExportTest, OneImageIsSavedAtATime) {
  start_image_export(app, files / "first.JPG");
  start_image_export(app, files / "second.png");
  EXPECT_EQ(status(), "An image export is already running…");
  wait_for_image();
  EXPECT_THAT(files.names(), testing::ElementsAre("first.JPG"));
  EXPECT_THAT(must(os::read_file(files / "first.JPG")), StartsWith("\xFF\xD8"));
}

TEST_F(ImageExportTest, ANewSceneEndsOnlyAnExportThatIsNotRenderedYet) {
  start_image_export(app, files / "rendered.png");
  while (!app.exports->image->encoder.running()) step_image_export(app);
  show_cloud(clustered_cloud(10));
  start_image_export(app, files / "unrendered.png");
  show_cloud(clustered_cloud(20));
  wait_for_image();
  EXPECT_THAT(files.names(), testing::ElementsAre("rendered.png"));
  EXPECT_THAT(app.messages.notice.value().text, testing::HasSubstr("unrendered.png was not saved"));
}

TEST_F(ImageExportTest, FailuresGoToTheStatusLineAlone) {
  start_image_export(app, files / "missing" / "view.png");
  wait_for_image();
  EXPECT_THAT(status(), StartsWith("Save failed: No such file"));

  device.set_error_handler([](const gpu::DeviceError&) {});
  app.view.viewport_px = {1'000'000, 10};
  start_image_export(app, files / "view.png");
  wait_for_image();
  EXPECT_EQ(status(), "Save failed (render)");
  EXPECT_FALSE(app.messages.notice);
}

// Share of the picture that white points cover.
double covered_share(const RenderedImage& image) {
  constexpr uint8_t kLit = 128;
  size_t covered = 0;
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    covered += std::min({image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]}) > kLit;
  }
  return static_cast<double>(covered) / static_cast<double>(image.width * image.height);
}

TEST_F(ImageExportTest, AnEnlargedPlanLooksLikeTheView) {
  constexpr size_t kSide = 120;
  PointCloud grid = make_cloud(kSide * kSide, [](size_t i) { return Vec3(i % kSide, i / kSide, 0) * 0.1f; });
  for (PackedPoint& point : grid.points) point.color = 0xFFFFFFFF;
  show_cloud(std::move(grid));
  OrbitCamera plan = app.view.camera;
  plan.look_along({6, 6, 0}, {0, 0, 1}, 1, 6);

  const gpu::Size view = app.view.viewport_px;
  const double in_view = covered_share(render_view_image(app, plan, view).value());
  ASSERT_GT(in_view, 0.2);
  const double enlarged = covered_share(render_view_image(app, plan, {8 * view.width, 8 * view.height}).value());
  EXPECT_NEAR(enlarged, in_view, 0.1 * in_view);
}

TEST_F(ImageExportTest, AnOrthographicRenderLeavesThePointBudgetAsItWas) {
  app.renderer.set_point_budget(1234);
  OrbitCamera plan = app.view.camera;
  plan.look_along({0, 0, 0}, {0, 0, 1}, 100, 80);
  EXPECT_TRUE(render_view_image(app, plan, {64, 64}));
  EXPECT_EQ(app.renderer.point_budget(), 1234u);
}

}  // namespace
}  // namespace qeb::test
