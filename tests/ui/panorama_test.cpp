#include "app/panorama/panorama.h"

#include "app/export/view_image.h"
#include "app/panorama/e57_photos.h"
#include "app/panorama/markers.h"
#include "app/panorama/panorama_state.h"
#include "app/report/report.h"
#include "fixtures/e57_writer.h"
#include "os/file.h"
#include "support/clouds.h"
#include "ui/ui_test.h"

namespace qeb::test {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

constexpr DVec3 kSurveyOrigin{500'000, 4'000'000, 100};
constexpr Vec3 kHall{-3, 0, 1.6f};

// What is seen from the hall's station in a direction, in the cloud and in the photograph alike.
Rgb8 colour_towards(Vec3 direction) { return 127.5f + 127.0f * glm::normalize(direction); }

// A floor of 16 by 16 metres with a wall across it at x = 0.
PointCloud two_rooms() {
  constexpr size_t kSide = 161;
  PointCloud cloud = make_cloud(kSide * (kSide + 50), [](size_t i) {
    const float along = i % kSide * 0.1f - 8;
    const size_t row = i / kSide;
    return row < kSide ? Vec3(row * 0.1f - 8, along, 0) : Vec3(0, along, (row - kSide) * 0.1f);
  });
  for (PackedPoint& point : cloud.points) point.color = pack_color(colour_towards(point.pos - kHall));
  cloud.origin = kSurveyOrigin;
  return cloud;
}

// By a camera that faces +Y, which is the middle of the picture.
std::vector<uint8_t> hall_photograph() {
  constexpr uint32_t kWidth = 256, kHeight = 128;
  std::vector<uint8_t> rgba;
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) {
    const float to_the_right = kTau * ((i % kWidth + 0.5f) / kWidth - 0.5f);
    const float upwards = kPi * (0.5f - (i / kWidth + 0.5f) / kHeight);
    const Rgb8 colour = colour_towards({std::sin(to_the_right), std::cos(to_the_right), std::tan(upwards)});
    rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, 255});
  }
  return must(encode_png(rgba, kWidth, kHeight));
}

std::vector<uint8_t> white_png(uint32_t width, uint32_t height) {
  return must(encode_png(std::vector<uint8_t>(width * height * 4, 255), width, height));
}

class PanoramaTest : public UiTest {
 protected:
  enum Station : size_t { Away, Hall, Office };

  PanoramaTest() {
    files.write("pano_hall.png", hall_photograph());
    files.write("pano_office.png", white_png(4, 2));
    files.write("pano-poses.csv",
                "0; pano_office.png; 0; 500003; 4000000; 104; 1; 0; 0; 0\n"
                "1; pano_hall.png; 0; 499997; 4000000; 101.6; 1; 0; 0; 1\n"
                "2; pano_away.png; 0; 500040; 4000000; 101.6; 1; 0; 0; 0\n");
    app.settings.edl_enabled = app.settings.fx_shading = app.settings.surface_recon = app.settings.show_grid = false;
  }

  void import_stations() {
    show_cloud(two_rooms());
    ui.drop({files.path()});
  }

  void enter(Station station) {
    load_panorama_image(app, station);
    finish_jobs();
  }

  // In data coordinates.
  void look_from(Vec3 direction) {
    const Vec3 displayed = glm::normalize(to_display(app.scene.up_axis, direction));
    app.view.camera.yaw = std::atan2(displayed.y, displayed.x);
    app.view.camera.pitch = std::asin(displayed.z);
  }

  Vec3 central_colour(float opacity) {
    set_panorama_opacity(app, opacity);
    const RenderedImage image = render_view_image(app, app.view.camera, {33, 33}).value();
    const uint8_t* pixel = &image.rgba[image.rgba.size() / 8 * 4];
    return {pixel[0], pixel[1], pixel[2]};
  }

  std::vector<size_t> marked_stations() {
    std::vector<size_t> stations;
    for (const StationMarker& marker : visible_station_markers(app)) stations.push_back(marker.station);
    return stations;
  }

  PanoramaView& panoramas() { return *app.scene.panoramas; }
};

