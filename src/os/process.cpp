#include "os/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "os/file.h"
#include "os/thread.h"

namespace qeb::os {
namespace {

constexpr size_t kMaxErrorTextBytes = 16 << 10;

// A wide pipe lets a large write go through in few turns.
constexpr int kInputPipeBytes = 1 << 20;

class Descriptor {
 public:
  explicit Descriptor(int number = -1) : number_(number) {}
  Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
  ~Descriptor() { close(); }

  int number() const { return number_; }
  bool is_open() const { return number_ >= 0; }

  void close() {
    if (is_open()) ::close(std::exchange(number_, -1));
  }

 private:
  int number_;
};

struct Pipe {
  Descriptor read_end;
  Descriptor write_end;
};

std::optional<Pipe> make_pipe() {
  std::array<int, 2> ends;
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) return std::nullopt;
  return Pipe{Descriptor(ends[0]), Descriptor(ends[1])};
}

std::unexpected<StartFailure> fail_to_start(int code) {
  errno = code;
  return std::unexpected(StartFailure{code == ENOENT || code == ENOTDIR, last_error().error()});
}

// The descriptors that become the child's streams; -1 for the null device.
struct SpawnOptions {
  int input = -1;
  int errors = -1;
  bool own_session = false;
};

std::expected<pid_t, StartFailure> spawn(const Command& command, const SpawnOptions& options) {
  if (command.program.empty()) return fail_to_start(EINVAL);

  std::vector<char*> argv{const_cast<char*>(command.program.c_str())};
  for (const auto& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t streams;
  ::posix_spawn_file_actions_init(&streams);
  const auto connect = [&](int stream, int source) {
    source >= 0 ? ::posix_spawn_file_actions_adddup2(&streams, source, stream)
                : ::posix_spawn_file_actions_addopen(&streams, stream, "/dev/null", O_RDWR, 0);
  };
  connect(STDIN_FILENO, options.input);
  connect(STDERR_FILENO, options.errors);
  connect(STDOUT_FILENO, -1);
  ::posix_spawn_file_actions_addclosefrom_np(&streams, STDERR_FILENO + 1);

  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  if (options.own_session) ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

  pid_t id = 0;
  const int code = ::posix_spawnp(&id, argv[0], &streams, &attributes, argv.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&streams);
  if (code != 0) return fail_to_start(code);
  return id;
}

Result<std::optional<int>> wait_for_exit(pid_t id) {
  int status = 0;
  while (::waitpid(id, &status, 0) < 0) {
    if (errno != EINTR) return last_error();
  }
  return WIFEXITED(status) ? std::optional(WEXITSTATUS(status)) : std::nullopt;
}

// Percent-escaped but for unreserved characters and slashes, so that no comma can split a D-Bus array argument.
std::string file_uri(const fs::path& path) {
  constexpr std::string_view kKept = "-._~/";
  std::string uri = "file://";
  const fs::path absolute = absolute_path(path);
  for (const char c : absolute.native()) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      kKept.find(c) != std::string_view::npos;
    uri += kept ? std::string(1, c) : fmt::format("%{:02X}", static_cast<unsigned char>(c));
  }
  return uri;
}

// A child that nobody waits for stays in the process table.
void reap_in_background(std::move_only_function<void()> wait) {
  if (auto thread = spawn_thread("qeb-reaper", std::move(wait))) thread->detach();
}

// Within its scope a write to a closed pipe fails with EPIPE and does not end the process.
class BrokenPipeGuard {
 public:
  BrokenPipeGuard() {
    ::sigemptyset(&broken_pipe_);
    ::sigaddset(&broken_pipe_, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &broken_pipe_, &previous_);
  }
  BrokenPipeGuard(const BrokenPipeGuard&) = delete;

  ~BrokenPipeGuard() {
    const timespec no_wait{};
    ::sigtimedwait(&broken_pipe_, nullptr, &no_wait);
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }

 private:
  sigset_t broken_pipe_;
  sigset_t previous_;
};

bool should_retry() { return errno == EINTR || errno == EAGAIN; }

}  // namespace

