#pragma once

#include <vector>

#include "app/export/image_export.h"

namespace qeb {

// An attribute column of the cloud, offered as a scalar field.
struct ScalarChoice {
  std::string name;
  bool ticked = false;
};

// What the exports keep while the program runs. Their lasting choices are the `exp_` members of Prefs.
struct ExportState {
  bool dialog_open = false;
  bool baseline_column = false;
  std::vector<ScalarChoice> scalar_choices;
  std::optional<ImageExport> image;
};

}  // namespace qeb
