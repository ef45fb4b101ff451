#include "app/project/project.h"

#include <gmock/gmock.h>

#include <numeric>

#include "app/app_fixture.h"
#include "app/placing/placing.h"
#include "app/project/project_file.h"
#include "base/text.h"
#include "fixtures/las_writer.h"
#include "io/cache/location.h"
#include "os/file.h"

namespace qeb {
namespace {

using test::must;
using testing::HasSubstr;

constexpr uint32_t kPoints = 50;

std::string survey_text(DVec3 corner, uint32_t points = kPoints) {
  std::string text;
  for (uint32_t i = 0; i < points; ++i)
    text += fmt::format("{} {} {}\n", corner.x + i % 7, corner.y + i / 7, corner.z + i % 3);
  return text;
}

class Projects : public test::AppTest {
 protected:
  Projects() {
    load(source);
    std::vector<uint32_t> ids(kPoints);
    std::iota(ids.begin(), ids.end(), 0);
    app.scene.labels.set_segments(share(ids), kPoints);
    app.scene.labels.set_classes(share(std::vector<uint8_t>(ids.begin(), ids.end())));
    app.scene.labels.instance_labels = share(ids);
  }

  // Opens the project as a new run would: nothing of the scene is left.
  void reopen() {
    install(test::clustered_cloud(1));
    app.view = {};
    app.settings = {};
    app.messages = {};
    load(project);
  }

  void edit_project(const std::function<void(ProjectData&)>& edit) {
    save_project(app, project);
    ProjectData data = must(read_project(project));
    edit(data);
    must(save_project_manifest(data, project));
  }

