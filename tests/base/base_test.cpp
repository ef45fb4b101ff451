#include <thread>

#include "base/channel.h"
#include "base/env.h"
#include "base/json.h"
#include "base/log.h"
#include "base/memory_share.h"
#include "base/progress.h"
#include "os/file.h"
#include "support/support.h"

namespace qeb {
namespace {

using test::error_of;
using test::must;

TEST(Result, ContextChainsOutermostFirstAndKeepsCancellation) {
  const auto load = []() -> Result<int> { return QEB_TRY(context(Result<int>(fail_cancelled()), "opening {}", "a")); };
  const Error error = context(load(), "loading").error();
  EXPECT_EQ(error.chain(), "loading: opening a: cancelled");
  EXPECT_EQ(error.message(), "loading");
  EXPECT_TRUE(error.is_cancellation());
}

TEST(Numeric, CastsSaturate) {
  EXPECT_EQ(saturate_cast<int32_t>(kNan), 0);
  EXPECT_EQ(saturate_cast<int32_t>(2147483648.0f), INT32_MAX);
  EXPECT_EQ(saturate_cast<uint8_t>(-0.5f), 0);
  EXPECT_EQ(saturate_cast<uint8_t>(254.9f), 254);
  EXPECT_EQ(saturate_cast<uint16_t>(-7), 0);
  EXPECT_EQ(floor_cast<int32_t>(-0.25f), -1);
  EXPECT_EQ(floor_cast<int32_t>(-2.0f), -2);
  EXPECT_EQ(floor_cast<int32_t>(-kInfinity), INT32_MIN);
  EXPECT_FALSE(range_fits(8, uint64_t{1} << 62, 4, UINT64_MAX));
}

TEST(Numeric, TotalOrderSortsNanLast) {
  std::vector values = {kNan, 1.0f, -kInfinity, -2.0f};
  std::ranges::sort(values, total_less);
  EXPECT_TRUE(std::isnan(values.back()));
  values.pop_back();
  EXPECT_EQ(values, (std::vector{-kInfinity, -2.0f, 1.0f}));
}

TEST(ByteCursor, OverrunYieldsNothingAndSticks) {
  const uint8_t bytes[] = {1, 2, 3};
  ByteCursor cursor(bytes);
  EXPECT_EQ(cursor.read<uint16_t>(), 0x0201);
  EXPECT_FALSE(cursor.overran());
  EXPECT_TRUE(cursor.read_array<uint64_t>(uint64_t{1} << 61).empty());
  EXPECT_EQ(cursor.read<uint8_t>(), 0);
  EXPECT_TRUE(cursor.overran());
}

TEST(Env, NumbersClampAndFallBack) {
  const std::pair<const char*, float> cases[] = {{"3", 3}, {"99", 10}, {"nan", 5}, {"three", 5}};
  for (const auto& [text, expected] : cases) {
    const test::ScopedEnv setting("QEB_TEST_NUMBER", text);
    EXPECT_EQ(env::number("QEB_TEST_NUMBER", 5.0f, 0, 10), expected) << text;
  }
}

TEST(Log, LongestModulePrefixDecides) {
  log::configure("warn,qeb_io=debug,qeb_io::step=off");
  EXPECT_TRUE(log::enabled(log::Level::Debug, "qeb_io::cache"));
  EXPECT_FALSE(log::enabled(log::Level::Error, "qeb_io::step"));
  EXPECT_FALSE(log::enabled(log::Level::Info, "qeb::app"));
  EXPECT_TRUE(log::enabled(log::Level::Warn, "qeb::app"));
}

TEST(Log, APartlyValidFilterGivesTheDefault) {
  for (const char* directives : {"off,nonsense", "debug,qeb_io=loud", "a=b=off"}) {
    log::configure(directives);
    EXPECT_TRUE(log::enabled(log::Level::Info, "qeb_io")) << directives;
    EXPECT_FALSE(log::enabled(log::Level::Debug, "qeb_io")) << directives;
    EXPECT_FALSE(log::enabled(log::Level::Info, "qeb_gpu")) << directives;
  }
}

TEST(LogDeathTest, TheProgramLogsToTheStandardOutput) {
  const test::TempDir folder;
  const auto log_a_line = [&] {
    if (!std::freopen((folder / "output").c_str(), "w", stdout)) std::abort();
    log::configure("info");
    log::use_standard_output();
    log::info("qeb_io", "{} columns", 3);
    std::_Exit(0);
  };
  EXPECT_EXIT(log_a_line(), testing::ExitedWithCode(0), "^$");
  EXPECT_TRUE(test::must(os::read_file(folder / "output")).ends_with(" info qeb_io: 3 columns\n"));
}

TEST(Channel, DeliversInOrderThenDisconnects) {
  auto [sender, receiver] = make_channel<std::unique_ptr<int>>();
  EXPECT_FALSE(receiver.disconnected());
  const std::jthread producer([sender = std::move(sender)] {
    for (int i = 0; i < 100; ++i) sender.send(std::make_unique<int>(i));
  });
  int received = 0;
  while (const auto message = receiver.receive()) EXPECT_EQ(**message, received++);
  EXPECT_EQ(received, 100);
  EXPECT_TRUE(receiver.disconnected());
  const Sender<int> orphan = make_channel<int>().first;
  EXPECT_FALSE(orphan.send(1));
}

TEST(MemoryShare, LetsOnlyWhatFitsRunSideBySide) {
  MemoryShare share(100);
  std::optional<MemoryShare::Lease> first;
  std::optional<MemoryShare::Lease> beside;
  first.emplace(share, 60);
  beside.emplace(share, 40);
  std::atomic<bool> second_started = false;
  std::jthread second([&] {
    const MemoryShare::Lease lease(share, 30);
    second_started = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(second_started) << "30 more would exceed the share";
  first.reset();
  second.join();
  EXPECT_TRUE(second_started);
  beside.reset();
  // A task that needs more than the whole share runs once it is alone.
  const MemoryShare::Lease larger(share, 500);
}

TEST(Progress, TheBarOnlyMovesForward) {
  Progress progress;
  progress.total = 100;
  progress.done = 40;
  EXPECT_FLOAT_EQ(progress.fraction(), 0.4f);
  progress.total = 400;
  EXPECT_FLOAT_EQ(progress.fraction(), 0.4f) << "a total that grows holds the bar";

  progress.begin_remainder();
  EXPECT_FLOAT_EQ(progress.fraction(), 0.4f) << "until the next stretch has a total";
  progress.total = 10;
  progress.done = 5;
  EXPECT_FLOAT_EQ(progress.fraction(), 0.7f);
  progress.done = 20;
  EXPECT_FLOAT_EQ(progress.fraction(), 1);
}

TEST(Json, KeepsKeyOrderAndFloatDigits) {
  EXPECT_EQ(compact_json({{"z", json_of(Vec2(0.1f, 2))}, {"a", json_of(kNan)}}), R"({"z":[0.1,2.0],"a":null})");
}

TEST(Json, ReadsStrictly) {
  const Json document = must(parse_json(R"({"big": 256, "half": 1.5, "pair": [1, null]})"));
  uint8_t byte = 7;
  EXPECT_FALSE(read_field(document, "big", byte));
  EXPECT_FALSE(read_field(document, "half", byte));
  EXPECT_EQ(error_of(read_field(document, "other", byte)), "missing field `other`");
  EXPECT_TRUE(read_optional_field(document, "other", byte));
  EXPECT_EQ(byte, 7);
  Vec2 pair(9);
  must(read_field(document, "pair", pair));
  EXPECT_EQ(pair, Vec2(1, 0));
  EXPECT_FALSE(parse_json(std::string(100000, '[') + std::string(100000, ']')));
}

}  // namespace
}  // namespace qeb
