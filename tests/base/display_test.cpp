#include "base/display.h"

#include <gtest/gtest.h>

namespace qeb {
namespace {

TEST(Display, ShortenedPathsKeepTheirFileNameWhole) {
  const std::pair<const char*, const char*> cases[] = {
      {"/survey/site.las", "/survey/site.las"},
      {"/survey/block C/level 02/north wing/station 07/scan-07.las", "/survey/blo…station 07/scan-07.las"},
      {"/survey/böck/äöü level/north-wing-station-07.las", "/sur…vel/north-wing-station-07.las"},
      {"/survey/a-file-whose-name-alone-is-longer-than-the-room.las", "a-file-whose-name…han-the-room.las"},
      {"a-name-longer-than-the-room-without-any-folder.las", "a-name-longer-than-the-room-without-any-folder.las"},
  };
  for (const auto& [path, shortened] : cases) EXPECT_EQ(shortened_path(path, 34), shortened) << path;
}

}  // namespace
}  // namespace qeb
