#include "core/classify/taxonomy.h"

#include <gtest/gtest.h>

namespace qeb {
namespace {

TEST(Taxonomy, AddedClassesFollowTheTemplate) {
  const struct {
    std::string_view key;
    uint8_t id;
    Rgb8 colour;
  } cases[] = {{"indoor", 10, {111, 107, 224}}, {"outdoor", 6, {107, 224, 140}}, {"streetscape", 15, {150, 107, 224}}};
  for (const auto& [key, id, colour] : cases) {
    Taxonomy taxonomy{template_from_key(key).value()};
    EXPECT_FALSE(taxonomy.add_class(" \u3000\t"));
    EXPECT_EQ(taxonomy.add_class("\u00A0 Shelf "), id);
    EXPECT_EQ(taxonomy.class_name(id), "Shelf");
    EXPECT_EQ(taxonomy.class_colour(id), colour);
    EXPECT_EQ(taxonomy.class_name(id + 1), "Unnamed");
  }
}

TEST(Taxonomy, StopsAt256ClassesAndRenumbers) {
  Taxonomy taxonomy{TaxonomyTemplate::Outdoor};
  for (int i = 1; i <= 250; ++i) ASSERT_TRUE(taxonomy.add_class(std::to_string(i)));
  EXPECT_FALSE(taxonomy.add_class("one too many"));

  taxonomy.set_template(TaxonomyTemplate::Streetscape);
  EXPECT_EQ(taxonomy.class_count(), 256u);
  EXPECT_EQ(taxonomy.class_name(255), "241");
  EXPECT_FALSE(taxonomy.remove_class(street_class::Mailboxes));
  EXPECT_TRUE(taxonomy.remove_class(15));
  EXPECT_EQ(taxonomy.class_name(15), "2");
}

TEST(Taxonomy, OverridesStaySortedAndEndWithTheirTemplate) {
  Taxonomy taxonomy;
  EXPECT_FALSE(taxonomy.rename_class(indoor_class::Floor, "Floor"));
  EXPECT_FALSE(taxonomy.set_class_colour(10, {1, 2, 3}));
  EXPECT_TRUE(taxonomy.set_class_colour(indoor_class::Door, {255, 0, 0}));
  EXPECT_TRUE(taxonomy.rename_class(indoor_class::Floor, "Slab"));
  EXPECT_TRUE(taxonomy.rename_class(indoor_class::Door, "Gate"));
  taxonomy.set_template(TaxonomyTemplate::Indoor);
  EXPECT_EQ(taxonomy.overrides, (std::vector<ClassOverride>{{1, "Slab", {173, 120, 66}}, {5, "Gate", {255, 0, 0}}}));

  EXPECT_TRUE(taxonomy.clear_override(indoor_class::Door));
  EXPECT_FALSE(taxonomy.clear_override(indoor_class::Door));
  EXPECT_EQ(taxonomy.class_name(indoor_class::Door), "Door");
  taxonomy.set_template(TaxonomyTemplate::Factory);
  EXPECT_EQ(taxonomy.class_name(factory_class::Wall), "Wall");
}

}  // namespace
}  // namespace qeb
