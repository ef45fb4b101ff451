// The Display section of the Properties panel.
#include "app/colour/point_colours.h"
#include "support/clouds.h"
#include "ui/ui_test.h"

namespace qeb::test {
namespace {

using DisplaySection = UiTest;

// A sheet whose one field has the values 0 and 1.
PointCloud sheet_with_a_field() {
  PointCloud cloud = make_cloud(400, [](size_t i) { return Vec3(i % 20, i / 20, 0); });
  LargeVector<float> kinds(cloud.points.size());
  for (size_t i = 0; i < kinds.size(); ++i) kinds[i] = static_cast<float>(i % 2);
  cloud.attributes.push_back({"kind", std::move(kinds)});
  return cloud;
}

TEST_F(DisplaySection, ThePointSizeNoteAndTheQualityChipFollowTheSettings) {
  show_cloud(sheet_with_a_field());
  constexpr std::string_view kOnePixel = "at the smallest a point can be drawn (one pixel). Raise Quality to go below ";
  constexpr std::string_view kSeparate =
      "below 1.0 the surface is no longer closed — you see the individual measurements";
  const std::tuple<float, float, std::string> notes[] = {{2, 0.2f, fmt::format("{}0.25", kOnePixel)},
                                                         {2, 0.5f, std::string(kSeparate)},
                                                         {1, 0.4f, fmt::format("{}0.50", kOnePixel)}};
  for (const auto& [render_scale, point_size, note] : notes) {
    app.settings.render_scale = render_scale;
    app.settings.point_size = point_size;
    ui.settle();
    EXPECT_TRUE(ui.shows({note, "Properties"})) << point_size;
  }
  app.settings.point_size = 0.98f;
  ui.settle();
  EXPECT_FALSE(ui.shows_text_containing("(one pixel)") || ui.shows_text_containing("no longer closed"));

  const auto selected_preset = [&] {
    std::vector<std::string> selected;
    for (const char* preset : {"Eco", "Balanced", "Premium"})
      if (ui.item({preset, "Properties"}).selected) selected.emplace_back(preset);
    return selected;
  };
  app.settings.render_scale = 1;
  app.settings.fx_shading = app.settings.fx_infill = true;
  app.settings.surfels_on = false;
  ui.settle();
  EXPECT_THAT(selected_preset(), testing::ElementsAre("Balanced"));
  app.settings.fx_shading = app.settings.fx_infill = false;
  ui.settle();
  EXPECT_THAT(selected_preset(), testing::ElementsAre("Eco"));
  app.settings.surfels_on = true;
  ui.settle();
  EXPECT_THAT(selected_preset(), testing::IsEmpty());
}

TEST_F(DisplaySection, AFieldEndsTheClassOverlayAndNormalsAreComputedOnce) {
  show_cloud(sheet_with_a_field());
  app.scene.labels.set_classes(share(std::vector<uint8_t>(400, 2)));
  toggle_overlay(app, LabelOverlay::Classes);
  ui.click({"RGB", "Properties"});
  EXPECT_EQ(app.scene.colouring.overlay, LabelOverlay::Classes);
  ui.click({"kind", "Properties"});
  EXPECT_EQ(app.scene.colouring.colour_mode.kind, ColourMode::Kind::Field);
  EXPECT_FALSE(app.scene.colouring.overlay);

  choose_colour_mode(app, ColourMode::normals());
  EXPECT_TRUE(app.scene.jobs.normals.running());
  EXPECT_FALSE(point_colour_source(app).colour_of) << "the points keep their own colours until the normals arrive";
  finish_jobs();
  EXPECT_TRUE(point_colour_source(app).colour_of);
  ui.click({"RGB", "Properties"});
  ui.click({"Normals", "Properties"});
  EXPECT_FALSE(app.scene.jobs.normals.running()) << "they are kept";
}

TEST_F(DisplaySection, AMeshSceneShowsItsOwnRowsAndEveryKindTheViewSettings) {
  EXPECT_FALSE(ui.shows({"Panoramas (360°)", "Properties"})) << "nothing is loaded";
  open_file(files.write("wall.obj", "v 0 0 0\nv 8 0 0\nv 0 0 8\nf 1 2 3\n"));
  for (const char* shown : {"Mesh display", "Shaded", "Frame", "Export…"}) EXPECT_TRUE(ui.shows(shown)) << shown;
  for (const char* absent : {"Point size", "Colour by", "Panoramas (360°)"}) EXPECT_FALSE(ui.shows(absent)) << absent;
  show_cloud(sheet_with_a_field());
  EXPECT_FALSE(ui.shows("Mesh display"));
  for (const char* shown : {"Surfels", "Eye-dome lighting", "Quality", "Advanced effects", "Panoramas (360°)"})
    EXPECT_TRUE(ui.shows({shown, "Properties"})) << shown;
}

TEST_F(DisplaySection, ACloudShowsItsOwnRowsHoweverItWasSelected) {
  open_file(files.write("wall.obj", "v 0 0 0\nv 8 0 0\nv 0 0 8\nf 1 2 3\n"));
  const auto shows_cloud_rows = [&] { return ui.shows({"Point size", "Properties"}) && !ui.shows("Mesh display"); };
  ui.dialog_answers.push_back(files.write("yard.xyz", "0 0 0\n4 0 0\n0 4 1\n"));
  ui.choose({"File", "Add Layer…"});
  finish_jobs();
  EXPECT_TRUE(shows_cloud_rows()) << "a layer just added";
  ui.click("wall.obj");
  EXPECT_TRUE(ui.shows("Mesh display"));
  ui.click("Reposition");
  EXPECT_TRUE(shows_cloud_rows()) << "a layer whose reposition icon was clicked";
}

TEST_F(DisplaySection, SurfelsAskForNormalsAgainUnlessMemoryRanOut) {
  show_cloud(sheet_with_a_field());
  ui.click("Surfels");
  const auto end_the_estimate = [&](std::function<std::optional<std::vector<Vec3>>(Progress&)> body) {
    app.scene.jobs.normals.start("qeb-normals", std::move(body));
    ui.run_until([&] { return !app.scene.jobs.normals.running(); });
    ui.settle();
  };
  end_the_estimate([](Progress&) { return std::optional<std::vector<Vec3>>(); });
  EXPECT_TRUE(app.scene.jobs.normals.running() || app.scene.derived.point_normals) << "asked again";
  finish_jobs();
  app.scene.derived.point_normals = nullptr;
  app.scene.derived.surfel_normals_uploaded = false;
  end_the_estimate([](Progress&) -> std::optional<std::vector<Vec3>> { throw std::bad_alloc(); });
  EXPECT_FALSE(app.scene.jobs.normals.running() || app.scene.derived.point_normals);
}

}  // namespace
}  // namespace qeb::test
