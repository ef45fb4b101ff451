#include "support/support.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include "base/env.h"
#include "os/file.h"

namespace qeb::test {
namespace {

void set_variable(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

uint64_t exchange_file_size_limit(uint64_t bytes) {
  rlimit limit;
  ::getrlimit(RLIMIT_FSIZE, &limit);
  const uint64_t previous = std::exchange(limit.rlim_cur, bytes);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  return previous;
}

}  // namespace

TempDir::TempDir() : path_(must(os::create_temporary_directory("qeb-test-"))) {}

TempDir::~TempDir() { os::remove_tree(path_); }

fs::path TempDir::write(const fs::path& name, Bytes contents) const {
  must(os::create_directories((path_ / name).parent_path()));
  must(os::write_file(path_ / name, contents));
  return path_ / name;
}

std::vector<std::string> TempDir::names() const {
  std::vector<std::string> names;
  for (const fs::path& entry : must(os::list_directory(path_))) names.push_back(entry.filename());
  return names;
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), previous_(env::text(name_.c_str())) {
  set_variable(name_, value);
}

ScopedEnv::~ScopedEnv() { set_variable(name_, previous_); }

ScopedFileSizeLimit::ScopedFileSizeLimit(uint64_t bytes) : previous_(exchange_file_size_limit(bytes)) {
  std::signal(SIGXFSZ, SIG_IGN);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() { exchange_file_size_limit(previous_); }

std::optional<fs::path> corpus_directory() {
  const fs::path directory = env::text("QEB_CORPUS").value_or("../shared/corpus");
  if (!os::is_regular_file(directory / "manifest.json")) return std::nullopt;
  return os::absolute_path(directory);
}

std::optional<fs::path> corpus_file(const fs::path& relative) {
  const auto directory = corpus_directory();
  if (!directory || !os::is_regular_file(*directory / relative)) return std::nullopt;
  return *directory / relative;
}

}  // namespace qeb::test
