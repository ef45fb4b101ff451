// Opening files through the menus and by dropping them, and what the panels then show.
#include <latch>

#include "app/load/dataset.h"
#include "app/load/load_job.h"
#include "app/project/project.h"
#include "core/demo/demo_scene.h"
#include "fixtures/las_writer.h"
#include "io/cache/location.h"
#include "os/file.h"
#include "support/clouds.h"
#include "ui/ui_test.h"

namespace qeb::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::StartsWith;

class OpeningTest : public UiTest {
 protected:
  fs::path write_points(const fs::path& name) {
    return files.write(name, "1000 2000 30\n1004 2000 30\n1000 2005 32\n1001 2001 31\n");
  }

  std::vector<std::string> layer_names() const {
    std::vector<std::string> names;
    for (const SceneItem& item : app.scene.items) names.push_back(item.name);
    return names;
  }
};

TEST_F(OpeningTest, TheFileMenuOpensAndAddsAndTheScenePanelListsTheLayers) {
  EXPECT_TRUE(ui.shows("No layers yet."));
  ui.choose({"File", "Add Layer…", "Open…"});
  EXPECT_EQ(ui.dialogs_shown.size(), 1u);
  EXPECT_FALSE(app.loader.running());

  open_file(write_points("yard.xyz"));
  for (const char* text : {"yard.xyz", "Point Cloud · 4 pts", "4.0 × 5.0 × 2.0 m", "0.10 pts/m³"})
    EXPECT_TRUE(ui.shows({text, "Scene"})) << text;

  ui.dialog_answers.push_back(write_points("second survey of the yard.xyz"));
  ui.choose({"File", "Add Layer…"});
  finish_jobs();
  EXPECT_TRUE(ui.item("second su…yard.xyz").selected);
  ui.click("yard.xyz");
  EXPECT_EQ(app.scene.selected_layer, app.scene.items[0].id);
  ui.click({"Toggle visibility", "Scene", 1});
  EXPECT_TRUE(app.scene.items[0].visible && !app.scene.items[1].visible);

  // A flat cloud has no volume to count its points in. The added layer is no project's yet.
  ui.dialog_answers.push_back(files.write("floor.xyz", "0 0 5\n4 0 5\n0 3 5\n"));
  ui.choose({"File", "Open…"});
  ui.click("Discard");
  finish_jobs();
  EXPECT_TRUE(ui.shows({"0.25 pts/m²", "Scene"}));
}

TEST_F(OpeningTest, ADropOpensItsFirstFileAndShiftAddsALayer) {
  ui.drop({write_points("a.xyz"), write_points("ignored.xyz")}, gui::kShift);
  finish_jobs();
  ui.drop({write_points("b.xyz")}, gui::kShift);
  finish_jobs();
  EXPECT_THAT(layer_names(), ElementsAre("a.xyz", "b.xyz"));
  ui.drop({write_points("c.xyz")});
  ui.click("Discard");  // The layer is no project's yet.
  finish_jobs();
  EXPECT_THAT(layer_names(), ElementsAre("c.xyz"));
}

TEST_F(OpeningTest, FilesDraggedOverTheWindowInviteADropUntilSomethingElseIsSaid) {
  ui.hover_files(true);
  EXPECT_EQ(status(), "Drop to load…");
  ui.hover_files(false);
  EXPECT_EQ(status(), "Drop to load…");
  ui.hover_files(true);
  ui.hover_files(false);
  ui.drop({write_points("a.xyz")});
  finish_jobs();
  EXPECT_THAT(status(), testing::Not(StartsWith("Drop to load")));
}

TEST_F(OpeningTest, DropsThatAreNoDatasetsSayWhatTheyAre) {
  must(os::create_directories(files / "Station"));
  const std::tuple<fs::path, std::string, bool> cases[] = {
      {"clip.MOV", "Video reconstruction isn't included", false},
      {"Station", "No panorama poses in Station. ", true},
      {"site.Pano.JPG", "That looks like a panorama", true},
      {"panorama.jpg.bak", "Unsupported file type", true},
  };
  for (const auto& [name, message, stays] : cases) {
    app.messages.notice.reset();
    ui.drop({files / name});
    EXPECT_THAT(status(), StartsWith(message));
    EXPECT_EQ(ui.shows("Dismiss"), stays) << name;
  }
}

