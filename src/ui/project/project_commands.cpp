#include "ui/project/project_commands.h"

#include "app/app.h"
#include "app/project/project.h"
#include "ui/file_filters.h"

namespace qeb::ui {

bool save_project_command(App& app) {
  if (const auto target = app.scene.project_path) return save_project(app, *target);
  return save_project_as(app);
}

bool save_project_as(App& app) {
  if (!check_can_save_project(app)) return false;
  const auto target = gui::save_file_dialog({filters::kProject}, default_project_path(app));
  return target && save_project(app, *target);
}

void open_project_command(App& app) {
  if (const auto path = gui::open_file_dialog({filters::kProject})) open_project(app, *path);
}

}  // namespace qeb::ui
