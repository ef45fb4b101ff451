#include "app/app_fixture.h"
#include "app/colour/legend.h"
#include "app/colour/point_colours.h"
#include "app/prefs/prefs_file.h"
#include "app/scene/layers.h"
#include "app/view/picking.h"
#include "app/view/quality.h"
#include "base/display.h"
#include "core/colour/palette.h"

namespace qeb {
namespace {

using Viewing = test::AppTest;

// A sloping sheet whose second field has the categories 0, 1 and 2.
PointCloud ramp_cloud() {
  PointCloud cloud = test::make_cloud(3600, [](size_t i) { return Vec3(i % 60, i / 60, i % 60 / 4.0f); });
  LargeVector<float> kinds(cloud.points.size());
  for (size_t i = 0; i < kinds.size(); ++i) kinds[i] = static_cast<float>(i / 1200);
  cloud.attributes.push_back({"kind", std::move(kinds)});
  return cloud;
}

TEST_F(Viewing, EcoChosenOnTheSoftwareDeviceKeepsItsPointBudgetInLaterRuns) {
  constexpr uint64_t kEcoBudget = 3'000'000;
  EXPECT_EQ(matching_quality_preset(app.settings), QualityPreset::Eco);
  EXPECT_EQ(app.renderer.point_budget(), kEcoBudget);
  save_prefs(app.settings);
  EXPECT_EQ(App(device, gpu::Format::Rgba8Unorm).renderer.point_budget(), kEcoBudget);

  const test::ScopedEnv asked("QEB_LOD_BUDGET", "500000");
  EXPECT_EQ(App(device, gpu::Format::Rgba8Unorm).renderer.point_budget(), 500'000u);
}

TEST_F(Viewing, APickFindsThePointUnderThePointerForEveryUpAxis) {
  install(test::make_cloud(27, [](size_t i) { return Vec3(i % 3, i / 3 % 3 * 1.7f, i / 9 * 2.3f) + Vec3(900); }));
  step_arrival_glide(app.view, 10);
  app.view.viewport_min = {200, 40};
  for (size_t axis = 0; axis < kUpAxisNames.size(); ++axis) {
    set_up_axis(app, up_axis_from_index(axis));
    const Vec3 corner = to_data(app.scene.up_axis, app.scene.display_bounds().max);
    EXPECT_EQ(pick_point_at_cursor(app, ScreenProjection(app).project(corner).value() + Vec2(2, -2)), corner) << axis;
    EXPECT_FALSE(pick_point_at_cursor(app, {205, 45}));
  }
}

TEST_F(Viewing, EveryColouringDrawsAlikeResidentAndStreamed) {
  const auto pictures = [&] {
    install(ramp_cloud());
    app.scene.derived.point_normals = share(std::vector(3600, Vec3(0, 1, 0)));
    app.scene.derived.deviation = {share(std::vector(3600, 0.5f)), {.p95 = 1}};
    std::vector<std::vector<uint8_t>> taken;
    for (const ColourMode mode : {ColourMode::height(), ColourMode::normals(), ColourMode::deviation(),
                                  ColourMode::rgb(), ColourMode::field(0), ColourMode::field(1)}) {
      choose_colour_mode(app, mode);
      taken.push_back(picture());
    }
    toggle_field_value(app, 1);
    taken.push_back(picture());
    return taken;
  };
  const auto resident = pictures();
  EXPECT_EQ(std::set(resident.begin(), resident.end()).size(), resident.size()) << "each colouring shows";
  const test::ScopedEnv no_room("QEB_GPU_BUDGET_MB", "0");
  EXPECT_TRUE(pictures() == resident);
  EXPECT_TRUE(app.renderer.is_streaming());
}

TEST_F(Viewing, HeightColoursAndTheirKeyFollowTheUpAxis) {
  install(ramp_cloud());
  choose_colour_mode(app, ColourMode::height());
  EXPECT_EQ(view_legend(app.scene)->hi, 14.75f);
  set_up_axis(app, UpAxis::NegativeY);
  EXPECT_EQ(view_legend(app.scene)->hi, 59);
  EXPECT_EQ(point_colour_source(app).colour_of(0), colour_ramp(1));
  EXPECT_EQ(point_colour_source(app).colour_of(3599), Rgb8(40, 60, 180));
}

TEST_F(Viewing, HeightColoursKeepToTheirKeyWhenALayerRaisesTheScene) {
  install(ramp_cloud());
  choose_colour_mode(app, ColourMode::height());
  load(folder.write("mast.xyz", "30 30 0\n30 30 50\n"), LoadAs::Layer);
  EXPECT_EQ(view_legend(app.scene)->hi, 50);
  const auto shown = picture();
  recolour_points(app);
  EXPECT_TRUE(shown == picture());
}

TEST_F(Viewing, HiddenAndSoloClassesLeaveTheView) {
  install(test::clustered_cloud(3));
  app.scene.labels.set_classes(share<uint8_t>({0, 1, 200}));
  toggle_overlay(app, LabelOverlay::Classes);
  const auto drawn = [&] {
    const PointColourFn colour_of = point_colour_source(app).colour_of;
    return std::vector{colour_of(0).has_value(), colour_of(1).has_value(), colour_of(2).has_value()};
  };
  app.scene.labels.class_layers.set_hidden(1, true);
  EXPECT_EQ(drawn(), (std::vector{true, false, true}));
  app.scene.labels.class_layers.solo = 1;
  EXPECT_EQ(drawn(), (std::vector{false, true, false}));
}

TEST_F(Viewing, TheFrameCarriesTheCutTheGridAndWhatIsShown) {
  install(ramp_cloud());
  app.settings.show_grid = true;
  const auto frame = [&] { return frame_params(app, app.view.camera, {160, 120}); };
  EXPECT_FALSE(frame().slab_on);

  toggle_section_tool(app);
  const SectionPlane plane = app.scene.section_plane().value();
  const FrameParams in_scene = frame();
  EXPECT_TRUE(in_scene.slab_on && in_scene.show_grid);
  EXPECT_EQ(in_scene.slab_normal, plane.normal);
  EXPECT_EQ(in_scene.slab_offset, glm::dot(plane.centre, plane.normal));
  EXPECT_EQ(in_scene.slab_half, app.scene.section.slab / 2);
  toggle_view_2d(app);
  EXPECT_FALSE(frame().slab_on || frame().show_grid) << "the flat view cuts by its clip planes and has no ground";

  for (const auto& [radius, spacing] : {std::pair(5.0f, 1.0f), {12, 2}, {30, 5}, {40, 10}, {0, 1e-4f}}) {
    app.scene.view_sphere.radius = radius;
    EXPECT_FLOAT_EQ(frame().grid_spacing, spacing) << radius;
  }
}

TEST_F(Viewing, AMeshAloneLeavesTheCloudShown) {
  load(folder.write("wall.obj", "v 0 0 0\nv 8 0 0\nv 0 0 8\nf 1 2 3\n"));
  ASSERT_EQ(app.scene.items.size(), 1u);
  toggle_item_visibility(app, app.scene.items.front().id);
  const FrameParams frame = frame_params(app, app.view.camera, {160, 120});
  EXPECT_TRUE(frame.cloud_visible);
  EXPECT_FALSE(frame.mesh_visible);
}

TEST(FramePacing, TradesScaleForSpeedAndIgnoresReusedPictures) {
  FramePacing pacing;
  pacing.step(0.02f, {}, {});
  EXPECT_FLOAT_EQ(pacing.frame_ms, 20);
  EXPECT_FLOAT_EQ(pacing.live_render_scale, 1.92f);
  for (int frame = 0; frame < 100; ++frame)
    pacing.step(0.002f, {}, {.render_scale = 1, .fx_shading = false, .fx_infill = false});
  EXPECT_EQ(pacing.live_render_scale, 1);
  pacing.last_picture_reused = true;
  pacing.step(0.12f, {}, {});
  EXPECT_LT(pacing.frame_ms, 3);
}

TEST(Palette, CategoriesAreDistinct) {
  std::set<uint32_t> colours;
  for (uint32_t category = 0; category < 300; ++category) colours.insert(pack_color(category_palette(category)));
  EXPECT_EQ(colours.size(), 256u);
}

TEST(Display, FormatsCountsTimesAndNames) {
  EXPECT_EQ(format_thousands(999) + " " + format_thousands(1234567), "999 1,234,567");
  EXPECT_EQ(format_duration(59.5) + ", " + format_duration(7384) + ", " + format_duration(-3), "1m 0s, 2h 3m, 0s");
  EXPECT_EQ(format_density(12.345, 1) + " " + format_density(0.0015, 0) + " " + format_density(0.25, 0),
            "12.3 0.0015 0.25");
  EXPECT_EQ(ellipsize_middle("αβγδεζη", 6), "αβγ…ζη");
  EXPECT_EQ(ellipsize_middle("αβγδεζ", 6), "αβγδεζ");
  EXPECT_TRUE(is_video_path("clip.MP4") && !is_video_path(".mp4"));
}

}  // namespace
}  // namespace qeb