  fs::path source = folder.write("site.xyz", survey_text({500000, 4000000, 10}));
  fs::path project = folder / "work/site.qebproj";
};

TEST_F(Projects, EverythingRecordedComesBack) {
  SceneState& scene = app.scene;
  const fs::path first_layer = folder.write("first.xyz", survey_text({500100, 4000000, 10}));
  load(first_layer, LoadAs::Layer);
  load(folder.write("second.xyz", survey_text({500000, 4000200, 0})), LoadAs::Layer);
  for (size_t i = 0; i < 3; ++i) {
    apply_layer_placement(app, scene.items[i].id, {.translate = {1, 2, 0.1f}, .yaw_deg = 10.0f + i, .pivot = Vec3(3)});
  }
  const PackedPoint placed_point = scene.comparison_layers[1].store->points.slice()[5];
  scene.labels.class_kind = ClassModel::OutdoorLidar;
  scene.labels.class_layers.set_hidden(200, true);
  scene.labels.class_layers.set_locked(1, true);
  scene.colouring.overlay = LabelOverlay::Classes;
  scene.measurement = {Vec3(1, 2, 3), std::nullopt, {Vec3(0.1f), Vec3(7)}};
  scene.graph->saved_spaces = {
      {{0, 3}}, {{.outline = {{Vec3(0), Vec3(1), Vec3(2)}}, .name = "Büro", .id = 7}}, {{7, 7, 0.9f, Vec3(1)}}};
  app.settings.measure_mode = MeasureMode::Volume;
  app.settings.deviation_tol = 0.02f;
  set_up_axis(app, UpAxis::X);
  const OrbitCamera camera = app.view.camera;
  save_project(app, project);
  EXPECT_EQ(app.messages.status_line, "Saved project site.qebproj.");
  const std::string saved = must(os::read_file(project));

  for (const bool cached : {true, false}) {
    ASSERT_TRUE(cached || os::remove_file(sidecar_cache_path(source)));
    reopen();
    step_arrival_glide(app.view, 0.5);
    EXPECT_EQ(app.view.camera, camera);
    EXPECT_EQ(app.settings.taxonomy.class_template, TaxonomyTemplate::Outdoor);
    EXPECT_EQ(scene.comparison_layers.at(1).store->points.slice()[5], placed_point);
    EXPECT_EQ(scene.graph->saved_spaces.value().spaces.at(0).name, "Büro");
    save_project(app, scene.project_path.value());
    EXPECT_EQ(must(os::read_file(project)), saved) << "saving again loses nothing";
  }

  ASSERT_TRUE(os::remove_file(first_layer));
  reopen();
  EXPECT_THAT(app.messages.notice.value().text, HasSubstr("1 comparison layer from this project is missing"));
  EXPECT_EQ(scene.comparison_layers.at(0).store->points.slice()[5], placed_point);
}

TEST_F(Projects, TheMissingLayersAreNamedAndKept) {
  std::vector<fs::path> layers;
  for (int i = 0; i < 5; ++i) {
    layers.push_back(folder.write(fmt::format("layer{}.xyz", i), survey_text({500100.0 + i, 4000000, 10})));
    load(layers.back(), LoadAs::Layer);
  }
  save_project(app, project);
  const auto name = [&](int i) { return os::absolute_path(layers[i]).native(); };
  const std::pair<int, std::string> cases[] = {
      {1, fmt::format("1 comparison layer from this project is missing and kept in it: {}.", name(0))},
      {3, fmt::format("3 comparison layers from this project are missing and kept in it: {}, {}, {}.", name(0), name(1),
                      name(2))},
      {5, fmt::format("5 comparison layers from this project are missing and kept in it: {}, {}, {} and 2 more.",
                      name(0), name(1), name(2))},
  };
  for (const auto& [missing, message] : cases) {
    for (int i = 0; i < missing; ++i) fs::rename(layers[i], layers[i].native() + ".away");
    reopen();
    EXPECT_EQ(app.messages.notice.value().text, message);
    EXPECT_EQ(app.scene.kept_layers.size(), size_t(missing));
    for (int i = 0; i < missing; ++i) fs::rename(layers[i].native() + ".away", layers[i]);
  }
}

// The message bar shows a few hundred characters: deep folders lose their middles, so that every name named shows.
TEST_F(Projects, MissingLayersInDeepFoldersAreNamedByTheirEnds) {
  const fs::path deep = folder / "Client deliveries/2026-12 Riverside block C/level 02/north wing";
  std::vector<fs::path> layers;
  for (int i = 1; i <= 4; ++i) {
    layers.push_back(folder.write(deep / fmt::format("station {:02}/north-wing-station-{:02}-registered.xyz", i, i),
                                  survey_text({500100.0 + i, 4000000, 10})));
    load(layers.back(), LoadAs::Layer);
  }
  save_project(app, project);
  for (const fs::path& layer : layers) ASSERT_TRUE(os::remove_file(layer));
  reopen();
  const std::string text = app.messages.notice.value().text;
  EXPECT_THAT(text, testing::StartsWith("4 comparison layers from this project are missing and kept in it: /"));
  for (int i = 1; i <= 3; ++i)
    EXPECT_THAT(text, testing::ContainsRegex(
                          fmt::format("/[^,/]*…[^,]*station {:02}/north-wing-station-{:02}-registered.xyz", i, i)));
  EXPECT_THAT(text, testing::EndsWith("-03-registered.xyz and 1 more."));
  EXPECT_LE(decode_utf8(text).size(), 300u) << text;
}

// Nothing is kept of a project that did not open, so the message bar no longer says so.
TEST_F(Projects, AnOpeningThatIsCancelledKeepsNoLayerInTheMessageBar) {
  const fs::path layer = folder.write("layer.xyz", survey_text({500100, 4000000, 10}));
  load(layer, LoadAs::Layer);
  save_project(app, project);
  ASSERT_TRUE(os::remove_file(layer));
  ASSERT_TRUE(os::remove_file(sidecar_cache_path(source))) << "a read from the cache does not stop for a cancel";
  install(test::clustered_cloud(1));
  {
    const ScopedJobHold held;
    open_project(app, project);
    ASSERT_THAT(app.messages.notice.value().text, HasSubstr("missing and kept in it"));
    app.loader.job.cancel();
  }
  finish_jobs([&] { poll_loader(app, 0); });
  EXPECT_EQ(app.messages.status_line, "Load cancelled.");
  EXPECT_EQ(app.messages.notice, std::nullopt);
}

// A file that is there, but of a type that nothing reads, is not missing.
TEST_F(Projects, OnlyALayerWhoseFileIsGoneIsCalledMissing) {
  const fs::path gone = folder.write("gone.xyz", survey_text({500100, 4000000, 10}));
  load(gone, LoadAs::Layer);
  const fs::path unread = folder.write("notes.qebx", "not a layer");
  edit_project([&](ProjectData& data) { data.manifest.layers.push_back(unread.native()); });
  ASSERT_TRUE(os::remove_file(gone));
  reopen();
  EXPECT_EQ(app.messages.notice.value().text,
            fmt::format("1 comparison layer from this project is missing and kept in it: {}. 1 comparison layer from "
                        "this project has an unsupported file type and is kept in it: {}.",
                        os::absolute_path(gone).native(), unread.native()));
  EXPECT_EQ(app.scene.kept_layers.size(), 2u);

  app.scene.labels = {};
  edit_project([&](ProjectData& data) { data.manifest.layers = {unread.native(), unread.native()}; });
  reopen();
  EXPECT_EQ(app.messages.notice.value().text,
            fmt::format("2 comparison layers from this project have an unsupported file type and are kept in it: {}, "
                        "{}.",
                        unread.native(), unread.native()));
}

// As when the last session classified with another model.
TEST_F(Projects, TheModelAndTheVocabularyFollowTheProjectsClasses) {
  using enum ClassModel;
  // As a project names them, from this version or a later one; the last session had chosen another model each time.
  const std::tuple<std::string, ClassModel, TaxonomyTemplate> cases[] = {
      {"indoor", Indoor, TaxonomyTemplate::Indoor},
      {"powerline", Powerline, TaxonomyTemplate::Powerlines},
      {"powerline-dev", PowerlineDev, TaxonomyTemplate::Powerlines},
      {"outdoor-lidar", OutdoorLidar, TaxonomyTemplate::Outdoor},
      {"streetscape-dev", StreetscapeDev, TaxonomyTemplate::Streetscape},
      {"a model yet to come", Indoor, TaxonomyTemplate::Indoor},
  };
  for (const auto& [key, model, vocabulary] : cases) {
    edit_project([&](ProjectData& data) { data.manifest.class_kind = key; });
    install(test::clustered_cloud(1));
    const ClassModel other = model == Indoor ? PowerlineDev : Indoor;
    app.settings = {.class_variant = other};
    app.settings.taxonomy.set_template(model_info(other).class_template);
    load(project);
    EXPECT_EQ(app.settings.class_variant, model) << key;
    EXPECT_EQ(app.settings.taxonomy.class_template, vocabulary) << key;
  }
  app.scene.labels.class_labels = nullptr;
  app.scene.labels.class_kind = ClassModel::Indoor;
  save_project(app, project);
  app.settings.class_variant = ClassModel::OutdoorLidar;
  load(project);
  EXPECT_EQ(app.settings.class_variant, ClassModel::OutdoorLidar) << "a project without classes leaves the choice";
}

TEST_F(Projects, LabelsThatDoNotFitAreNeitherBoundNorOverwritten) {
  const std::pair<std::function<void(ProjectData&)>, const char*> cases[] = {
      {[](ProjectData& data) { data.manifest.fingerprint.points = 1200; }, "(1,200 points then, 50 now)"},
      {[](ProjectData& data) { data.inst_labels = share<uint32_t>({1}); }, "damaged"},
      {[](ProjectData& data) { data.manifest.seg_count = UINT64_MAX; }, "damaged"},
      {[](ProjectData& data) { data.manifest.seg_count = kPoints - 1; }, "damaged"},
      {[](ProjectData& data) { data.manifest.fingerprint.order ^= 2; }, "not in the order"}};
  const Labels labels = app.scene.labels;
  for (const auto& [edit, expected] : cases) {
    app.scene.labels = labels;
    edit_project(edit);
    reopen();
    EXPECT_THAT(app.messages.notice.value().text, HasSubstr(expected));
    EXPECT_FALSE(app.scene.labels.any());
    EXPECT_FALSE(app.scene.project_path);
  }
}

TEST_F(Projects, SaveAsNeverOffersAProjectWhoseLabelsWereNotRestored) {
  project = folder / "site.qebproj";
  folder.write("site (2).qebproj", "someone else's");
  const Labels labels = app.scene.labels;
  for (const char* offered : {"site (3).qebproj", "site (4).qebproj"}) {
    app.scene.labels = labels;
    edit_project([](ProjectData& data) { data.manifest.fingerprint.points = 1200; });
    reopen();
    EXPECT_EQ(default_project_path(app), folder / offered);
    ASSERT_TRUE(save_project(app, default_project_path(app)));
    EXPECT_EQ(default_project_path(app), folder / offered) << "once saved, it is the scene's own";
    project = folder / offered;
  }
}

TEST_F(Projects, LayersThatDidNotComeBackAreKeptForTheNextSave) {
  const auto las_of = [](DVec3 corner) {
    std::vector<fixtures::LasPoint> points;
    for (int i = 0; i < 20; ++i) points.push_back({corner + DVec3(i % 5, i / 5, 0)});
    return fixtures::write_las(points, 0);
  };
  const fs::path moved = folder.write("moved.xyz", survey_text({500100, 4000000, 10}));
  const fs::path damaged = folder / "damaged.las";
  must(os::write_file(damaged, las_of({500000, 4000100, 10})));
  const fs::path last = folder.write("last.xyz", survey_text({500000, 4000200, 0}));
  std::map<fs::path, PackedPoint> placed;
  for (const fs::path& layer : {moved, damaged, last}) {
    load(layer, LoadAs::Layer);
    const ComparisonLayer& added = app.scene.comparison_layers.back();
    apply_layer_placement(app, added.item_id, {.translate = {1, 2, 3}, .yaw_deg = 30, .pivot = Vec3(2)});
    placed[layer] = app.scene.comparison_layers.back().store->points.slice()[5];
  }
  save_project(app, project);

  const fs::path away = folder / "away.xyz";
  fs::rename(moved, away);
  const std::string sound = must(os::read_file(damaged));
  must(os::write_file(damaged, "not a scan"));
  reopen();
  EXPECT_THAT(app.messages.notice.value().text, testing::StartsWith("Failed to load: "));
  ASSERT_EQ(app.scene.comparison_layers.size(), 1u) << "a failed layer does not stop those after it";
  EXPECT_EQ(app.scene.comparison_layers[0].store->points.slice()[5], placed[last]);
  EXPECT_EQ(app.scene.kept_layers.size(), 2u);
  EXPECT_FALSE(has_unsaved_changes(app)) << "what did not load is no change of the user's";
  save_project(app, *app.scene.project_path);
  EXPECT_EQ(app.messages.status_line, "Saved project site.qebproj. 2 layers that did not load are kept in it.");

  fs::rename(away, moved);
  must(os::write_file(damaged, sound));
  reopen();
  ASSERT_EQ(app.scene.comparison_layers.size(), 3u);
  for (const ComparisonLayer& layer : app.scene.comparison_layers)
    EXPECT_EQ(layer.store->points.slice()[5], placed[layer.path]) << layer.path;
  EXPECT_TRUE(app.scene.kept_layers.empty());
}

TEST_F(Projects, EachPartOfTheWorkIsUnsavedUntilSavedOrOpened) {
  const fs::path layer = folder.write("layer.xyz", survey_text({500100, 4000000, 10}));
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"segments", [&] { app.scene.labels.set_segments(share(std::vector<uint32_t>(kPoints, 1)), 2); }},
      {"classes", [&] { app.scene.labels.set_classes(share(std::vector<uint8_t>(kPoints, 3))); }},
      {"instances", [&] { app.scene.labels.instance_labels = share(std::vector<uint32_t>(kPoints, 4)); }},
      {"class template", [&] { app.scene.labels.class_kind = ClassModel::OutdoorLidar; }},
      {"hidden class", [&] { app.scene.labels.class_layers.set_hidden(2, true); }},
      {"locked class", [&] { app.scene.labels.class_layers.set_locked(2, true); }},
      {"added layer", [&] { load(layer, LoadAs::Layer); }},
      {"placement", [&] { apply_layer_placement(app, app.scene.items.back().id, {.translate = {1, 0, 0}}); }},
      {"measurement", [&] { app.scene.measurement.a = Vec3(1, 2, 3); }},
  };
  for (const auto& [name, change] : changes) {
    save_project(app, project);
    ASSERT_FALSE(has_unsaved_changes(app)) << name;
    change();
    EXPECT_TRUE(has_unsaved_changes(app)) << name;
    save_project(app, project);
    EXPECT_FALSE(has_unsaved_changes(app)) << name << " is saved";
    change();
    reopen();
    EXPECT_FALSE(has_unsaved_changes(app)) << name << " is opened";
  }
}

