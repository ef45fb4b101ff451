// What the program asks before it replaces a scene whose work no project holds, or ends over it.
#include "app/project/project.h"
#include "core/demo/demo_scene.h"
#include "support/clouds.h"
#include "ui/ui_test.h"

namespace qeb {
namespace {

using testing::ElementsAre;

constexpr std::string_view kQuestion = "Save the current analysis?";

std::string survey_text() {
  std::string text;
  for (int face = 0; face < 3; ++face) {
    for (int i = 0; i < 900; ++i) {
      Vec3 position(0);
      position[face] = 0;
      position[(face + 1) % 3] = static_cast<float>(i % 30) / 10;
      position[(face + 2) % 3] = static_cast<float>(i / 30) / 10;
      text += fmt::format("{} {} {}\n", 300000 + position.x, 5000000 + position.y, 20 + position.z);
    }
  }
  return text;
}

class UnsavedWork : public test::UiTest {
 protected:
  UnsavedWork() {
    ui.window_size = {1440, 1400};
    ui.click("AI Analysis");
    open_file(source);
  }

  void run(const test::Target& button) {
    ui.click(button);
    finish_jobs();
  }

  void save_with_ctrl_s() {
    ui.dialog_answers.push_back(project);
    ui.press(gui::character_key('S'), gui::kCtrl);
    ASSERT_EQ(app.scene.project_path, project);
  }

  // Segments, saves, then classifies: the classes are new since the save.
  void label_save_relabel() {
    run("Segment");
    save_with_ctrl_s();
    run("Classify");
    relabelled = app.scene.labels.class_labels;
    ASSERT_TRUE(relabelled);
  }

  // The path asks, and Cancel keeps everything; asked again, Save saves the project and the path goes on.
  void expect_question_then_save(const std::function<void()>& path) {
    const SceneState& scene = app.scene;
    const std::vector<SceneItem> items = scene.items;
    path();
    ASSERT_TRUE(ui.shows(std::string(kQuestion)));
    ui.click("Cancel");
    EXPECT_FALSE(ui.shows(std::string(kQuestion)));
    EXPECT_EQ(scene.labels.class_labels, relabelled);
    EXPECT_EQ(scene.source_path, source);
    EXPECT_EQ(scene.items.size(), items.size());
    EXPECT_FALSE(ui.last_frame().close_requested);

    path();
    ui.click("Save");
    finish_jobs();
    EXPECT_FALSE(ui.shows(std::string(kQuestion)));
  }

  void expect_project_has_new_labels() {
    ui.dialog_answers.push_back(project);
    ui.choose({"File", "Open Project…"});
    finish_jobs();
    EXPECT_FALSE(ui.shows(std::string(kQuestion)));
    ASSERT_TRUE(app.scene.labels.class_labels);
    EXPECT_EQ(*app.scene.labels.class_labels, *relabelled);
  }

  std::vector<std::string> layer_names() const {
    std::vector<std::string> names;
    for (const SceneItem& item : app.scene.items) names.push_back(item.name);
    return names;
  }

  fs::path source = files.write("site.xyz", survey_text());
  fs::path other = files.write("other.xyz", "1 2 3\n4 5 6\n");
  fs::path project = files / "site.qebproj";
  PerPoint<uint8_t> relabelled;