TEST_F(OpeningTest, UnsavedLabelsAreOnlyDiscardedAfterAQuestion) {
  show_cloud(clustered_cloud(1500));
  std::vector<uint32_t> segments(1500);
  std::iota(segments.begin(), segments.end(), 0);
  app.scene.labels.set_segments(share(std::move(segments)), 1500);
  app.scene.labels.set_classes(share(std::vector<uint8_t>(1500, 1)));
  app.scene.labels.instance_labels = share(std::vector<uint32_t>(1500));

  open_file(write_points("a.xyz"));
  EXPECT_TRUE(ui.shows_text_containing(
      "Opening a.xyz replaces this scene. 1,500 segments, a classification and instances has"));
  ui.click("Ground grid");
  EXPECT_TRUE(app.settings.show_grid);
  ui.press(gui::Key::escape);
  EXPECT_EQ(status(), "Cancelled.");
  EXPECT_TRUE(app.scene.labels.any());

  open_file(write_points("b.xyz"));
  ui.click("Discard");
  finish_jobs();
  EXPECT_THAT(layer_names(), ElementsAre("b.xyz"));
}

TEST_F(OpeningTest, TheQuestionOpensItsSentenceWithACapital) {
  show_cloud(clustered_cloud(100));
  app.scene.labels.set_classes(share(std::vector<uint8_t>(100, 1)));
  open_file(write_points("a.xyz"));
  EXPECT_TRUE(ui.shows_text_containing("Opening a.xyz replaces this scene. A classification has not been saved"));
}

TEST_F(OpeningTest, LabelsBringTheirChipsAndCharts) {
  show_cloud(clustered_cloud(100));
  EXPECT_FALSE(ui.shows("Classes"));
  std::vector<uint8_t> classes(100, indoor_class::Floor);
  std::fill_n(classes.begin(), 25, indoor_class::Door);
  app.scene.labels.set_classes(share(classes));
  app.scene.labels.set_segments(share(std::vector<uint32_t>(100)), 1);
  ui.settle();
  EXPECT_TRUE(ui.shows(fmt::format("{}  25.0%", app.settings.taxonomy.class_name(indoor_class::Door))));
  EXPECT_FALSE(ui.shows_text_containing("  0.0%"));
  EXPECT_TRUE(ui.shows("Segments 1 · largest 100 · median 100 · mean 100 pts"));

  ui.choose({"Classes", "Segments"});
  EXPECT_EQ(app.scene.colouring.overlay, LabelOverlay::Segments);
  ui.click("Segments");
  EXPECT_EQ(app.scene.colouring.overlay, std::nullopt);
}

TEST_F(OpeningTest, TheStripFollowsALoadEstimatesTheRestAndCancels) {
  const auto release = std::make_shared<std::latch>(1);
  app.loader.load_name = "site {}.laz";
  app.loader.job.start("qeb-load", [release](Progress&) -> Result<LoadedDataset> {
    release->wait();
    return fail_cancelled();
  });
  Progress& progress = *app.loader.job.progress();
  progress.stage = LoadStage::Indexing;
  progress.done = Progress::kPerMille / 2;
  ui.settle();
  EXPECT_TRUE(ui.shows("Indexing site {}.laz — 50%"));
  ui.advance(10);
  EXPECT_TRUE(ui.shows("Indexing site {}.laz — 50% · 10s left"));

  ui.click("Cancel");
  EXPECT_TRUE(ui.shows("stopping…") && !ui.shows("Cancel"));
  release->count_down();
  finish_jobs();
  EXPECT_TRUE(ui.shows("Load cancelled."));
}

TEST_F(OpeningTest, TheTimeLeftCountsFromTheAnswerOfTheOpenDialog) {
  const fs::path path = files / "large.las";
  must(os::write_file(path, fixtures::write_grid_las()));
  const ScopedEnv small_previews("QEB_PREVIEW_PTS", "500");
  const ScopedEnv out_of_core("QEB_RAM_BUDGET_MB", "0");
  // Another build of the file holds the load after its previews.
  const os::File other_build = must(os::File::open(path));
  ASSERT_TRUE(other_build.try_lock());

  ui.dialog_seconds = 600;
  const double asked_at = ui.now();
  ui.dialog_answers.push_back(path);
  ui.choose({"File", "Open…"});
  ui.run_until([&] { return app.scene.point_count() > 0; });
  EXPECT_GE(app.loader.load_started_at.value(), asked_at + ui.dialog_seconds);
  EXPECT_FALSE(ui.shows_text_containing(" left"));
  ui.advance(3);
  const auto& items = ui.last_frame().items;
  const auto estimate =
      std::ranges::find_if(items, [](const gui::Item& item) { return item.label.ends_with(" left"); });
  ASSERT_NE(estimate, items.end());
  EXPECT_THAT(estimate->label, testing::MatchesRegex(".*% · [0-9]s left")) << "the previews took a third at least";
  cancel_all_jobs();
}

