#pragma once

// Child processes. Programs are looked up on the search path and started directly, never through a shell.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace qeb::os {

int process_id();

struct Command {
  std::string program;
  std::vector<std::string> arguments;
};

struct StartFailure {
  bool not_found;  // The program, or a folder of its path, does not exist.
  Error error;
};

struct ProcessExit {
  std::optional<int> code;  // None when a signal ended the process.
  std::string error_text;   // The beginning of what it wrote to its error stream.
};

// A program that is fed through its standard input. Its output is discarded and its error stream collected.
// Dropping it unfinished ends its input and lets it run to its end, without waiting.
class ChildProcess {
 public:
  static std::expected<ChildProcess, StartFailure> start(const Command& command);

  ChildProcess(ChildProcess&&) noexcept;
  ChildProcess& operator=(ChildProcess&&) noexcept;
  ~ChildProcess();

  // Blocks until the program has taken all the bytes. Fails once it has closed its input.
  Status write(Bytes bytes);

  // Ends the program's input and waits for it to exit.
  Result<ProcessExit> finish() &&;

 private:
  struct Running;

  explicit ChildProcess(std::unique_ptr<Running> running);

  std::unique_ptr<Running> running_;
};

// Runs a program with nothing to read and its output discarded, and waits for it. Fails only if it cannot be started.
Status run_silently(const Command& command);

// Starts a program that goes its own way and may outlive this one.
Status launch_detached(const Command& command);

// Opens a file or folder in the program that the desktop has for it.
Status open_with_desktop(const fs::path& path);

// Shows the file selected in its folder, or opens the folder where the file manager cannot select. Does not wait.
Status show_in_file_manager(const fs::path& file);

}  // namespace qeb::os