TEST_F(Projects, OddValuesFallBackAndSelfReferenceEnds) {
  app.view.camera.distance = kNan;
  edit_project([&](ProjectData& data) {
    data.manifest.up_axis = 9;
    data.manifest.camera.fov_y = 4;
    data.manifest.layers = {project};
  });
  reopen();
  EXPECT_EQ(app.messages.status_line, "Opened project — 50 points.");
  EXPECT_EQ(std::tuple(app.scene.up_axis, app.view.camera.distance, app.view.camera.fov_y),
            std::tuple(UpAxis::Z, 1.0f, 0.9f));

  edit_project([&](ProjectData& data) { data.manifest.source = project; });
  reopen();
  EXPECT_EQ(app.messages.status_line, fmt::format("Unsupported file type: {}", project));
}

TEST_F(Projects, AFailedOrUntimelySaveKeepsTheOldFile) {
  save_project(app, project);
  const std::string saved = must(os::read_file(project));
  app.scene.labels = {};
  {
    const test::ScopedFileSizeLimit full_disk(100);
    save_project(app, project);
    EXPECT_THAT(app.messages.status_line, testing::StartsWith("Could not save the project: writing "));
  }
  start_load(app, folder.write("bad.las", "not a scan"), LoadAs::Scene, IfUnsaved::Discard);
  save_project(app, project);
  EXPECT_EQ(app.messages.status_line, "A dataset is already loading…");
  finish_jobs([&] { poll_loader(app, 0); });
  EXPECT_EQ(app.scene.project_path, project);
  EXPECT_EQ(must(os::read_file(project)), saved);
  EXPECT_EQ(must(os::list_directory(project.parent_path())).size(), 1u);
}

