#include "app/app.h"
#include "gui/gui.h"
#include "ui/about.h"
#include "ui/menus/menus.h"

namespace qeb::ui {

void help_menu_ui(App& app) {
  if (gui::menu_item("Documentation")) open_user_guide(app);
  if (gui::menu_item("Request a feature…").tip("The last section of the user guide says how")) open_user_guide(app);
  if (gui::menu_item("Guided tour")) app.tour = {};
  if (gui::menu_item("About QEB")) app.windows.about = true;
}

}  // namespace qeb::ui
