#include <algorithm>
#include <map>
#include <vector>

#include "base/log.h"
#include "base/text.h"
#include "bench.h"
#include "os/memory.h"

namespace qeb::bench {
namespace {

constexpr std::chrono::milliseconds kMemorySamplePeriod{4};

std::map<std::string_view, const Case*>& cases() {
  static std::map<std::string_view, const Case*> by_name;
  return by_name;
}

int print_usage() {
  fmt::print(stderr, "usage:\n");
  for (const auto& [name, known] : cases()) fmt::print(stderr, "  qeb-bench {} {}\n", name, known->usage);
  return 1;
}

int run(Arguments words) {
  if (words.empty() || !cases().contains(words[0])) return print_usage();
  const Case& chosen = *cases().at(words[0]);
  const Arguments arguments = words.subspan(1);
  const auto names = split_whitespace(chosen.usage);
  const auto required = std::ranges::count_if(names, [](std::string_view name) { return !name.starts_with('['); });
  if (arguments.size() < static_cast<size_t>(required) || arguments.size() > names.size()) return print_usage();

  Meter meter;
  const auto points = chosen.run(arguments, meter);
  if (!points) {
    fmt::print(stderr, "{}\n", points.error().chain());
    return 1;
  }
  fmt::print("{} seconds={:.4f} points={} peak_mb={}{}\n", chosen.name, meter.seconds(), *points,
             meter.peak_bytes() >> 20, meter.figures());
  return 0;
}

}  // namespace

Case::Case(std::string_view name, std::string_view usage, Run run) : name(name), usage(usage), run(run) {
  cases()[name] = this;
}

void Meter::sample_memory() { peak_bytes_ = std::max(peak_bytes_.load(), os::anonymous_memory_in_use()); }

Meter::Running::Running(Meter& meter)
    : meter_(meter),
      sampler_([&meter](const std::stop_token& stop) {
        for (; !stop.stop_requested(); std::this_thread::sleep_for(kMemorySamplePeriod)) meter.sample_memory();
      }),
      start_(std::chrono::steady_clock::now()) {}

Meter::Running::~Running() {
  meter_.seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  meter_.sample_memory();
}

}  // namespace qeb::bench

int main(int argc, char** argv) {
  qeb::os::return_large_blocks_when_freed();
  qeb::log::configure_from_environment();
  const std::vector<std::string> words(argv + 1, argv + argc);
  return qeb::bench::run(words);
}