TEST_F(Projects, DamagedFilesAreRefusedInWords) {
  save_project(app, project);
  const std::string sound = must(os::read_file(project));
  for (size_t length = 0; length < sound.size(); ++length)
    ASSERT_FALSE(parse_project(bytes_of(sound).first(length))) << length;

  const auto error_with = [&](size_t offset, std::string_view bytes) {
    return test::error_of(parse_project(bytes_of(std::string(sound).replace(offset, bytes.size(), bytes))));
  };
  EXPECT_EQ(error_with(7, "\x02"), "not an QEB project file (bad magic)");
  EXPECT_THAT(error_with(8, "\x02"), HasSubstr("(format 2, this build reads up to 1)"));
  EXPECT_EQ(error_with(15, "\x01"), "project manifest is implausibly large");
  EXPECT_EQ(error_with(sound.size() - 4 * kPoints - 8, "\x33"),
            "project file is truncated (instance labels: claims 51 entries)");

  EXPECT_EQ(must(read_manifest(R"({"notes": [1], "camera": [[1, 2, 3], 0.5]})")).camera.yaw, 0.5f);
  for (const char* text : {R"({"view": "", "view": ""})", R"({"up_axis": -1})", R"({"measure_a": [1, 2]})", "3"}) {
    EXPECT_FALSE(read_manifest(text)) << text;
  }
}

}  // namespace
}  // namespace qeb
