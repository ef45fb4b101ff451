#pragma once

// What every layer's tests share: scratch folders, environment settings, Result checks and the corpus.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "base/bytes.h"
#include "base/result.h"

namespace qeb::test {

// A fresh folder that is removed with everything in it.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  ~TempDir();

  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& name) const { return path_ / name; }

  // Writes a file in the folder and returns its path.
  fs::path write(const fs::path& name, Bytes contents) const;
  fs::path write(const fs::path& name, std::string_view text) const { return write(name, bytes_of(text)); }

  // The names in the folder, sorted.
  std::vector<std::string> names() const;

 private:
  fs::path path_;
};

// Sets an environment variable, or unsets it, until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ScopedEnv(const ScopedEnv&) = delete;
  ~ScopedEnv();

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// Makes every write beyond `bytes` into a file fail until the end of the scope, as on a full disk.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(uint64_t bytes);
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ~ScopedFileSizeLimit();

 private:
  uint64_t previous_;
};

// The folder of real sample files named by QEB_CORPUS (default ../shared/corpus); none if it has no manifest.
std::optional<fs::path> corpus_directory();

// A file of that folder by its path there; none if there is no such file. A test that needs it skips without it.
std::optional<fs::path> corpus_file(const fs::path& relative);

// The value of a result that must have succeeded; a failure ends the test with its message.
template <class T>
T must(Result<T> result) {
  if (!result) throw std::runtime_error(result.error().chain());
  return detail::take_value(std::move(result));
}

// The whole error text of a result, or "(succeeded)".
template <class T>
std::string error_of(const Result<T>& result) {
  return result ? "(succeeded)" : result.error().chain();
}

// Repeatable random numbers.
class Random {
 public:
  explicit Random(uint32_t seed = 1) : engine_(seed) {}

  float uniform(float low = 0, float high = 1) { return std::uniform_real_distribution(low, high)(engine_); }
  float normal(float sigma = 1) { return std::normal_distribution(0.0f, sigma)(engine_); }
  size_t below(size_t limit) { return std::uniform_int_distribution<size_t>(0, limit - 1)(engine_); }

 private:
  std::mt19937 engine_;
};

}  // namespace qeb::test
