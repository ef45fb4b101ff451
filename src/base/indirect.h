#pragma once

#include <memory>

namespace qeb {

// A member that lives on the heap so that its type may stay incomplete in the owner's header. It starts
// default-constructed; the owner defines its constructor, moves and destructor where the type is complete.
template <class T>
class Indirect {
 public:
  Indirect() : value_(std::make_unique<T>()) {}

  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return value_.get(); }
  const T* operator->() const { return value_.get(); }

 private:
  std::unique_ptr<T> value_;
};

}  // namespace qeb
