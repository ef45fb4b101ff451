#include "os/crash.h"

#include <gmock/gmock.h>

#include <csignal>

#include "base/panic.h"
#include "os/file.h"
#include "os/thread.h"
#include "support/support.h"

namespace qeb::os {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::StartsWith;

void on_worker(void (*body)()) { test::must(spawn_thread("qeb-load", body)).join(); }

[[gnu::noinline]] int recurse(const volatile int* depth) {
  const volatile int deeper = *depth + 1;
  return deeper < 0 ? 0 : recurse(&deeper) + deeper;
}

void overflow_stack() {
  const volatile int depth = 0;
  recurse(&depth);
}

struct Crash {
  void (*cause)();
  const char* thread;
  const char* description;
};

TEST(CrashLogDeathTest, EachKindOfCrashAppendsOneBlockAndAborts) {
  const Crash crashes[] = {
      {[] { on_worker([] { panic("index {} is out of range", 7); }); }, "qeb-load",
       "panicked at [^\n]*crash_test.cpp:[0-9]+:[0-9]+:\nindex 7 is out of range\n"},
      {[] { std::thread([] { throw std::runtime_error("escaped"); }).join(); }, "unnamed",
       "uncaught exception: escaped\n"},
      {[] { std::raise(SIGBUS); }, "main", "fatal signal SIGBUS\n"},
      {[] { on_worker(overflow_stack); }, "qeb-load", "fatal signal SIGSEGV\n"},
  };
  for (const Crash& crash : crashes) {
#ifdef __SANITIZE_THREAD__
    // The thread sanitizer takes a stack overflow for its own and ends the process without calling the handler.
    if (crash.cause == crashes[3].cause) continue;
#endif
    const test::TempDir folder;
    const fs::path log = folder.write("qeb-crash.log", "an earlier run\n");
    EXPECT_EXIT((install_crash_hook(log), crash.cause()), testing::KilledBySignal(SIGABRT), "panic|fatal signal");

    const std::string text = test::must(read_file(log));
    EXPECT_THAT(text, StartsWith("an earlier run\n\n===== panic @ unix "));
    EXPECT_THAT(text, HasSubstr(fmt::format(" (thread {}) =====\n", crash.thread)));
    EXPECT_THAT(text, ContainsRegex(crash.description));
    EXPECT_THAT(text, ContainsRegex("        at [^\n]*crash_test.cpp:"));
    EXPECT_EQ(text.find("===== panic"), text.rfind("===== panic"));
  }
}

TEST(CrashLogDeathTest, AGpuErrorIsRecordedAndSurvived) {
  const test::TempDir folder;
  const fs::path log = folder / "state" / "qeb" / "qeb-crash.log";
  EXPECT_EXIT((install_crash_hook(log), log_gpu_error("out of memory"), std::_Exit(0)), testing::ExitedWithCode(0),
              "non-fatal GPU error \\(renderer will back off\\): out of memory");
  EXPECT_THAT(test::must(read_file(log)),
              ContainsRegex("vulkan error @ unix [0-9]+ \\(non-fatal\\) =====\nout of memory\n$"));
}

}  // namespace
}  // namespace qeb::os
