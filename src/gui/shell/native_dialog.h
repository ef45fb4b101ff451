#pragma once

#include <functional>

#include "gui/dialogs.h"

namespace qeb::gui {

// Shows the desktop's file dialog and waits for it, calling `while_waiting` several times a second.
std::optional<std::filesystem::path> run_native_dialog(const FileRequest& request, std::function<void()> while_waiting);

}  // namespace qeb::gui
