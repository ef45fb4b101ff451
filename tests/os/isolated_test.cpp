#include "os/isolated.h"

#include <thread>

#include "support/support.h"

namespace qeb {
namespace {

TEST(Isolated, MessagesArriveWholeAndACrashIsOnlyAFailure) {
  const std::string larger_than_a_pipe(300'000, 'x');
  for (const bool crashes : {false, true}) {
    std::vector<std::string> received;
    const auto work = [&](os::SendMessage send) {
      send({1, bytes_of(larger_than_a_pipe)});
      send({2, {}});
      if (crashes) std::abort();
    };
    const auto receive = [&](os::Message message) {
      received.push_back(fmt::format("{}:{}", message.kind, message.contents.size()));
      return Status();
    };
    EXPECT_EQ(os::run_isolated(work, receive, Progress()).has_value(), !crashes);
    EXPECT_EQ(received, (std::vector<std::string>{"1:300000", "2:0"}));
  }
}

TEST(Isolated, CancellingEndsWorkThatHangs) {
  Progress progress;
  const auto hang = [](os::SendMessage send) {
    send({});
    std::this_thread::sleep_for(std::chrono::hours(1));
  };
  const auto cancel = [&](os::Message) {
    progress.cancel = true;
    return Status();
  };
  EXPECT_TRUE(os::run_isolated(hang, cancel, progress).error().is_cancellation());
}

}  // namespace
}  // namespace qeb
