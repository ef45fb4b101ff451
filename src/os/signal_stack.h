#pragma once

#include <memory>

namespace qeb::os {

// While it lives, the calling thread handles signals on a stack of their own, so that even a stack overflow reaches
// the crash log. Does nothing on a thread that already has one.
class SignalStack {
 public:
  SignalStack();
  ~SignalStack();

 private:
  std::unique_ptr<char[]> memory_;
};

}  // namespace qeb::os