  // Each way of replacing the scene or ending the program, as a user takes it.
  const std::function<void()> file_open = [this] {
    ui.dialog_answers.push_back(other);
    ui.choose({"File", "Open…"});
  };
  const std::function<void()> drop = [this] { ui.drop({other}); };
  const std::function<void()> ctrl_o = [this] {
    ui.dialog_answers.push_back(project);
    ui.press(gui::character_key('O'), gui::kCtrl);
  };
  const std::function<void()> open_project = [this] {
    ui.dialog_answers.push_back(project);
    ui.choose({"File", "Open Project…"});
  };
  const std::function<void()> demo_scene = [this] {
    ui.choose({"File", "Demo scenes", std::string(demo_menu_label(DemoScene::IndoorRoom))});
  };
  const std::function<void()> conversion = [this] {
    ui.choose({"Process", "⏺  Convert to point cloud…"});
    ui.click("Convert");
  };
  const std::function<void()> close_window = [this] {
    ui.send({gui::event::CloseAsked{}});
    ui.settle();
  };
};

TEST_F(UnsavedWork, UnsavedLabelsAskBeforeFileOpen) {
  label_save_relabel();
  expect_question_then_save(file_open);
  EXPECT_THAT(layer_names(), ElementsAre("other.xyz"));
  expect_project_has_new_labels();
}

TEST_F(UnsavedWork, UnsavedLabelsAskBeforeADrop) {
  label_save_relabel();
  expect_question_then_save(drop);
  EXPECT_THAT(layer_names(), ElementsAre("other.xyz"));
  expect_project_has_new_labels();
}

TEST_F(UnsavedWork, UnsavedLabelsAskBeforeCtrlO) {
  label_save_relabel();
  expect_question_then_save(ctrl_o);
  EXPECT_EQ(*app.scene.labels.class_labels, *relabelled) << "the project reopens with what was saved";
}

TEST_F(UnsavedWork, UnsavedLabelsAskBeforeOpenProject) {
  label_save_relabel();
  expect_question_then_save(open_project);
  EXPECT_EQ(*app.scene.labels.class_labels, *relabelled);
}

TEST_F(UnsavedWork, UnsavedLabelsAskBeforeADemoScene) {
  label_save_relabel();
  expect_question_then_save(demo_scene);
  EXPECT_THAT(layer_names(), ElementsAre(demo_dataset_name(DemoScene::IndoorRoom)));
  expect_project_has_new_labels();
}

TEST_F(UnsavedWork, UnsavedLabelsAskBeforeAConversionReplacesTheCloud) {
  label_save_relabel();
  app.settings.poisson_depth = 6;
  ui.choose({"Process", "Δ  Surface mesh (Poisson)…"});
  run("Reconstruct");
  expect_question_then_save(conversion);
  EXPECT_THAT(layer_names(), ElementsAre(testing::StartsWith("Sampled cloud")));
  expect_project_has_new_labels();
}

TEST_F(UnsavedWork, UnsavedLabelsAskBeforeTheWindowCloses) {
  label_save_relabel();
  expect_question_then_save(close_window);
  EXPECT_TRUE(ui.last_frame().close_requested);
  expect_project_has_new_labels();
}

TEST_F(UnsavedWork, NothingUnsavedAsksNothing) {
  // Closing comes last, as nothing holds the window back after it.
  const std::pair<const char*, std::function<void()>> paths[] = {
      {"File › Open", file_open}, {"drop", drop},
      {"Ctrl+O", ctrl_o},         {"Open Project", open_project},
      {"demo scene", demo_scene}, {"closing the window", close_window}};
  run("Segment");
  save_with_ctrl_s();
  for (const auto& [name, path] : paths) {
    // A view setting is no part of the work.
    ui.click("Ground grid");
    path();
    finish_jobs();
    EXPECT_FALSE(ui.shows(std::string(kQuestion))) << name;
    open_file(source);
  }
  EXPECT_TRUE(ui.last_frame().close_requested);
}

TEST_F(UnsavedWork, UnsavedWorkWithoutAProjectIsSavedAsFirst) {
  run("Segment");
  file_open();
  ASSERT_TRUE(ui.shows(std::string(kQuestion)));
  EXPECT_TRUE(ui.shows_text_containing("has not been saved to a project"));
  ui.click("Save");
  EXPECT_TRUE(ui.shows(std::string(kQuestion))) << "a cancelled Save As leaves the question open";
  EXPECT_EQ(ui.dialogs_shown.back().kind, gui::FileRequest::Kind::save);

  ui.dialog_answers.push_back(project);
  ui.click("Save");
  finish_jobs();
  EXPECT_THAT(layer_names(), ElementsAre("other.xyz"));
  ui.dialog_answers.push_back(project);
  ui.choose({"File", "Open Project…"});
  finish_jobs();
  EXPECT_TRUE(app.scene.labels.segment_labels);
}

TEST_F(UnsavedWork, ADemoScenesWorkCanOnlyBeDiscarded) {
  demo_scene();
  run("Segment");
  file_open();
  ASSERT_TRUE(ui.shows(std::string(kQuestion)));
  EXPECT_FALSE(ui.item("Save").enabled);
  ui.click("Discard");
  finish_jobs();
  EXPECT_THAT(layer_names(), ElementsAre("other.xyz"));
}

// A layer whose file is gone for good can be left out of the project, which is then unsaved until the next save.
TEST_F(UnsavedWork, AForgottenKeptLayerIsUnsavedUntilSaved) {
  const fs::path layer = files.write("layer.xyz", survey_text());
  start_load(app, layer, LoadAs::Layer);
  finish_jobs();
  save_with_ctrl_s();
  fs::rename(layer, files / "away.xyz");
  open_project();
  finish_jobs();
  ASSERT_TRUE(ui.shows("1 project layer not loaded · kept"));
  EXPECT_TRUE(ui.shows_text_containing("missing and kept in it: " + layer.native()));
  EXPECT_FALSE(has_unsaved_changes(app));
  EXPECT_THAT(ui.item({"Forget", "Scene"}).tip, testing::HasSubstr("layer.xyz"));

  ui.click({"Forget", "Scene"});
  EXPECT_EQ(status(), "Forgot the layer layer.xyz: the project's next save leaves it out.");
  EXPECT_TRUE(app.scene.kept_layers.empty());
  EXPECT_FALSE(ui.shows_text_containing("not loaded"));
  EXPECT_FALSE(ui.shows_text_containing("missing and kept")) << "the message bar says so no longer";
  EXPECT_TRUE(has_unsaved_changes(app));
  file_open();
  EXPECT_TRUE(ui.shows(std::string(kQuestion)));
  ui.click("Cancel");

  save_with_ctrl_s();
  EXPECT_FALSE(has_unsaved_changes(app));
  fs::rename(files / "away.xyz", layer);
  open_project();
  finish_jobs();
  EXPECT_THAT(layer_names(), ElementsAre("site.xyz")) << "the layer is no longer the project's";
  EXPECT_TRUE(app.scene.kept_layers.empty());
}

}  // namespace
}  // namespace qeb