TEST_F(PanoramaTest, ADroppedFolderGivesStationsOnTheCloud) {
  ui.drop({files.path()});
  EXPECT_THAT(status(), StartsWith("Open the point cloud first"));

  import_stations();
  EXPECT_THAT(status(), StartsWith("2 of 3 panorama station(s) sit on this cloud"));
  EXPECT_EQ(panoramas().stations[Hall].marker, Vec3(-3, 0, 0));
  EXPECT_EQ(panoramas().stations[Office].marker, Vec3(3, 0, 4));
  EXPECT_TRUE(ui.shows("pano_hall"));
  EXPECT_FALSE(ui.shows("pano_away"));

  enter(Office);
  ui.drop({files / "pano_unknown.png"});
  EXPECT_EQ(status(), "That panorama has no pose in the folder's CSV.");
  EXPECT_EQ(panoramas().current, Office);
  ui.drop({files / "pano_hall.png"});
  EXPECT_EQ(status(), "1 panorama station(s) — click one to step inside.");
  EXPECT_FALSE(panoramas().current);
}

TEST_F(PanoramaTest, AMarkerBehindAWallIsHiddenAndAVisibleOneIsEntered) {
  import_stations();
  look_from({1, 0, 0.3f});
  EXPECT_THAT(marked_stations(), ElementsAre(Office));
  ui.click("Show or hide the station markers");
  EXPECT_THAT(marked_stations(), ElementsAre());
  ui.click("Show or hide the station markers");

  look_from({-1, 0, 0.6f});
  ASSERT_THAT(marked_stations(), testing::Contains(Hall));
  ui.click_at(visible_station_markers(app).front().centre + Vec2(4, 4));
  finish_jobs();
  EXPECT_EQ(status(), "Inside panorama: pano_hall");
  EXPECT_TRUE(app.view.fly_mode);
  EXPECT_THAT(marked_stations(), ElementsAre());

  for (int i = 0; i < 3; ++i) ui.press(gui::character_key(']'));
  EXPECT_FLOAT_EQ(app.panorama_settings->opacity, 0.9f);
  ui.press(gui::Key::escape);
  EXPECT_EQ(status(), "Left the panorama.");
  EXPECT_FALSE(app.view.fly_mode);
}

TEST_F(PanoramaTest, AStationAndThe2dToolShutEachOther) {
  import_stations();
  ui.click("2D sections & floor plans");
  ui.click("View 2D");
  enter(Hall);
  EXPECT_EQ(app.scene.section.state, SectionState::Off);
  EXPECT_FALSE(app.view.camera.orthographic());
  EXPECT_EQ(app.view.camera.target, kHall);
  EXPECT_EQ(status(), "Inside panorama: pano_hall");

  ui.click("2D sections & floor plans");
  EXPECT_FALSE(panoramas().current);
  EXPECT_FALSE(app.view.fly_mode);
  EXPECT_FALSE(ui.shows("Exit panorama"));
  EXPECT_TRUE(ui.shows("View 2D"));
}

TEST_F(PanoramaTest, AReportMadeInsideAStationShowsTheSceneWithoutThePhotograph) {
  import_stations();
  const auto figures = [&](const char* name) {
    start_report(app, files / name);
    finish_jobs();
    const std::string html = must(os::read_file(files / name));
    const size_t first = html.find("<img");
    return first == html.npos ? "" : html.substr(first, html.rfind("<img") - first);
  };
  enter(Hall);
  const std::string inside = figures("inside.html");
  exit_panorama(app);
  EXPECT_THAT(inside, StartsWith("<img"));
  EXPECT_TRUE(inside == figures("outside.html")) << "The views hold the photograph";
}

TEST_F(PanoramaTest, ThePhotographIsInRegisterWithTheCloudWhicheverAxisIsUp) {
  import_stations();
  enter(Hall);
  for (const UpAxis axis : {UpAxis::Z, UpAxis::Y}) {
    const OrbitCamera inside = app.view.camera;
    set_up_axis(app, axis);
    app.view.camera = inside;
    app.view.camera.target = to_display(axis, kHall);
    for (const Vec3 direction : {Vec3(3, 1, 0.5f), Vec3(1, -3, -1.6f), Vec3(-2, 2, -1.6f)}) {
      look_from(-direction);
      EXPECT_LT(glm::distance(central_colour(1), Vec3(colour_towards(direction))), 4);
      EXPECT_LT(glm::distance(central_colour(1), central_colour(0)), 12);
    }
  }
}

