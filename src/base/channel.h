#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace qeb {

namespace detail {
template <class T>
struct ChannelState {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<T> messages;
  bool has_sender = true;
  bool has_receiver = true;

  // A second handle on `state` that clears the flag `end` when its last copy goes.
  static std::shared_ptr<ChannelState> handle(const std::shared_ptr<ChannelState>& state, bool ChannelState::* end) {
    return {state.get(), [state, end](ChannelState*) {
              const std::scoped_lock lock(state->mutex);
              (*state).*end = false;
              state->changed.notify_all();
            }};
  }
};
}  // namespace detail

// The sending end of an unbounded queue between threads. Copies send into the same queue.
template <class T>
class Sender {
 public:
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  // False, and the message is dropped, once the receiver is gone.
  bool send(T message) const {
    const std::scoped_lock lock(state_->mutex);
    if (!state_->has_receiver) return false;
    state_->messages.push_back(std::move(message));
    state_->changed.notify_one();
    return true;
  }

 private:
  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  // The oldest waiting message; never blocks.
  std::optional<T> try_receive() {
    const std::scoped_lock lock(state_->mutex);
    return pop();
  }

  // Waits for a message; none once the channel is disconnected.
  std::optional<T> receive() {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [this] { return !state_->messages.empty() || !state_->has_sender; });
    return pop();
  }

  // No message waits and none can come.
  bool disconnected() const {
    const std::scoped_lock lock(state_->mutex);
    return state_->messages.empty() && !state_->has_sender;
  }

 private:
  std::optional<T> pop() {
    if (state_->messages.empty()) return std::nullopt;
    std::optional<T> message(std::in_place, std::move(state_->messages.front()));
    state_->messages.pop_front();
    return message;
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  using State = detail::ChannelState<T>;
  const auto state = std::make_shared<State>();
  return {Sender<T>(State::handle(state, &State::has_sender)), Receiver<T>(State::handle(state, &State::has_receiver))};
}

}  // namespace qeb
