#pragma once

#include <optional>
#include <string>

#include "base/format.h"

namespace qeb {

// A message that stays in the message bar until it is dismissed or replaced.
struct Notice {
  std::string text;
  bool warning = false;  // Otherwise an error.
};

struct Messages {
  std::string status_line = "Ready — File › Open to load a dataset.";
  std::optional<Notice> notice;

  template <class... Args>
  void status(fmt::format_string<Args...> format, Args&&... args) {
    status_line = fmt::format(format, std::forward<Args>(args)...);
  }

  // A refusal, or a result that needs care: in the status line and the message bar.
  template <class... Args>
  void notify_warning(fmt::format_string<Args...> format, Args&&... args) {
    status(format, std::forward<Args>(args)...);
    notice = Notice{status_line, true};
  }

  // A failure: in the status line and the message bar.
  template <class... Args>
  void notify_error(fmt::format_string<Args...> format, Args&&... args) {
    status(format, std::forward<Args>(args)...);
    notice = Notice{status_line, false};
  }
};

}  // namespace qeb
