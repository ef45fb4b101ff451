#include "app/export/cloud_export.h"
#include "app/export/export_state.h"
#include "app/export/mesh_export.h"
#include "app/jobs/job_slot.h"
#include "app/scene/install.h"
#include "os/file.h"
#include "support/clouds.h"
#include "ui/ui_test.h"

namespace qeb::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

class ExportTest : public UiTest {
 protected:
  void press_export(const char* file) {
    if (file) ui.dialog_answers = {files / file};
    ui.click({"Export…", "Export Point Cloud"});
  }

  std::string contents(const char* file) { return must(os::read_file(files / file)); }

  void show_splat_sphere() {
    SplatSet splats{.count = 4000};
    Random random;
    for (size_t i = 0; i < splats.count; ++i) {
      splats.positions.push_back(glm::normalize(Vec3(random.normal(), random.normal(), random.normal())));
    }
    splats.scales.assign(splats.count, Vec3(0.05f));
    splats.rotations.assign(splats.count, Vec4(0, 0, 0, 1));
    splats.opacities.assign(splats.count, 1);
    splats.colors.assign(splats.count, Vec3(0.5f));
    splats.set_bounds(bounds_of(splats.positions));
    install_dataset(app, must(make_dataset("sphere", std::move(splats))), ui.now());
  }
};

TEST_F(ExportTest, TheDialogWritesTheTickedColumnsAndNamesAStaleOne) {
  show_cloud(clustered_cloud(1500));
  app.scene.labels.set_classes(share(std::vector<uint8_t>(1500, 3)));
  app.scene.labels.set_segments(share(std::vector<uint32_t>(1501)), 1);
  ui.choose({"File", "Export point cloud…"});
  for (const char* choice : {"CSV", "RGB per point", "Segment ids", "Class ids", "id"}) {
    ui.click({choice, "Export Point Cloud"});
  }
  press_export(nullptr);
  EXPECT_EQ(ui.dialogs_shown.back().default_name, "cloud.csv");
  EXPECT_TRUE(app.exports->dialog_open);

  press_export("a.csv");
  EXPECT_FALSE(app.exports->dialog_open);
  EXPECT_EQ(status(), fmt::format("Exported 1,500 points » {}", files / "a.csv"));
  EXPECT_THAT(contents("a.csv"), StartsWith("x,y,z,class,id\n"));
  ASSERT_TRUE(app.messages.notice);
  EXPECT_THAT(app.messages.notice->text, HasSubstr("segment"));
}

// Three points of a PCD file, red where it gives colours.
std::string pcd_file(bool coloured) {
  const std::string_view rgb = coloured ? " 16711680" : "";
  return fmt::format("FIELDS x y z{}\nSIZE 4 4 4{}\nTYPE F F F{}\nPOINTS 3\nDATA ascii\n0 0 0{}\n1 0 0{}\n0 1 0{}\n",
                     coloured ? " rgb" : "", coloured ? " 4" : "", coloured ? " U" : "", rgb, rgb, rgb);
}

// Whether a written file holds colours of the points. The web page draws points without colours in a light grey of
// its own, 0xCE59.
const struct {
  const char* format;
  const char* file;
  bool (*carries_colours)(const std::string& contents);
} kColourChannels[] = {
    {"PLY", "a.ply", [](const std::string& ply) { return ply.contains("property uchar red"); }},
    {"LAS", "a.las", [](const std::string& las) { return las.at(104) == 2; }},
    {"CSV", "a.csv", [](const std::string& csv) { return csv.starts_with("x,y,z,red,green,blue\n"); }},
    {"USD", "a.usda", [](const std::string& usda) { return usda.contains("primvars:displayColor"); }},
    {"Web", "a.html", [](const std::string& page) { return !page.contains("RGB=decode(\"Wc5ZzlnO\")"); }},
};

