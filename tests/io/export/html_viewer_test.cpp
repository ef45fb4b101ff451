#include "io/export/html_viewer.h"

#include <gmock/gmock.h>

#include "codec/image/image.h"
#include "os/file.h"
#include "os/process.h"
#include "support/clouds.h"

namespace qeb::test {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(HtmlViewer, QuantisesThePointsAndEscapesTheTitle) {
  const TempDir folder;
  const PackedPoint points[] = {{{1, 2, 3}, pack_color(0, 0, 0)}, {{1.5f, 4, 3}, pack_color(255, 255, 255)}};
  must(write_html_viewer(folder / "a.html", "A&B <scan>", {points, {5e6, 0.25, 0}}));
  const std::string page = must(os::read_file(folder / "a.html"));
  EXPECT_THAT(page, HasSubstr("<title>A&amp;B &lt;scan&gt; — QEB</title>"));
  EXPECT_THAT(page, Not(HasSubstr("<scan>")));
  EXPECT_THAT(page, HasSubstr("N=2, MN=[1,2,3], EX=[0.5,2,0.000001], O=[5000000,0.25,0]"));
  EXPECT_THAT(page, HasSubstr("XYZ=decode(\"AAAAAAAA/////wAA\")"));
  EXPECT_THAT(page, HasSubstr("RGB=decode(\"AAD//w==\")"));
}

TEST(HtmlViewer, DrawsTheCloudInABrowser) {
  if (!os::run_silently({"chromium", {"--version"}})) GTEST_SKIP() << "chromium is not installed";
  const TempDir folder;
  PointCloud cloud = make_cloud(10'000, [](size_t i) { return Vec3(i % 100, i / 100, 0); });
  for (PackedPoint& point : cloud.points) point.color = pack_color(255, 0, 0);
  must(write_html_viewer(folder / "a.html", "Red square", {cloud.points}));

  auto browser = os::ChildProcess::start(
      {"chromium",
       {"--headless", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--window-size=640,480",
        "--enable-logging", fmt::format("--log-file={}", folder / "log"),
        fmt::format("--user-data-dir={}", folder / "profile"), fmt::format("--screenshot={}", folder / "a.png"),
        fmt::format("file://{}", folder / "a.html")}});
  ASSERT_EQ(must(std::move(*browser).finish()).code, 0);
  EXPECT_THAT(must(os::read_file(folder / "log")), Not(testing::ContainsRegex("CONSOLE.*(Uncaught|INVALID_|ERROR: )")));

  const DecodedImage shot = must(decode_image(bytes_of(must(os::read_file(folder / "a.png")))));
  size_t red_pixels = 0;
  for (size_t i = 0; i < shot.pixels.size(); i += 4) red_pixels += shot.pixels[i] > 128 && shot.pixels[i + 1] < 32;
  EXPECT_GT(red_pixels, 2000u);
}

}  // namespace
}  // namespace qeb::test