struct ChildProcess::Running {
  // Blocks until there is something to read; closes the stream at its end.
  Status read_errors() {
    std::array<char, 4096> buffer;
    const ssize_t length = ::read(errors.number(), buffer.data(), buffer.size());
    if (length < 0) return should_retry() ? Status() : last_error();
    if (length == 0) errors.close();
    error_text.append(buffer.data(), std::min<size_t>(length, kMaxErrorTextBytes - error_text.size()));
    return {};
  }

  Result<ProcessExit> finish() {
    input.close();
    Status read;
    while (read && errors.is_open()) read = read_errors();
    errors.close();
    const auto code = QEB_TRY(wait_for_exit(id));
    QEB_TRY(read);
    return ProcessExit{code, std::move(error_text)};
  }

  pid_t id;
  Descriptor input;
  Descriptor errors;
  std::string error_text;
};

std::expected<ChildProcess, StartFailure> ChildProcess::start(const Command& command) {
  auto input = make_pipe();
  auto errors = make_pipe();
  if (!input || !errors) return fail_to_start(errno);
  ::fcntl(input->write_end.number(), F_SETFL, O_NONBLOCK);
  ::fcntl(input->write_end.number(), F_SETPIPE_SZ, kInputPipeBytes);

  const auto id = spawn(command, {.input = input->read_end.number(), .errors = errors->write_end.number()});
  if (!id) return std::unexpected(id.error());
  return ChildProcess(std::make_unique<Running>(*id, std::move(input->write_end), std::move(errors->read_end)));
}

ChildProcess::ChildProcess(std::unique_ptr<Running> running) : running_(std::move(running)) {}

ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  std::swap(running_, other.running_);
  return *this;
}

ChildProcess::~ChildProcess() {
  if (!running_) return;
  running_->input.close();
  reap_in_background([running = std::move(running_)] { (void)running->finish(); });
}

Status ChildProcess::write(Bytes bytes) {
  const BrokenPipeGuard guard;
  while (!bytes.empty()) {
    // A child whose error pipe is full stops reading, so both pipes are served together.
    std::array<pollfd, 2> pipes{{{running_->input.number(), POLLOUT, 0}, {running_->errors.number(), POLLIN, 0}}};
    if (::poll(pipes.data(), pipes.size(), -1) < 0 && !should_retry()) return last_error();
    if (pipes[1].revents) QEB_TRY(running_->read_errors());
    if (!pipes[0].revents) continue;

    const ssize_t written = ::write(running_->input.number(), bytes.data(), bytes.size());
    if (written < 0 && !should_retry()) return last_error();
    if (written > 0) bytes = bytes.subspan(written);
  }
  return {};
}

Result<ProcessExit> ChildProcess::finish() && { return std::exchange(running_, nullptr)->finish(); }

int process_id() { return ::getpid(); }

Status run_silently(const Command& command) {
  const auto id = spawn(command, {});
  if (!id) return std::unexpected(id.error().error);
  (void)wait_for_exit(*id);
  return {};
}

Status launch_detached(const Command& command) {
  const auto id = spawn(command, {.own_session = true});
  if (!id) return std::unexpected(id.error().error);
  reap_in_background([id = *id] { (void)wait_for_exit(id); });
  return {};
}

Status open_with_desktop(const fs::path& path) {
  // An absolute path cannot be taken for an option or a URL.
  return context(launch_detached({"xdg-open", {absolute_path(path).string()}}), "starting xdg-open");
}

Status show_in_file_manager(const fs::path& file) {
  const fs::path folder = absolute_path(file).parent_path();
  // The desktop's file manager, if it offers the freedesktop interface, opens the folder with the file selected.
  auto asked =
      ChildProcess::start({"dbus-send",
                           {"--session", "--print-reply", "--reply-timeout=10000",
                            "--dest=org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                            "org.freedesktop.FileManager1.ShowItems", "array:string:" + file_uri(file), "string:"}});
  if (!asked) return open_with_desktop(folder);
  reap_in_background([asked = *std::move(asked), folder]() mutable {
    const auto exit = std::move(asked).finish();
    if (!exit || exit->code != 0) std::ignore = open_with_desktop(folder);
  });
  return {};
}

}  // namespace qeb::os
