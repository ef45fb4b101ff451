#include "app/report/report.h"

#include "app/measure/measure.h"
#include "app/report/report_state.h"
#include "os/file.h"
#include "support/clouds.h"
#include "ui/ui_test.h"

namespace qeb {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class Report : public test::UiTest {
 protected:
  // A 16 m slab at height 1, whose zone C2 lies 40 mm from its design.
  void show_compared_slab() {
    constexpr size_t kSide = 161;
    show_cloud(test::make_cloud(kSide * kSide, [](size_t i) { return Vec3(i % kSide * 0.1f, i / kSide * 0.1f, 1); }));
    std::vector<float> distances;
    for (const PackedPoint& point : app.scene.store->points.slice()) {
      const bool displaced = std::abs(point.pos.x - 5) < 0.85f && std::abs(point.pos.y - 3) < 0.85f;
      distances.push_back(displaced ? 0.04f : 0.002f);
    }
    app.scene.derived.deviation = Deviation{.distances = share(distances), .reference_name = "design.ply"};
  }

  // The text of the file, if the open window writes one.
  std::string save(const fs::path& path) {
    ui.dialog_answers.push_back(path);
    ui.click("Save report…");
    finish_jobs();
    return os::read_file(path).value_or("");
  }

  void open_window() { ui.choose({"File", "Build report…"}); }
};

TEST_F(Report, HoldsWhatWasMeasuredAndLeavesTheViewAlone) {
  show_compared_slab();
  app.scene.labels.set_classes(share(std::vector<uint8_t>(app.scene.point_count(), indoor_class::Floor)));
  app.settings.taxonomy.rename_class(indoor_class::Floor, "<b>Slab");
  set_measure_mode(app, MeasureMode::Volume);
  for (const Vec2 corner : {Vec2(6, 2), Vec2(26, 2), Vec2(26, 12), Vec2(6, 12)}) add_measure_pick(app, Vec3(corner, 0));
  keep_measurement(app);
  const OrbitCamera camera = app.view.camera;

  open_window();
  ui.fill("Subject", "North Wing, Level 2");
  ui.fill("Client", "Smith & Sons");
  ui.click("…and what the classification is worth");
  ui.click({"<b>Slab", "Build Report"});
  const std::string html = save(files / "new/folder/report.html");

  EXPECT_THAT(status(), StartsWith("Report written — FAIL » "));
  EXPECT_EQ(ui.dialogs_shown.back().default_name, "north-wing-level-2-report.html");
  EXPECT_EQ(app.view.camera, camera);
  for (const char* expected :
       {"Smith &amp; Sons", "16.00 × 16.00 × 0.00 m", "Class · &lt;b&gt;Slab</th><td>25,921 (100.0 %)",
        "alt=\"Elevation, along the long axis\" src=\"data:image/png;base64,iVBOR",
        "design.ply (cloud-to-cloud distance)", "1 failing zones", "<td>C2</td>", "Base area</th><td>200.00 m²",
        "m³</b> (100.0 %). 64 cells", "<th>Volume 1</th>", "The rest adds no volume",
        "Density</th><td>101 pts/m² of footprint</td>"}) {
    EXPECT_THAT(html, HasSubstr(expected));
  }

  open_window();
  ui.click("Remove from the report");
  ui.click("What this cloud holds");
  EXPECT_THAT(save(files / "short.html"), AllOf(HasSubstr("FAIL"), Not(HasSubstr("Volume 1")), Not(HasSubstr("<img"))));
}

TEST_F(Report, KeyRepeatsAndChangesWithTheTolerance) {
  show_compared_slab();
  const auto key_at = [&](const char* millimetres) {
    open_window();
    ui.fill("Report tolerance", millimetres);
    const std::string sheet = save(files / "sheet.TXT");
    return sheet.substr(sheet.find("reproducibility key"), 37);
  };
  const std::string key = key_at("25");
  EXPECT_NE(key_at("50"), key);
  EXPECT_THAT(status(), StartsWith("Report written — PASS » "));
  EXPECT_EQ(key_at("25"), key);
}

TEST_F(Report, FailuresBringTheWindowBackAndTouchNoOtherFile) {
  ASSERT_TRUE(os::write_file(files / "old.txt", "old"));
  open_window();
  EXPECT_TRUE(ui.shows_text_containing("Nothing is selected."));
  ui.click("Save report…");
  EXPECT_TRUE(app.report->window_open) << "The dialog was cancelled";

  EXPECT_EQ(save(files / "old.txt"), "old");
  EXPECT_THAT(status(), StartsWith("A plain-text report is the review sheet"));
  save(files / "old.txt/report.html");
  EXPECT_THAT(app.messages.notice.value().text, StartsWith("Could not write the report: "));

  ASSERT_TRUE(os::write_file(files / "report.part", "mine"));
  EXPECT_THAT(save(files / "report.html"), HasSubstr("<h1>QEB scan</h1>"));
  EXPECT_THAT(status(), StartsWith("Report written » "));
  EXPECT_EQ(os::read_file(files / "report.part").value(), "mine");
}

TEST_F(Report, ANewSceneIsNotReportedUnderTheLastOnesSubject) {
  open_file(files.write("north-wing.xyz", "0 0 0\n1 1 1\n"));
  open_window();
  ui.fill("Client", "Smith & Sons");
  EXPECT_EQ(app.report->settings.report_subject, "north-wing");

  open_file(files.write("south-wing.xyz", "0 0 0\n1 1 1\n"));
  open_window();
  EXPECT_EQ(app.report->settings.report_subject, "south-wing");
  EXPECT_EQ(app.report->settings.report_client, "Smith & Sons");
}

TEST(ReportFileName, IsNeverEmptyAndNeverAPath) {
  EXPECT_EQ(report_file_name("../Été 2/x.."), "t-2-x-report.html");
  EXPECT_EQ(report_file_name("…"), "survey-report.html");
  EXPECT_EQ(report_file_name(std::string(60, 'A')), std::string(48, 'a') + "-report.html");
}

}  // namespace
}  // namespace qeb
