#include "os/isolated.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <mutex>

#include "os/file.h"

namespace qeb::os {
namespace {

constexpr uint32_t kFinished = kMaxU32;

struct Header {
  uint32_t kind;
  uint32_t length;
};

void write_all(int descriptor, Bytes bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno != EINTR) ::_exit(1);
    if (written > 0) bytes = bytes.subspan(written);
  }
}

// A crash of the copy is expected now and then: it leaves neither a crash log nor a core file.
void prepare_to_die_quietly() {
  for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, SIG_DFL);
  std::set_terminate([] { ::_exit(1); });
  const rlimit no_core{};
  ::setrlimit(RLIMIT_CORE, &no_core);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

[[noreturn]] void run_copy(int pipe, FunctionRef<void(SendMessage)> work) noexcept {
  constexpr int kOutlet = 3;
  prepare_to_die_quietly();
  ::dup2(pipe, kOutlet);
  // Output that this process had buffered would otherwise be written a second time.
  const int nowhere = ::open("/dev/null", O_WRONLY);
  for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) ::dup2(nowhere, stream);
  ::closefrom(kOutlet + 1);

  std::mutex mutex;
  const auto send = [&](Message message) {
    const std::scoped_lock lock(mutex);
    write_all(kOutlet, bytes_of_value(Header{message.kind, static_cast<uint32_t>(message.contents.size())}));
    write_all(kOutlet, message.contents);
  };
  work(send);
  send({kFinished, {}});
  ::_exit(0);
}

Status read_all(int pipe, std::span<uint8_t> buffer, const Progress& progress) {
  constexpr int kCancelCheckMs = 50;
  while (!buffer.empty()) {
    QEB_TRY(progress.check_cancelled());
    pollfd readable{pipe, POLLIN, 0};
    if (::poll(&readable, 1, kCancelCheckMs) <= 0) continue;
    const ssize_t count = ::read(pipe, buffer.data(), buffer.size());
    if (count == 0) return fail("it stopped unexpectedly");
    if (count < 0 && errno != EINTR) return last_error();
    if (count > 0) buffer = buffer.subspan(count);
  }
  return {};
}

Status receive_all(int pipe, FunctionRef<Status(Message)> receive, const Progress& progress) {
  for (std::vector<uint8_t> contents;;) {
    std::array<uint8_t, sizeof(Header)> header_bytes;
    QEB_TRY(read_all(pipe, header_bytes, progress));
    const auto header = std::bit_cast<Header>(header_bytes);
    if (header.kind == kFinished) return {};
    contents.resize(header.length);
    QEB_TRY(read_all(pipe, contents, progress));
    QEB_TRY(receive({header.kind, contents}));
  }
}

}  // namespace

Status run_isolated(FunctionRef<void(SendMessage)> work, FunctionRef<Status(Message)> receive,
                    const Progress& progress) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return last_error();
  const pid_t copy = ::fork();
  if (copy == 0) run_copy(ends[1], work);

  Status outcome = copy < 0 ? Status(last_error()) : Status();
  ::close(ends[1]);
  if (outcome) {
    outcome = receive_all(ends[0], receive, progress);
    ::kill(copy, SIGKILL);
    while (::waitpid(copy, nullptr, 0) < 0 && errno == EINTR) continue;
  }
  ::close(ends[0]);
  return outcome;
}

}  // namespace qeb::os
