#include "app/prefs/prefs_file.h"
#include "app/prefs/prefs_json.h"
#include "base/json.h"
#include "os/file.h"
#include "support/support.h"

namespace qeb {
namespace {

using test::must;

TEST(Prefs, EverySettingSurvivesTheFile) {
  Prefs prefs{.point_size = 0.3f,
              .mesh_shade = MeshMode::Flat,
              .volume_base = VolumeBase::Mean,
              .class_variant = ClassModel::OutdoorLidar,
              .export_sel = {"voxel", "height"},
              .exp_format = ExportFormat::Web};
  prefs.taxonomy.set_template(TaxonomyTemplate::Factory);
  prefs.taxonomy.add_class("Valve \"A\"");
  prefs.taxonomy.rename_class(2, "Roof");

  const std::string text = prefs_to_json(prefs);
  EXPECT_TRUE(text.starts_with("{\n  \"version\": 2,\n  \"point_size\": 0.3,\n  \"mesh_shade\": \"flat\",\n")) << text;
  EXPECT_TRUE(text.ends_with("\"quality_chosen\": false\n}"));
  EXPECT_EQ(must(parse_json(text)).size(), 46u);
  const ParsedPrefs parsed = must(prefs_from_json(text));
  EXPECT_EQ(parsed.prefs, prefs);
  EXPECT_FALSE(parsed.needs_rewrite);
}

TEST(Prefs, OddValuesTakeTheirDefaults) {
  for (const char* text : {R"({"version": 1, "point_size": 0.5})", R"({"point_size": 4.01, "voxel_res": 39})",
                           R"({"mesh_shade": "Flat", "unknown": [{}]})", R"({"export_fps": 3, "exp_format": 5})",
                           R"({"rep_tol_mm": null, "rep_pass_pct": 1e300})", "[2, 1]",
                           R"({"taxonomy_overrides": [[10, "Kerb", [1, 2, 3]], [200, "Kerb", [1, 2, 3]]]})"}) {
    EXPECT_EQ(must(prefs_from_json(text)).prefs, Prefs{}) << text;
  }
  EXPECT_EQ(must(prefs_from_json("[2, 0.5]")).prefs.point_size, 0.5f);
}

TEST(Prefs, DamagedTextIsRefusedWhole) {
  for (const char* text : {"", "7", "\uFEFF{}", "{} {}", R"({"poisson_depth": 7.0})", R"({"show_grid": 1})",
                           R"({"sharpen": 0, "sharpen": 0})", R"({"taxonomy_extra": [["a", [1, 2, 256]]]})"}) {
    EXPECT_FALSE(prefs_from_json(text)) << text;
  }
}

TEST(Prefs, AreSavedOnceTwoSecondsAfterTheLastChange) {
  const test::TempDir folder;
  const test::ScopedEnv config("APPDATA", folder.path());
  PrefsFile file = load_prefs();
  autosave_prefs(file, {.point_size = 2}, 10);
  autosave_prefs(file, {.point_size = 3, .rep_tol_mm = kNan}, 11.5);
  autosave_prefs(file, {.point_size = 3, .rep_tol_mm = kNan}, 13.4);
  EXPECT_TRUE(folder.names().empty());
  autosave_prefs(file, {.point_size = 3}, 13.5);
  EXPECT_EQ(load_prefs().prefs, Prefs{.point_size = 3});

  ASSERT_TRUE(os::remove_file(folder / "qeb/prefs.json"));
  autosave_prefs(file, {.point_size = 3}, 20);
  flush_prefs(file);
  EXPECT_FALSE(os::is_regular_file(folder / "qeb/prefs.json"));
}

}  // namespace
}  // namespace qeb
