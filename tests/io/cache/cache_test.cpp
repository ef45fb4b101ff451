#include "core/lod/build.h"
#include "core/store/packed_normal.h"
#include "io/cache/index_cache.h"
#include "io/cache/location.h"
#include "io/cache/normals_cache.h"
#include "io/cache/prune.h"
#include "support/clouds.h"

namespace qeb {
namespace {

using test::must;

class Cache : public testing::Test {
 protected:
  Cache() { store.origin = {4e6, 5e6, 100}; }

  Status save(const fs::path& for_source) { return save_point_store_cache(for_source, source_key(for_source), store); }

  bool opens_with(std::string_view contents) {
    must(os::replace_file(sidecar_cache_path(source), bytes_of(contents)));
    return open_point_store_cache(source).has_value();
  }

  test::TempDir folder;
  test::TempDir user_folder;
  test::ScopedEnv user_cache{"LOCALAPPDATA", user_folder.path()};
  fs::path source = folder.write("scan.las", "the source");
  PointStore store = must(build_point_store(test::clustered_cloud(40), 8));
};

TEST_F(Cache, MapsBackTheSameStoreUntilTheSourceChanges) {
  store.has_colours = false;
  must(save(source));
  const auto mapped = open_point_store_cache(source);
  ASSERT_TRUE(mapped);
  EXPECT_FALSE(mapped->has_colours);
  EXPECT_TRUE(mapped->points.is_mapped());
  EXPECT_TRUE(std::ranges::equal(mapped->points.slice(), store.points.slice()));
  EXPECT_TRUE(std::ranges::equal(mapped->attributes.at(0).values.slice(), store.attributes[0].values.slice()));
  EXPECT_EQ(mapped->attributes[0].name, "id");
  EXPECT_EQ(mapped->nodes, store.nodes);
  EXPECT_EQ(std::tie(mapped->origin, mapped->bounds_min, mapped->bounds_max),
            std::tie(store.origin, store.bounds_min, store.bounds_max));

  fs::last_write_time(source, fs::last_write_time(source) + std::chrono::seconds(1));
  EXPECT_FALSE(open_point_store_cache(source));
}

TEST_F(Cache, DamagedFilesArePassedOver) {
  must(save(source));
  const std::string sound = must(os::read_file(sidecar_cache_path(source)));
  const size_t points_at = 96 + 56 * store.nodes.size();
  const size_t columns_at = points_at + 16 * store.point_count;
  ASSERT_EQ(sound.size(), columns_at + 8 + 8 + 4 + 8 + 4 * store.point_count);
  EXPECT_TRUE(opens_with(sound + "trailing bytes"));
  for (size_t length = 0; length < sound.size(); ++length) ASSERT_FALSE(opens_with(sound.substr(0, length))) << length;

  const size_t root_children_at = 88 + 24;
  const struct {
    const char* what;
    size_t offset;
    uint64_t value;
  } cases[] = {{"magic", 0, 0},
               {"key", 8, 1},
               {"point count", 64, 39},
               {"colour flag", 72, 2},
               {"node count", 80, uint64_t{1} << 61},
               {"node range", 88 + 16, uint64_t{41} << 32},
               {"child is its parent", root_children_at, 0xFFFFFFFF'00000000},
               {"child out of range", root_children_at, 0xFFFFFFFF'00001000},
               {"shared child", root_children_at, 0x00000001'00000001},
               {"stored point count", points_at - 8, 39},
               {"column count", columns_at, UINT64_MAX},
               {"name length", columns_at + 8, UINT64_MAX},
               {"column length", columns_at + 20, 39}};
  for (const auto& [what, offset, value] : cases) {
    EXPECT_FALSE(opens_with(std::string(sound).replace(offset, 8, as_text(bytes_of_value(value))))) << what;
  }
}

TEST_F(Cache, FallsBackToTheUserFolderAndLeavesNoLitter) {
  EXPECT_EQ(current_index_cache(source), std::nullopt);
  // A folder in the sidecar's place stops even the superuser.
  must(os::create_directories(sidecar_cache_path(source) / "obstacle"));
  must(save(source));
  EXPECT_TRUE(os::is_regular_file(local_cache_path(source)));
  EXPECT_TRUE(open_point_store_cache(source));
  EXPECT_EQ(current_index_cache(source), local_cache_path(source));

  // The normals follow the index there.
  must(write_normals_cache(source, std::vector<Vec3>(store.point_count, Vec3{0, 0, 1})));
  EXPECT_TRUE(os::is_regular_file(fs::path(local_cache_path(source)).replace_extension(kNormalsCacheExtension)));
  EXPECT_TRUE(open_normals_cache(source, store.point_count));
  EXPECT_EQ(folder.names().size(), 2u);
}

TEST_F(Cache, ASourceChangedWhileLoadingGetsNoIndex) {
  const uint64_t key = source_key(source);
  folder.write("scan.las", "a newer source");
  EXPECT_FALSE(save_point_store_cache(source, key, store));
  EXPECT_EQ(folder.names().size(), 1u);
  EXPECT_EQ(lod_cache_size(), 0u);
}

TEST_F(Cache, SyncedFoldersKeepTheirIndexElsewhere) {
  const test::ScopedEnv synced("OneDrive", folder / "Company");
  const std::pair<const char*, SourceLocation> cases[] = {{"DROPBOX/a.las", SourceLocation::Synced},
                                                          {"Dropbox (Team)/a.las", SourceLocation::Local},
                                                          {"Company/a.las", SourceLocation::Synced},
                                                          {"Company 2/a.las", SourceLocation::Local}};
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(classify_source_location(folder.write(name, "")), expected) << name;
  const fs::path inside = folder / "Company/a.las";
  EXPECT_EQ(cache_candidates(inside), (std::vector{local_cache_path(inside), sidecar_cache_path(inside)}));
}

TEST_F(Cache, PruningDropsOutdatedIndexesFirst) {
  user_folder.write("qeb/lodcache/old.qebcache", "QEBCACH9..");
  user_folder.write("qeb/lodcache/new.qebcache", kIndexCacheMagic);
  user_folder.write("qeb/lodcache/new.qebnorm", "123");
  const fs::path other = user_folder.write("qeb/lodcache/notes.txt", "not ours");
  EXPECT_EQ(lod_cache_size(), 21u);
  EXPECT_EQ(must(prune_lod_cache(100)).freed, 10u);
  EXPECT_EQ(must(prune_lod_cache(0)).freed, 11u);
  EXPECT_TRUE(os::is_regular_file(other));
}

TEST_F(Cache, NormalsRoundTripUntilTheIndexIsRewritten) {
  const std::pair<Vec3, uint32_t> packed[] = {{{0, 0, 1}, 0x80008000},
                                              {{0, 0, -1}, 0xFFFFFFFF},
                                              {{-1, 0, 0}, 0x80000000},
                                              {{0.6f, 0, 0.8f}, 0x8000B6DB},
                                              {{0, 0, 0}, 0x80008000}};
  for (const auto& [normal, word] : packed) EXPECT_EQ(pack_normal(normal), word);

  test::Random random;
  std::vector<Vec3> normals(500);
  for (Vec3& normal : normals) normal = glm::normalize(Vec3{random.normal(), random.normal(), random.normal()});
  must(write_normals_cache(source, normals));
  EXPECT_FALSE(open_normals_cache(source, 499));
  const auto read = open_normals_cache(source, 500).value();
  for (size_t i = 0; i < normals.size(); ++i) ASSERT_LT(glm::distance(read[i], normals[i]), 1e-4);

  must(save(source));
  EXPECT_FALSE(open_normals_cache(source, 500));
}

}  // namespace
}  // namespace qeb