TEST_F(ExportTest, TheDefaultsWriteColoursOnlyWhereTheFileGaveThem) {
  for (const bool coloured : {true, false}) {
    open_file(files.write(coloured ? "red.pcd" : "bare.pcd", pcd_file(coloured)));
    for (const auto& [format, file, carries_colours] : kColourChannels) {
      SCOPED_TRACE(fmt::format("{}, {}", format, coloured ? "coloured" : "positions only"));
      ui.choose({"File", "Export point cloud…"});
      EXPECT_EQ(ui.item({"RGB per point", "Export Point Cloud"}).enabled, coloured);
      ui.click({format, "Export Point Cloud"});
      press_export(file);
      EXPECT_EQ(status(), fmt::format("Exported 3 points » {}", files / file));
      EXPECT_EQ(carries_colours(contents(file)), coloured);
    }
  }
  EXPECT_TRUE(app.settings.exp_colors);  // Kept for the next cloud that has colours.

  ui.choose({"File", "Export point cloud…"});
  ui.hover({"RGB per point", "Export Point Cloud"});
  EXPECT_TRUE(ui.shows_text_containing("The file of this cloud gives no colours, so none are written"));
}

// A cloud sampled from a mesh has colours only where the mesh's file gave them, and a mesh reconstructed from a cloud
// only where the cloud's file did.
TEST_F(ExportTest, AConvertedCloudExportsColoursOnlyWhereItsSourceGaveThem) {
  const std::string triangle = "v 0 0 0{}\nv 2 0 0{}\nv 0 2 0{}\nf 1 2 3\n";
  std::string sphere;
  for (int i = 0; i < 4000; ++i) {
    const float z = 1 - (i + 0.5f) / 2000, ring = std::sqrt(1 - z * z), turn = 2.4f * i;
    sphere += fmt::format("{} {} {}\n", ring * std::cos(turn), ring * std::sin(turn), z);
  }
  const struct {
    const char* file;
    std::string text;
    bool reconstructed, coloured;
  } kCases[] = {
      {"plain.obj", fmt::format(fmt::runtime(triangle), "", "", ""), false, false},
      {"red.obj", fmt::format(fmt::runtime(triangle), " 1 0 0", " 1 0 0", " 1 0 0"), false, true},
      {"sphere.xyz", sphere, true, false},
  };
  app.settings.conv_target = 0.01f;
  for (const auto& [file, text, reconstructed, coloured] : kCases) {
    SCOPED_TRACE(file);
    open_file(files.write(file, text));
    if (reconstructed) {
      ui.choose({"Process", "Δ  Surface mesh (Poisson)…"});
      ui.click("Reconstruct");
      finish_jobs();
    }
    ui.choose({"Process", "⏺  Convert to point cloud…"});
    ui.click("Convert");
    ASSERT_THAT(status(), StartsWith("Converted to a "));
    ui.choose({"File", "Export point cloud…"});
    EXPECT_EQ(ui.item({"RGB per point", "Export Point Cloud"}).enabled, coloured);
    press_export("a.ply");
    EXPECT_EQ(contents("a.ply").contains("property uchar red"), coloured);
  }
}

TEST_F(ExportTest, AFormatWithACeilingPicksASubsample) {
  show_cloud(clustered_cloud(10));
  const auto store = std::make_shared<PointStore>();
  store->point_count = 5'000'000;
  app.scene.store = store;
  choose_export_format(app, ExportFormat::Usd);
  EXPECT_EQ(export_point_count(app), 5'000'000u);
  choose_export_format(app, ExportFormat::Web);
  EXPECT_EQ(export_point_count(app), 1'000'000u);
}

