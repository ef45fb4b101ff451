#pragma once

#include <expected>
#include <string>
#include <utility>

#include "base/format.h"

namespace qeb {

// A failure in plain words, with the lines of context that its callers added on the way up.
class Error {
 public:
  explicit Error(std::string message) : chain_(std::move(message)), message_length_(chain_.size()) {}

  // The "cancelled" error of work that was asked to stop.
  static Error cancellation();

  // The outermost line alone: the last context added, else the cause.
  std::string message() const { return chain_.substr(0, message_length_); }

  // Every line, outermost first, joined by ": ". This is what users are shown.
  const std::string& chain() const { return chain_; }

  bool is_cancellation() const { return cancellation_; }

  void add_context(std::string_view line);

 private:
  std::string chain_;
  size_t message_length_;
  bool cancellation_ = false;
};

template <class T>
using Result = std::expected<T, Error>;

// The result of work that yields no value; `return {};` is success.
using Status = Result<void>;

// `return fail("PLY has no vertices");` converts to any Result.
template <class... Args>
[[nodiscard]] std::unexpected<Error> fail(fmt::format_string<Args...> format, Args&&... args) {
  return std::unexpected(Error(fmt::format(format, std::forward<Args>(args)...)));
}

[[nodiscard]] inline std::unexpected<Error> fail_cancelled() { return std::unexpected(Error::cancellation()); }

// Passes `result` on, with a line of context added if it is a failure.
template <class T, class... Args>
[[nodiscard]] Result<T> context(Result<T> result, fmt::format_string<Args...> format, Args&&... args) {
  if (!result) result.error().add_context(fmt::format(format, std::forward<Args>(args)...));
  return result;
}

namespace detail {
template <class T>
T take_value(Result<T>&& result) {
  if constexpr (!std::is_void_v<T>) return *std::move(result);
}
}  // namespace detail

}  // namespace qeb

// Yields the value of a Result, or returns its error from the enclosing function. Keep it out of braced
// initialisers: when it returns from inside one, GCC 12 does not destroy the members made so far.
#define QEB_TRY(...)                                        \
  ({                                                        \
    auto qeb_tried = (__VA_ARGS__);                         \
    if (!qeb_tried) [[unlikely]]                            \
      return std::unexpected(std::move(qeb_tried).error()); \
    ::qeb::detail::take_value(std::move(qeb_tried));        \
  })
