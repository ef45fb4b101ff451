#include "os/file.h"

#include <sys/stat.h>

#include <csignal>

#include "os/atomic_file.h"
#include "os/mapped_file.h"
#include "support/support.h"

namespace qeb::os {
namespace {

using test::error_of;
using test::must;

TEST(File, OnlyRegularFilesOpen) {
  const test::TempDir folder;
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(error_of(MappedFile::open(folder / "pipe")), "not a regular file");
  EXPECT_EQ(error_of(read_file(folder.path())), "Is a directory (os error 21)");
  EXPECT_EQ(error_of(read_file(folder / "missing")), "No such file or directory (os error 2)");
  EXPECT_EQ(must(MappedFile::open(folder.write("empty", ""))).size(), 0u);
}

TEST(FileWriter, ReportsAFullDiskAtTheEnd) {
  File full = must(File::create("/dev/full"));
  FileWriter writer(full);
  writer.write_text("buffered");
  EXPECT_EQ(error_of(writer.finish()), "No space left on device (os error 28)");
}

TEST(AtomicFile, ReplacesWithoutDisturbingMapsOrOtherFiles) {
  const test::TempDir folder;
  const fs::path target = folder.write("index", "old");
  folder.write("index.tmp", "someone else's");
  const MappedFile old_map = must(MappedFile::open(target));

  must(replace_file(target, bytes_of(std::string_view("newer")), Durability::Synced));

  EXPECT_EQ(old_map.text(), "old");
  EXPECT_EQ(must(read_file(target)), "newer");
  EXPECT_EQ(must(read_file(folder / "index.tmp")), "someone else's");
  EXPECT_EQ(folder.names().size(), 2u);
}

TEST(AtomicFile, AFailedWriteKeepsTheTargetAndLeavesNoLitter) {
  const test::TempDir folder;
  const fs::path target = folder.write("index", "old");
  {
    const test::ScopedFileSizeLimit full_disk(10);
    EXPECT_FALSE(replace_file(target, std::vector<uint8_t>(100)));
  }
  EXPECT_EQ(must(read_file(target)), "old");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"index"});
}

TEST(AtomicFileDeathTest, AKilledWriterLeavesNoLitter) {
  const test::TempDir folder;
  if (!File::create_unnamed(folder.path())) GTEST_SKIP() << "this file system has no unnamed files";
  const auto die_while_writing = [&] {
    AtomicFile index = must(AtomicFile::create(folder / "index"));
    must(index.file().write(std::vector<uint8_t>(100)));
    std::raise(SIGKILL);
  };
  EXPECT_EXIT(die_while_writing(), testing::KilledBySignal(SIGKILL), "");
  EXPECT_TRUE(folder.names().empty());
}

}  // namespace
}  // namespace qeb::os
