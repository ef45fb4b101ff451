#include "os/crash.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>

#define BACKWARD_HAS_DW 1
#include <backward.hpp>

#include "base/log.h"
#include "base/panic.h"
#include "os/file.h"
#include "os/program.h"
#include "os/signal_stack.h"
#include "os/thread.h"

namespace qeb::os {
namespace {

constexpr size_t kMaxFrames = 64;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// A backtrace allocates, which can hang after a signal inside the allocator.
constexpr unsigned kBacktraceTimeoutSeconds = 20;

// Never destroyed: a worker may crash while the program exits.
const char* log_path = nullptr;
thread_local bool crash_recorded = false;

long long unix_seconds() { return std::max<long long>(std::time(nullptr), 0); }

// One write to a file opened for appending, so that the blocks of several threads do not mix. Safe in a signal handler.
void append(std::string_view block) {
  if (!log_path) return;
  const int file = ::open(log_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (file < 0) return;
  [[maybe_unused]] const auto written = ::write(file, block.data(), block.size());
  ::close(file);
}

struct Backtrace {
  std::string text;
  std::string origin = "an unknown place";  // the innermost line that is not part of reporting
};

bool is_reporting(const backward::ResolvedTrace::SourceLoc& source) {
  const fs::path file = fs::path(source.filename).filename();
  return file == "backward.hpp" || file == "crash.cpp" || file.stem() == "panic" ||
         source.filename.starts_with("/usr/");
}

Backtrace capture_backtrace() {
  backward::StackTrace stack;
  stack.load_here(kMaxFrames);
  backward::TraceResolver resolver;
  resolver.load_stacktrace(stack);

  Backtrace backtrace;
  bool has_origin = false;
  for (size_t index = 0; index < stack.size(); ++index) {
    const backward::ResolvedTrace frame = resolver.resolve(stack[index]);
    backtrace.text += fmt::format("{:4}: {} in {}\n", index,
                                  frame.object_function.empty() ? "?" : frame.object_function, frame.object_filename);
    auto sources = frame.inliners;
    sources.insert(sources.begin(), frame.source);
    for (const auto& source : sources) {
      if (source.filename.empty()) continue;
      const std::string place = fmt::format("{}:{}:{}", source.filename, source.line, source.col);
      backtrace.text += fmt::format("        at {}\n", place);
      if (!is_reporting(source) && !std::exchange(has_origin, true)) backtrace.origin = place;
    }
  }
  return backtrace;
}

constexpr std::string_view kPanicHeader = "\n===== panic @ unix {} (thread {}) =====\n";

void write_crash_log(std::string_view message) {
  if (std::exchange(crash_recorded, true)) return;
  const Backtrace backtrace = capture_backtrace();
  append(fmt::format(kPanicHeader, unix_seconds(), current_thread_name()) +
         fmt::format("panicked at {}:\n{}\n{}\n", backtrace.origin, message, backtrace.text));
}

[[noreturn]] void on_terminate() {
  if (!std::current_exception()) panic("std::terminate was called");
  try {
    throw;
  } catch (const std::exception& escaped) {
    panic("uncaught exception: {}", escaped.what());
  } catch (...) {
    panic("uncaught exception of an unknown type");
  }
}

// The heap may be damaged, so what needs no allocation is written before the backtrace is tried.
void on_fatal_signal(int signal) {
  if (!std::exchange(crash_recorded, true)) {
    char text[256];
    const auto header = fmt::format_to_n(text, sizeof text / 2, kPanicHeader, unix_seconds(), current_thread_name());
    const auto cause = fmt::format_to_n(header.out, sizeof text / 2, "fatal signal SIG{}\n", ::sigabbrev_np(signal));
    append({text, cause.out});
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, header.out, cause.out - header.out);
    ::alarm(kBacktraceTimeoutSeconds);
    append(capture_backtrace().text + "\n");
  }
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

}  // namespace

fs::path crash_log_path() {
  constexpr std::string_view kName = "qeb-crash.log";
  const fs::path beside = program_directory();
  if (::access(beside.c_str(), W_OK) == 0) return beside / kName;
  return user_folder(UserFolder::state) / "qeb" / kName;
}

void install_crash_hook(const fs::path& log) {
  static const SignalStack main_stack;
  std::ignore = os::create_directories(log.parent_path());
  log_path = ::strdup(log.c_str());
  set_panic_hook(write_crash_log);
  std::set_terminate(on_terminate);
  struct sigaction action{};
  action.sa_handler = on_fatal_signal;
  action.sa_flags = SA_ONSTACK | SA_NODEFER;
  for (const int signal : kFatalSignals) ::sigaction(signal, &action, nullptr);
}

void log_gpu_error(std::string_view description) {
  append(fmt::format("\n===== vulkan error @ unix {} (non-fatal) =====\n{}\n", unix_seconds(), description));
  log::plain("[qeb] non-fatal GPU error (renderer will back off): {}", description);
}

}  // namespace qeb::os
