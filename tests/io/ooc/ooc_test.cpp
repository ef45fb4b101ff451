#include <unistd.h>

#include <thread>

#include "base/log.h"
#include "base/parallel.h"
#include "core/lod/build.h"
#include "fixtures/laz_writer.h"
#include "io/cache/location.h"
#include "io/loading.h"
#include "io/ooc/build.h"
#include "io/ooc/merge.h"
#include "io/ooc/octree.h"
#include "os/file.h"
#include "os/memory.h"

namespace qeb::test {
namespace {

using namespace fixtures;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class OutOfCore : public Loading {
 protected:
  Result<std::optional<PointStore>> build(const fs::path& path) {
    Progress progress;
    return build_store_out_of_core(path, progress);
  }

  // Runs a build that is meant to fail, over an old index, and checks that it leaves nothing else.
  Status fail_over_old_index(const fs::path& path, uint64_t node_capacity, Progress& progress) {
    const fs::path index = preferred_cache_path(path);
    must(os::write_file(index, "old"));
    const Status status = write_index_out_of_core(path, node_capacity, progress);
    EXPECT_EQ(must(os::read_file(index)) == "old", !status);
    EXPECT_THAT(folder_.names(), ElementsAre(path.filename(), index.filename()));
    return status;
  }

  ScopedEnv no_budget_{"QEB_RAM_BUDGET_MB", "0"};
  ScopedEnv small_runs_{"QEB_OOC_CHUNK_PTS", "3000"};
};

// Every point with its colour and attributes, whatever their order.
std::vector<std::array<float, 6>> multiset_of(const PointStore& store) {
  const auto value = [&](std::string_view name, size_t i) {
    const AttributeColumn* column = find_attribute(store.attributes, name);
    return column ? column->values.slice()[i] : 0;
  };
  std::vector<std::array<float, 6>> rows;
  for (const auto& [pos, color] : store.points.slice()) {
    const size_t i = rows.size();
    rows.push_back(
        {pos.x, pos.y, pos.z, float(with_alpha(color, 0)), value("intensity", i), value("classification", i)});
  }
  std::ranges::sort(rows);
  return rows;
}

TEST_F(OutOfCore, GivesThePointsOfTheInMemoryBuild) {
  auto points = survey(70'000);
  const auto las = write_las(points, 3);
  const auto colourless_las = write_las(points, 6);
  const auto colourless_laz = must(compress_las(write_las(points, 1)));
  auto without_table = must(compress_las(las));
  without_table.resize(without_table.size() - 12);
  points[0].position.x = points[5000].position.y = kNan;
  const struct {
    std::string_view extension;
    std::vector<uint8_t> file;
    bool coloured = true;
  } kFiles[] = {
      {"las", las},
      {"laz", must(compress_las(las, {700, true}))},
      {"laz", must(compress_las(las))},
      {"laz", without_table},
      {"e57", survey_e57(points).file()},
      {"las", colourless_las, false},
      {"laz", colourless_laz, false},
      {"e57", survey_e57(points, true, false).file(), false},
  };
  for (const auto& [extension, file, coloured] : kFiles) {
    SCOPED_TRACE(fmt::format("{}, {}", extension, coloured ? "coloured" : "colourless"));
    const PointStore expected = must(build_point_store(cloud(extension, file)));
    Progress progress;
    const PointStore store = must(build_store_out_of_core(write(extension, file), progress)).value();
    EXPECT_TRUE(store.points.is_mapped());
    EXPECT_EQ(store.has_colours, coloured);
    EXPECT_EQ(expected.has_colours, coloured);
    EXPECT_EQ(store.origin, expected.origin);
    EXPECT_LT(glm::distance(store.bounds_min, expected.bounds_min), 1e-3);
    EXPECT_TRUE(multiset_of(store) == multiset_of(expected));
    EXPECT_NEAR(alpha_of(store.points.slice()[0].color), alpha_of(expected.points.slice()[0].color), 10);
    EXPECT_GT(progress.fraction(), 0.99);
  }
}

TEST_F(OutOfCore, TheIndexDependsNeitherOnRunsNorOnThreads) {
  const fs::path path = write("las", write_las(survey(20'000), 3));
  const auto index = [&] {
    Progress progress;
    must(write_index_out_of_core(path, 500, progress));
    return must(os::read_file(preferred_cache_path(path)));
  };
  const std::string in_many_runs = index();
  const ScopedEnv one_run("QEB_OOC_CHUNK_PTS", std::nullopt);
  with_worker_count(1, [&] { EXPECT_TRUE(index() == in_many_runs); });
}

TEST_F(OutOfCore, IsChosenOnlyBeyondTheBudgetOrTheMemory) {
  const ScopedEnv budget("QEB_RAM_BUDGET_MB", "1");
  EXPECT_FALSE(must(build(write("las", write_las(survey(18'724), 0)))));
  {
    const os::ScopedAvailableMemory memory(1 << 20);
    EXPECT_TRUE(must(build(folder_ / "scan.las")));
  }
  EXPECT_TRUE(must(build(write("las", write_las(survey(18'725), 0)))));
  EXPECT_FALSE(must(build(write("xyz", "1 2 3"))));

  for (const auto& [text, points] : {std::pair{"10", 1024}, {"+5000", 5000}, {"5k", 1'000'000}, {"-5", 1'000'000}}) {
    const ScopedEnv chunk("QEB_OOC_CHUNK_PTS", text);
    EXPECT_EQ(ooc_chunk_points(), points);
  }
}

TEST_F(OutOfCore, RefusalsNameTheirReason) {
  const auto points = survey(10);
  auto las = write_las(points, 0), laz = must(compress_las(las));
  las.resize(380);
  store_le(&laz[kLasCountAt], 0);
  store_le(&laz[kLasWideCountAt], uint64_t{1} << 32);
  EXPECT_EQ(error_of(build(write("las", las))), "LAS holds no complete point records");
  EXPECT_EQ(error_of(build(write("laz", laz))), error_of(check_store_capacity(uint64_t{1} << 32)));
  EXPECT_EQ(error_of(build(write("e57", survey_e57(points, false).file()))),
            "this E57 declares no cartesian bounds, so its extent cannot be known up front");
  EXPECT_THAT(error_of(build(write("e57", survey_e57(points).add_scan({E57Column::doubles("a", {1})}).file()))),
              testing::StartsWith("this E57 is not a shape the bulk decoder handles"));
  EXPECT_THAT(folder_.names(), ElementsAre("scan.e57", "scan.las", "scan.laz"));
}

TEST_F(OutOfCore, AFullDiskAtAnyStageLeavesTheOldIndexAndNoLitter) {
  constexpr uint64_t kPoints = 7000;
  const fs::path path = write("las", write_las(survey(kPoints), 0));
  const std::pair<uint64_t, LoadStage> kCases[] = {
      {1000, LoadStage::Sorting}, {32 * 3000, LoadStage::Merging}, {32 * kPoints, LoadStage::WritingIndex}};
  for (const auto& [bytes, stage] : kCases) {
    const ScopedFileSizeLimit limit(bytes);
    Progress progress;
    EXPECT_FALSE(fail_over_old_index(path, 4, progress));  // So many nodes make the index the largest file.
    EXPECT_EQ(progress.stage, stage);
  }
}

TEST_F(OutOfCore, ACancelAtAnyStageLeavesTheOldIndexAndNoLitter) {
  const fs::path path = write("las", write_las(survey(30'000), 0));
  for (const LoadStage stage : {LoadStage::Loading, LoadStage::Sorting, LoadStage::Merging, LoadStage::WritingIndex}) {
    // The build may outrun the thread that cancels it.
    Status status;
    for (int attempt = 0; status && attempt < 100; ++attempt) {
      Progress progress;
      const std::jthread user([&](const std::stop_token& stop) {
        while (progress.stage < stage && !stop.stop_requested()) std::this_thread::yield();
        progress.cancel = true;
      });
      status = fail_over_old_index(path, 500, progress);
    }
    EXPECT_EQ(error_of(status), "cancelled");
  }
}

TEST_F(OutOfCore, TwoBuildsOfOneFileTakeTurns) {
  const fs::path path = write("las", write_las(survey(30'000), 0));
  const std::jthread other([&] { EXPECT_EQ(error_of(build(path)), "(succeeded)"); });
  EXPECT_EQ(error_of(build(path)), "(succeeded)");
}

// Permissions bind the superuser as well once it has taken another user's identity.
class AsAnotherUser {
 public:
  AsAnotherUser() : changed_(::geteuid() == 0 && ::seteuid(kNobody) == 0) {}
  AsAnotherUser(const AsAnotherUser&) = delete;
  ~AsAnotherUser() {
    if (changed_) {
      EXPECT_EQ(::seteuid(0), 0);
    }
  }

 private:
  static constexpr uid_t kNobody = 65534;
  bool changed_;
};

TEST_F(OutOfCore, ASourceInAFolderThatCannotBeWrittenIsIndexedInTheUserFolder) {
  const auto points = survey(6000);
  const fs::path path = write("las", write_las(points, 0));
  const fs::path cache_home = folder_ / "cache";
  must(os::create_directories(cache_home));
  fs::permissions(cache_home, fs::perms::all);
  fs::permissions(folder_.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const ScopedEnv user_cache("XDG_CACHE_HOME", cache_home.string());
  {
    const AsAnotherUser nobody;
    const auto store = must(build(path));
    ASSERT_TRUE(store);
    EXPECT_EQ(store->points.size(), points.size());
    EXPECT_TRUE(os::is_regular_file(local_cache_path(path)));
  }
  fs::permissions(folder_.path(), fs::perms::owner_all);
  EXPECT_THAT(folder_.names(), ElementsAre("cache", "scan.las"));
}

TEST_F(OutOfCore, BothMergesAreStable) {
  Random random;
  std::vector<fs::path> runs;
  std::vector<OocRecord> expected;
  for (const size_t length : {40'000, 0, 1, 300'000, 5000}) {
    std::vector<OocRecord> run(length);
    for (OocRecord& record : run) record = {.key = random.below(500), .intensity = random.uniform()};
    std::ranges::sort(run, {}, &OocRecord::key);
    runs.push_back(folder_.write(std::to_string(runs.size()), bytes_of(run)));
    expected.insert(expected.end(), run.begin(), run.end());
  }
  std::ranges::stable_sort(expected, {}, &OocRecord::key);

  Progress progress;
  must(merge_serially(runs, folder_ / "serial", 0, progress));
  must(merge_in_parallel(runs, folder_ / "parallel", progress));
  EXPECT_TRUE(must(os::read_file(folder_ / "serial")) == as_text(bytes_of(expected)));
  EXPECT_TRUE(must(os::read_file(folder_ / "parallel")) == as_text(bytes_of(expected)));
  EXPECT_EQ(progress.done, 2 * expected.size());
}

TEST_F(OutOfCore, NodesTakeEvenlySpacedRecordsThatNoAncestorHasTaken) {
  const OctreeCube root{Vec3(0), 8};
  std::vector<OocRecord> records;
  for (int i = 0; i < 16; ++i) {
    const Vec3 position(i - 7.5f, 7.5f, -7.5f);
    records.push_back({.key = MortonCube(root).key(position), .point = {position}, .intensity = float(i)});
  }
  const OocOctree octree(records, root, 4);
  // However many records a batch holds, from one leaf at a time to all at once.
  for (const uint64_t batch_records : {1, 5, 100}) {
    std::vector<float> order(records.size(), -1);
    Progress progress;
    must(octree.distribute(progress, batch_records, [&](uint64_t first, OocRecords part) {
      std::ranges::transform(part, order.begin() + first, &OocRecord::intensity);
      return Status();
    }));
    EXPECT_THAT(order, ElementsAre(0, 4, 8, 12, 1, 2, 5, 6, 3, 7, 9, 10, 13, 14, 11, 15)) << batch_records;
    EXPECT_EQ(progress.done, records.size());
  }
  EXPECT_THAT(octree.nodes()[0].children, ElementsAre(-1, -1, 1, 4, -1, -1, -1, -1));
  EXPECT_EQ(octree.nodes()[6], root.child(3).child(3).node(15, 1));
}

TEST_F(OutOfCore, ABudgetTooSmallToWorkInIsRaisedAndSaidSo) {
  const fs::path path = write("las", write_las(survey(5000), 0));
  const auto build_saying = [&](const char* budget) {
    const ScopedEnv chosen("QEB_RAM_BUDGET_MB", budget);
    log::configure("qeb_io=info");
    testing::internal::CaptureStderr();
    Progress progress;
    must(write_index_out_of_core(path, 500, progress));
    log::configure_from_environment();
    return testing::internal::GetCapturedStderr();
  };
  EXPECT_THAT(build_saying("100"), HasSubstr("a RAM budget of 100 MB is too small to index out of core within; "
                                             "indexing within 256 MB"));
  EXPECT_THAT(build_saying("256"), Not(HasSubstr("RAM budget")));
}

}  // namespace
}  // namespace qeb::test
