#include "base/log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <array>
#include <map>
#include <mutex>

#include "base/env.h"

namespace qeb::log {
namespace {

constexpr std::string_view kDefaultDirectives = "info,qeb_gpu=warn";

struct LevelName {
  std::string_view name;
  spdlog::level::level_enum sink_level;
};

// In the order of Level.
constexpr std::array<LevelName, 6> kLevels = {{{"trace", spdlog::level::trace},
                                               {"debug", spdlog::level::debug},
                                               {"info", spdlog::level::info},
                                               {"warn", spdlog::level::warn},
                                               {"error", spdlog::level::err},
                                               {"off", spdlog::level::off}}};

struct Logger {
  Logger() {
    sink.set_level(spdlog::level::trace);
    sink.set_pattern("%Y-%m-%dT%H:%M:%S.%e %^%l%$ %v");
  }

  std::mutex mutex;
  std::map<std::string, Level> level_by_prefix = {{"", Level::Warn}};
  spdlog::logger sink{"qeb", std::make_shared<spdlog::sinks::stderr_color_sink_mt>()};
};

// Never destroyed: workers may still log while the process exits.
Logger& logger() {
  static Logger& instance = *new Logger;
  return instance;
}

std::optional<Level> parse_level(std::string_view name) {
  for (size_t i = 0; i < kLevels.size(); ++i) {
    if (equals_ignoring_case(trim(name), kLevels[i].name)) return static_cast<Level>(i);
  }
  return std::nullopt;
}

}  // namespace

void configure(std::string_view directives) {
  std::map<std::string, Level> level_by_prefix;
  for (const std::string_view directive : split(directives, ',')) {
    const auto fields = split(directive, '=');
    if (const auto level = parse_level(fields.back()); level && fields.size() <= 2) {
      level_by_prefix[std::string(fields.size() == 2 ? trim(fields.front()) : "")] = *level;
    }
  }
  const std::scoped_lock lock(logger().mutex);
  logger().level_by_prefix = std::move(level_by_prefix);
}

void configure_from_environment() { configure(env::text("QEB_LOG").value_or(std::string(kDefaultDirectives))); }

bool enabled(Level level, std::string_view module) {
  const std::scoped_lock lock(logger().mutex);
  Level threshold = Level::Off;
  // A prefix sorts before its extensions, so the last match is the longest.
  for (const auto& [prefix, prefix_level] : logger().level_by_prefix) {
    if (module.starts_with(prefix)) threshold = prefix_level;
  }
  return level >= threshold;
}

void write(Level level, std::string_view module, std::string_view message) {
  logger().sink.log(kLevels[static_cast<size_t>(level)].sink_level, "{}: {}", module, message);
}

void write_plain(std::string_view line) { std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data()); }

}  // namespace qeb::log