TEST_F(ExportTest, SplatsLeaveAsCentresVoxelsAndAChainOfMeshes) {
  show_splat_sphere();
  ui.choose({"File", "Export point cloud…"});
  press_export("centres.ply");
  EXPECT_THAT(status(), StartsWith("Exported 4,000 points"));

  ui.dialog_answers = {files / "voxels.glb", files / "s.glb"};
  ui.choose({"File", "Export voxels as glTF…"});
  EXPECT_THAT(status(), HasSubstr(" voxels ("));
  ui.choose({"File", "Export splats for a game engine…"});
  finish_jobs();
  EXPECT_THAT(status(), StartsWith(fmt::format("Wrote 3 levels beside {} — LOD0 ", files / "s_LOD0.glb")));
  EXPECT_THAT(files.names(), ElementsAre("centres.ply", "s_LOD0.glb", "s_LOD1.glb", "s_LOD2.glb", "voxels.glb"));
}

TEST_F(ExportTest, OrientedSamplingOfSplatsWritesAPlyWithNormalsWhateverTheFormat) {
  show_splat_sphere();
  ui.choose({"File", "Export point cloud…"});
  ui.click({"Web", "Export Point Cloud"});
  ui.click({"Oriented surface sampling (adds normals, PLY)", "Export Point Cloud"});
  EXPECT_TRUE(ui.item({"PLY", "Export Point Cloud"}).selected);
  for (const char* format : {"LAS", "CSV", "USD", "Web"}) EXPECT_FALSE(ui.item({format, "Export Point Cloud"}).enabled);
  EXPECT_FALSE(ui.shows("Colours carry over; label columns and scalar fields do not."));

  press_export("oriented.ply");
  EXPECT_EQ(ui.dialogs_shown.back().default_name, "cloud.ply");
  EXPECT_THAT(status(), testing::MatchesRegex("Exported [0-9,]+ oriented points » .*oriented\\.ply"));
  EXPECT_THAT(contents("oriented.ply"), HasSubstr("property float z\nproperty float nx\nproperty float ny\n"));

  ui.choose({"File", "Export point cloud…"});
  EXPECT_TRUE(ui.item({"LAS", "Export Point Cloud"}).enabled);
}

TEST_F(ExportTest, ACancelledChainOfMeshesSaysSoAndWritesNothing) {
  show_splat_sphere();
  {
    const ScopedJobHold held;
    start_splat_lod(app, files / "s.glb");
    app.scene.jobs.splat_lod.cancel();
  }
  finish_jobs();
  EXPECT_EQ(status(), "Engine LOD export cancelled.");
  EXPECT_FALSE(app.messages.notice);
  EXPECT_THAT(files.names(), IsEmpty());
}

TEST_F(ExportTest, AChainOfMeshesForAnOldSceneIsNeitherWrittenNorAnnounced) {
  show_splat_sphere();
  {
    const ScopedJobHold held;
    start_splat_lod(app, files / "s.glb");
    install_dataset(app, must(make_dataset("next", clustered_cloud(10))), ui.now());
  }
  finish_jobs();
  ASSERT_TRUE(wait_for_job_threads(std::chrono::minutes(2)));
  finish_jobs();
  EXPECT_THAT(status(), StartsWith("Loaded next — "));
  EXPECT_THAT(files.names(), IsEmpty());
}

TEST_F(ExportTest, TheExtensionChoosesTheFormatOfAMesh) {
  export_mesh(app, files / "none.glb");
  EXPECT_THAT(status(), StartsWith("Mesh the segments first"));

  app.scene.scene_mesh = std::make_shared<MeshData>(MeshData{.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                                             .normals = {3, Vec3(0, 0, 1)},
                                                             .colors = {3, Rgba8(90)},
                                                             .indices = {0, 1, 2}});
  export_mesh(app, files / "a.USDA");
  export_mesh(app, files / "a.other");
  EXPECT_EQ(status(), fmt::format("Exported mesh (1 tris) » {}", files / "a.other"));
  EXPECT_THAT(contents("a.USDA"), StartsWith("#usda"));
  EXPECT_THAT(contents("a.other"), StartsWith("glTF"));

  export_mesh(app, files / "missing" / "a.glb");
  ASSERT_TRUE(app.messages.notice);
  EXPECT_THAT(app.messages.notice->text, StartsWith("Export failed: No such file"));
}

}  // namespace
}  // namespace qeb::test
