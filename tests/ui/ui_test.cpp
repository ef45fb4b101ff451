#include "ui/ui_test.h"

#include "app/scene/install.h"
#include "base/env.h"
#include "os/file.h"
#include "support/gpu.h"
#include "ui/frame.h"

namespace qeb::test {

PrivateHome::PrivateHome(bool tour_taken) {
  for (const char* name : {"APPDATA", "LOCALAPPDATA", "QEB_CHAOS"}) environment_.emplace_back(name, std::nullopt);
  environment_.emplace_back("XDG_CONFIG_HOME", folder_ / "config");
  environment_.emplace_back("XDG_CACHE_HOME", folder_ / "cache");
  environment_.emplace_back("PATH", fmt::format("{}:{}", folder_.path(), env::text("PATH").value_or("")));
  const fs::path opener = folder_.write("xdg-open", "#!/bin/sh\necho \"$1\" >>\"$0.log\"\n");
  fs::permissions(opener, fs::perms::owner_all);
  // A file manager that selects what it is shown, and has gone away once "dbus-send.gone" exists.
  const fs::path file_manager = folder_.write(
      "dbus-send",
      "#!/bin/sh\n[ -e \"$0.gone\" ] && exit 1\nfor a; do prev=$item; item=$a; done\necho \"$prev\" >>\"$0.log\"\n");
  fs::permissions(file_manager, fs::perms::owner_all);
  if (tour_taken) {
    must(os::create_directories(config_dir()));
    must(os::write_file(config_dir() / "tour_done", "done"));
  }
}

std::vector<std::string> PrivateHome::opened_paths() const { return lines_of(folder_ / "xdg-open.log"); }

std::vector<std::string> PrivateHome::shown_items() const { return lines_of(folder_ / "dbus-send.log"); }

void PrivateHome::remove_file_manager() { folder_.write("dbus-send.gone", ""); }

std::vector<std::string> PrivateHome::lines_of(const fs::path& file) {
  const std::string log = os::read_file(file).value_or("");
  std::vector<std::string> paths;
  for (std::string_view rest = log; !rest.empty();) paths.emplace_back(take_line(rest));
  return paths;
}

UiTest::UiTest(Start start)
    : home(start == Start::TourTaken),
      device(checked_device()),
      app(device, Driver::kFormat),
      ui([this] { ui::update(app); }, &device) {
  ui.settle();
}

UiTest::~UiTest() {
  cancel_all_jobs();
  EXPECT_TRUE(wait_for_job_threads(std::chrono::minutes(1)));
}

void UiTest::show_cloud(PointCloud cloud, std::string name) {
  install_dataset(app, must(make_dataset(std::move(name), std::move(cloud))), ui.now());
  finish_jobs();
}

void UiTest::open_file(const fs::path& path) {
  ui.dialog_answers.push_back(path);
  ui.choose({"File", "Open…"});
  finish_jobs();
}

void UiTest::finish_jobs() {
  constexpr double kGlideSeconds = 1;
  ui.run_until([] { return !any_job_running(); });
  ui.advance(kGlideSeconds);
}

}  // namespace qeb::test
