#include "os/process.h"

#include <chrono>
#include <thread>

#include "base/text.h"
#include "os/file.h"
#include "support/support.h"

namespace qeb::os {
namespace {

using namespace std::chrono_literals;

bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!condition() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(2ms);
  return condition();
}

TEST(ChildProcess, DroppedUnfinishedItSeesTheEndOfItsInputAndIsReaped) {
  const test::TempDir dir;
  // Started second, the bystander would keep the first child's input open if it inherited the pipe.
  std::optional child =
      ChildProcess::start({"sh", {"-c", "cat > $0.part; echo $$ >> $0.part; mv $0.part $0", dir / "out"}}).value();
  const auto bystander = ChildProcess::start({"cat"}).value();
  test::must(child->write(bytes_of(std::string_view("/proc/"))));
  child.reset();

  ASSERT_TRUE(eventually([&] { return os::is_regular_file(dir / "out"); }));
  const fs::path process_entry(trim(test::must(read_file(dir / "out"))));
  EXPECT_TRUE(eventually([&] { return !os::is_directory(process_entry); }));
}

TEST(OpenWithDesktop, PassesTheAbsolutePathAsOneArgument) {
  const test::TempDir dir;
  const auto script = dir.write("xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.arguments\"\n");
  fs::permissions(script, fs::perms::owner_all);
  {
    const test::ScopedEnv path("PATH", dir.path().string());
    test::must(open_with_desktop("-a 'b' $(c)"));
  }
  const std::string expected = (fs::current_path() / "-a 'b' $(c)|").string();
  EXPECT_TRUE(eventually([&] { return read_file(dir / "xdg-open.arguments").value_or("") == expected; }));

  const test::ScopedEnv path("PATH", (dir / "nowhere").string());
  EXPECT_FALSE(open_with_desktop("folder"));
}

}  // namespace
}  // namespace qeb::os
