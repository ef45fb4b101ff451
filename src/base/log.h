#pragma once

// Levelled log lines, filtered by module path ("qeb_io::cache").

#include <string_view>

#include "base/format.h"

namespace qeb::log {

enum class Level { Trace, Debug, Info, Warn, Error, Off };

// Sets the filter from comma-separated `level` and `module=level` directives. The longest module prefix decides; what
// no directive names is off. Unless every directive can be read, the default applies: information and above, and only
// warnings from the GPU layer.
void configure(std::string_view directives);

// Takes the directives from QEB_LOG.
void configure_from_environment();

// Lines go to the standard error stream until this is called, which must be before other threads log. They are
// coloured on a terminal, unless NO_COLOR is set.
void use_standard_output();

bool enabled(Level level, std::string_view module);
void write(Level level, std::string_view module, std::string_view message);

template <Level kLevel>
struct Writer {
  template <class... Args>
  void operator()(std::string_view module, fmt::format_string<Args...> format, Args&&... args) const {
    if (enabled(kLevel, module)) write(kLevel, module, fmt::format(format, std::forward<Args>(args)...));
  }
};

// log::warn("qeb_io::cache", "could not write {}", path);
inline constexpr Writer<Level::Debug> debug;
inline constexpr Writer<Level::Info> info;
inline constexpr Writer<Level::Warn> warn;
inline constexpr Writer<Level::Error> error;

// One unfiltered line on the standard error stream, for the "[qeb] " notes and the debugging traces.
void write_plain(std::string_view line);

template <class... Args>
void plain(fmt::format_string<Args...> format, Args&&... args) {
  write_plain(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace qeb::log
