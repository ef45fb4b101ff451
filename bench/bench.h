#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "base/result.h"

namespace qeb::bench {

// Times the part of a case that counts and watches its peak of anonymous memory.
class Meter {
 public:
  // Runs `work`, the timed part of a case, and returns what it returns.
  template <class Work>
  decltype(auto) measure(Work&& work) {
    const Running running(*this);
    return work();
  }

  // Adds a figure of the result, such as "area=12.5", to the line that the tool prints.
  void report(std::string figure) { figures_ += " " + std::move(figure); }

  double seconds() const { return seconds_; }

  uint64_t peak_bytes() const { return peak_bytes_; }
  const std::string& figures() const { return figures_; }

 private:
  class Running {
   public:
    explicit Running(Meter& meter);
    ~Running();

   private:
    Meter& meter_;
    std::jthread sampler_;
    std::chrono::steady_clock::time_point start_;
  };

  void sample_memory();

  double seconds_ = 0;
  std::atomic<uint64_t> peak_bytes_ = 0;
  std::string figures_;
};

using Arguments = std::span<const std::string>;

// A benchmark case. Defining one at namespace scope adds it to the tool.
struct Case {
  // Returns the number of points worked on.
  using Run = Result<uint64_t> (*)(Arguments arguments, Meter& meter);

  // `usage` names the arguments, such as "FILE MODEL [DEGREES]"; `run` is given as many, or fewer where the last ones
  // are bracketed as optional.
  Case(std::string_view name, std::string_view usage, Run run);

  std::string_view name;
  std::string_view usage;
  Run run;
};

}  // namespace qeb::bench
