#include "base/result.h"

namespace qeb {

Error Error::cancellation() {
  Error error("cancelled");
  error.cancellation_ = true;
  return error;
}

void Error::add_context(std::string_view line) {
  chain_ = fmt::format("{}: {}", line, chain_);
  message_length_ = line.size();
}

}  // namespace qeb