TEST_F(OpeningTest, ALargeFileShowsAPreviewAndItsResultKeepsTheUsersView) {
  const fs::path path = files / "large.las";
  must(os::write_file(path, fixtures::write_grid_las()));
  const ScopedEnv small_previews("QEB_PREVIEW_PTS", "500");

  // The real load, whose result is held back until the preview has been looked at.
  const auto release = std::make_shared<std::latch>(1);
  auto [sender, receiver] = make_channel<LoadedDataset>();
  app.loader = {.previews = std::move(receiver), .load_path = path, .load_name = "large.las"};
  app.loader.job.start("qeb-load", [path, release, previews = std::optional(std::move(sender))](Progress& progress) {
    auto dataset = load_dataset_thread(path, "large.las", previews, progress);
    release->wait();
    return dataset;
  });
  ui.run_until([&] { return app.scene.point_count() > 500; });
  EXPECT_EQ(status(), "Loading large.las — 2,000 points shown…");
  EXPECT_EQ(app.scene.source_path, path);
  EXPECT_FALSE(app.scene.cache_source());

  ui.advance(2);
  ui.scroll_at(ui.item("Viewport").rect.centre(), 2);
  const OrbitCamera chosen = app.view.camera;
  release->count_down();
  finish_jobs();
  EXPECT_EQ(status(), "Loaded large.las — 10,000 points.");
  EXPECT_EQ(app.view.camera, chosen);
}

TEST_F(OpeningTest, AProjectCancelledAfterItsPreviewIsNotOfferedForSaveAs) {
  const fs::path path = files / "site.las";
  must(os::write_file(path, fixtures::write_grid_las()));
  const ScopedEnv small_previews("QEB_PREVIEW_PTS", "500");
  open_file(path);
  app.scene.labels.set_classes(share(std::vector<uint8_t>(fixtures::kGridLasPoints, 1)));
  ASSERT_TRUE(save_project(app, files / "site.qebproj"));
  ASSERT_TRUE(os::remove_file(sidecar_cache_path(path))) << "a load from the cache shows no preview";

  // The project's load, held back after its preview until it is cancelled.
  open_project(app, files / "site.qebproj");
  const auto opening = app.loader.project;
  const auto release = std::make_shared<std::latch>(1);
  auto [sender, receiver] = make_channel<LoadedDataset>();
  app.loader = {.previews = std::move(receiver), .load_path = path, .load_name = "site.las", .project = opening};
  app.loader.job.start("qeb-load", [path, release, previews = std::optional(std::move(sender))](Progress& progress) {
    auto dataset = load_dataset_thread(path, "site.las", previews, progress);
    release->wait();
    return progress.cancelled() ? fail_cancelled() : std::move(dataset);
  });
  ui.run_until([&] { return app.scene.is_preview; });
  ui.click("Cancel");
  release->count_down();
  finish_jobs();
  EXPECT_EQ(status(), "Load cancelled.");
  EXPECT_EQ(default_project_path(app), files / "site (2).qebproj");
}

TEST_F(OpeningTest, EveryDemoSceneOpensFromTheMenu) {
  open_file(write_points("yard.xyz"));
  for (const DemoScene scene : kDemoScenes) {
    ui.choose({"File", "Demo scenes", std::string(demo_menu_label(scene))});
    EXPECT_THAT(layer_names(), ElementsAre(demo_dataset_name(scene)));
    EXPECT_FALSE(app.scene.source_path);
  }
}

TEST_F(OpeningTest, AboutShowsWhereTheIndexIsAndClearsTheCacheAfterAQuestion) {
  const fs::path folder = files / "it's \"$(here)\"";
  must(os::create_directories(folder));
  open_file(write_points(folder / "yard.xyz"));
  ui.choose({"Help", "About QEB"});
  EXPECT_TRUE(ui.shows("This file's index sits beside it"));
  ui.click("Reveal");
  ui.run_until([&] { return !home.shown_items().empty(); }, 20);
  EXPECT_THAT(home.shown_items(), ElementsAre(AllOf(StartsWith("array:string:file:///"),
                                                    EndsWith("/it%27s%20%22%24%28here%29%22/yard.xyz.qebcache"))));

  // Where the folder could not be written, the index was made in the per-user cache.
  const fs::path source = *app.scene.source_path;
  must(os::rename_file(sidecar_cache_path(source), local_cache_path(source)));
  ui.settle();
  EXPECT_TRUE(ui.shows("This file's index is in the local cache because the file's folder cannot be written"));
  // A file manager that cannot select leaves the folder to the desktop.
  home.remove_file_manager();
  ui.click("Reveal");
  ui.run_until([&] { return !home.opened_paths().empty(); }, 20);
  EXPECT_THAT(home.opened_paths(), ElementsAre(local_cache_path(source).parent_path()));
  ASSERT_TRUE(os::remove_file(local_cache_path(source)));
  ui.settle();
  ui.click("Reveal");
  ui.run_until([&] { return home.opened_paths().size() == 2; }, 20);
  EXPECT_EQ(home.opened_paths().back(), folder);

  ui.choose({"Clear", "Clear cache"});
  EXPECT_EQ(status(), "Freed 0.0 GB of index cache.");
  ui.click("Close");
  EXPECT_EQ(app.index_cache_bytes, std::nullopt);
}

}  // namespace
}  // namespace qeb::test