TEST_F(PanoramaTest, OnlyThePhotographOfTheCurrentStationIsShown) {
  import_stations();
  const auto shows_photograph = [&] { return central_colour(1) != central_colour(0); };

  load_panorama_image(app, Hall);
  enter(Office);
  EXPECT_EQ(central_colour(1), Vec3(255));

  enter(Away);
  EXPECT_FALSE(shows_photograph()) << "its file is missing";
  EXPECT_THAT(status(), StartsWith("Could not show the panorama photograph of pano_away: "));

  load_panorama_image(app, Office);
  exit_panorama(app);
  ASSERT_TRUE(wait_for_job_threads(std::chrono::minutes(1)));
  ui.settle();
  EXPECT_FALSE(shows_photograph());

  enter(Office);
  show_cloud(two_rooms());
  EXPECT_FALSE(shows_photograph());
  EXPECT_TRUE(panoramas().stations.empty());
}

TEST_F(PanoramaTest, AnE57FileGivesACarouselAndStations) {
  using namespace fixtures;
  const auto at = [](double x) {
    return "<pose type=\"Structure\">" + e57_numbers("rotation", {{"w", 0}, {"x", 0}, {"y", 0}, {"z", 0}}) +
           e57_numbers("translation", {{"x", x}, {"y", 0}, {"z", 5}}) + "</pose>";
  };
  open_file(files.write("scan.e57", E57Writer()
                                        .add_scan({E57Column::doubles("cartesianX", {0, 0.5, 1}),
                                                   E57Column::doubles("cartesianY", {0, 0, 0}),
                                                   E57Column::doubles("cartesianZ", {0.5, 0, 1})})
                                        .add_image("pinhole", white_png(1601, 10))
                                        .add_image("spherical", white_png(2, 1), at(40))
                                        .add_image("cylindrical", Bytes(white_png(9, 9)).first(40))
                                        .add_image("spherical", white_png(4, 2), at(0))
                                        .add_image("spherical", white_png(6, 3), at(5))
                                        .add_image("visualReference", white_png(30, 20))
                                        .file()));

  const E57Photos& photos = *app.scene.e57_photos;
  ASSERT_EQ(photos.images.size(), 2u);
  EXPECT_EQ(photos.images[0].image->width, 1600u);
  EXPECT_EQ(photos.images[0].image->rgba, std::vector<uint8_t>(1600 * 10 * 4, 255));
  ui.click("⏴");
  EXPECT_TRUE(ui.shows("1 / 2"));
  ui.choose({"⏵", "⏵"});
  EXPECT_TRUE(ui.shows("2 / 2"));
  ui.click("Embedded photos / panoramas (2)");
  EXPECT_FALSE(ui.shows("2 / 2"));

  const auto& stations = panoramas().stations;
  ASSERT_EQ(stations.size(), 3u);
  EXPECT_FALSE(stations[0].on_cloud);
  EXPECT_EQ(count_on_cloud(stations), 2u);
  EXPECT_FLOAT_EQ(stations[1].position.z - stations[1].marker.z, 5);
  EXPECT_FLOAT_EQ(stations[2].position.z - stations[2].marker.z, 2);
  EXPECT_EQ(stations[1].rotation, Mat3(1));
  load_panorama_image(app, 2);
  finish_jobs();
  EXPECT_EQ(panoramas().image.value().width, 6u);
}

TEST_F(PanoramaTest, RealE57FilesShowTheirImages) {
  // Two of the three flat images of the first file are blobs of zeros.
  const std::tuple<const char*, size_t, size_t> cases[] = {{"tiny_pc_and_images.e57", 1, 1},
                                                           {"pumpAVisualReferenceImage.e57", 1, 0}};
  for (const auto& [name, images, stations] : cases) {
    const auto real = corpus_file(fs::path("e57") / name);
    if (!real) GTEST_SKIP() << "no " << name << " in the corpus";
    fs::copy_file(*real, files / name);
    open_file(files / name);
    EXPECT_EQ(app.scene.e57_photos->images.size(), images) << name;
    EXPECT_EQ(panoramas().stations.size(), stations) << name;
  }
}

}  // namespace
}  // namespace qeb::test
