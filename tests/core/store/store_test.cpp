#include <numeric>

#include "core/data/splat_set.h"
#include "core/store/memory_guard.h"
#include "os/memory.h"
#include "support/support.h"

namespace qeb {
namespace {

TEST(StoreColumn, MapsOnlyAlignedRangesInsideTheFile) {
  const test::TempDir folder;
  const auto map = test::must(os::MappedFile::open(folder.write("values", bytes_of(std::array{1.0f, 2.0f, 3.0f}))));
  EXPECT_FALSE(map_values_column(map, 2, 1));
  EXPECT_FALSE(map_values_column(map, 4, 3));
  EXPECT_FALSE(map_points_column(map, 0, uint64_t{1} << 60));
  EXPECT_TRUE(map_values_column(map, 12, 0));

  ValueColumn column = *map_values_column(map, 4, 2);
  EXPECT_EQ(column.make_owned(), (LargeVector<float>{2, 3}));
  EXPECT_FALSE(column.is_mapped());
}

TEST(StoreColumn, RecognisesLabels) {
  const auto labels_of = [](LargeVector<float> values) { return attribute_looks_like_labels(values, values.size()); };
  EXPECT_EQ(labels_of({3.00005f, 0, 3}), (std::vector<float>{0, 3}));
  EXPECT_FALSE(labels_of({1, 1}));
  EXPECT_FALSE(labels_of({0, 3.0002f}));
  EXPECT_FALSE(labels_of({0, 1, kInfinity}));
  LargeVector<float> many(25);
  std::iota(many.begin(), many.end(), 0.0f);
  EXPECT_FALSE(labels_of(many));
  many.pop_back();
  EXPECT_TRUE(labels_of(many));
}

TEST(MemoryGuard, RefusesMoreThanSeventyPercent) {
  EXPECT_GT(os::available_memory(), 0u);
  const os::ScopedAvailableMemory available(1024 << 20);
  EXPECT_TRUE(try_alloc_within_ram(700, 1 << 20));
  EXPECT_FALSE(try_alloc_within_ram(720, 1 << 20));
  EXPECT_FALSE(try_alloc_within_ram(uint64_t{1} << 62, 16));
  EXPECT_EQ(test::error_of(require_memory("this comparison", 1536, 1 << 20)),
            "Not enough memory for this comparison: it needs 1536 MB and only 1024 MB is free. Close another dataset "
            "or application and try again.");
}

TEST(SplatSet, PacksIntoClampedPoints) {
  const SplatSet splats{.positions = {{1, 2, 3}}, .colors = {{1.5f, 0.5f, -0.2f}}, .count = 1};
  EXPECT_EQ(pack_points(splats).points.at(0), (PackedPoint{{1, 2, 3}, pack_color(255, 127, 0)}));
}

}  // namespace
}  // namespace qeb
