// The whole program without a window: the real App, widgets and renderer, with private folders.
#pragma once

#include <gmock/gmock.h>

#include "app/app.h"
#include "core/data/point_cloud.h"
#include "driver/driver.h"

namespace qeb::test {

// Points the configuration and the cache at a scratch folder, and stands in for the desktop's file opener.
class PrivateHome {
 public:
  explicit PrivateHome(bool tour_taken);

  // What the program has asked the desktop to open so far.
  std::vector<std::string> opened_paths() const;
  // What the file manager was asked to select, as D-Bus arguments.
  std::vector<std::string> shown_items() const;
  void remove_file_manager();

 private:
  static std::vector<std::string> lines_of(const fs::path& file);

  TempDir folder_;
  std::deque<ScopedEnv> environment_;
};

class UiTest : public testing::Test {
 protected:
  enum class Start { TourTaken, First };

  explicit UiTest(Start start = Start::TourTaken);
  ~UiTest() override;

  // Makes the cloud the scene, and lets the camera arrive.
  void show_cloud(PointCloud cloud, std::string name = "cloud");
  // Opens the file through the File menu and waits for it.
  void open_file(const fs::path& path);
  // Runs frames until no job is left, and lets the camera arrive.
  void finish_jobs();

  const std::string& status() const { return app.messages.status_line; }

  PrivateHome home;
  TempDir files;
  gpu::Device device;
  App app;
  // Lays frames out without drawing them, unless `paints_every_frame` is set or a screenshot is taken.
  Driver ui;
};

}  // namespace qeb::test
