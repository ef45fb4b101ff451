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

// The level of each module prefix.
using Filter = std::map<std::string, Level>;

template <class Stream>
spdlog::logger make_sink() {
  const bool may_colour = env::text("NO_COLOR").value_or("").empty();
  spdlog::logger sink("qeb",
                      std::make_shared<Stream>(may_colour ? spdlog::color_mode::automatic : spdlog::color_mode::never));
  sink.set_level(spdlog::level::trace);
  sink.set_pattern("%Y-%m-%dT%H:%M:%S.%e %^%l%$ %v");
  return sink;
}

struct Logger {
  std::mutex mutex;
  Filter level_by_prefix = {{"", Level::Warn}};
  spdlog::logger sink = make_sink<spdlog::sinks::stderr_color_sink_mt>();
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

std::optional<Filter> parse_filter(std::string_view directives) {
  Filter filter;
  for (const std::string_view directive : split(directives, ',')) {
    if (trim(directive).empty()) continue;
    const auto fields = split(directive, '=');
    const auto level = parse_level(fields.back());
    if (!level || fields.size() > 2) return std::nullopt;
    filter[std::string(fields.size() == 2 ? trim(fields.front()) : "")] = *level;
  }
  return filter;
}

}  // namespace

void configure(std::string_view directives) {
  auto filter = parse_filter(directives);
  if (!filter) filter = parse_filter(kDefaultDirectives);
  const std::scoped_lock lock(logger().mutex);
  logger().level_by_prefix = *std::move(filter);
}

void configure_from_environment() { configure(env::text("QEB_LOG").value_or(std::string(kDefaultDirectives))); }

void use_standard_output() { logger().sink = make_sink<spdlog::sinks::stdout_color_sink_mt>(); }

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
