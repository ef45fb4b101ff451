#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace qeb {

template <class Signature>
class FunctionRef;

// A callback parameter that neither allocates nor owns: it must not outlive the call it is passed to.
template <class R, class... Args>
class FunctionRef<R(Args...)> {
 public:
  template <class F>
    requires(std::is_invocable_r_v<R, F&, Args...> && !std::is_same_v<std::remove_cvref_t<F>, FunctionRef>)
  FunctionRef(F&& callable)
      : callable_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
        invoke_([](void* erased, Args... args) -> R {
          return static_cast<R>((*static_cast<std::remove_reference_t<F>*>(erased))(std::forward<Args>(args)...));
        }) {}

  R operator()(Args... args) const { return invoke_(callable_, std::forward<Args>(args)...); }

 private:
  void* callable_;
  R (*invoke_)(void*, Args...);
};

}  // namespace qeb
