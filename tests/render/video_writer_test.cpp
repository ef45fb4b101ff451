#include "render/video_writer.h"

#include <gmock/gmock.h>

#include "base/text.h"
#include "os/file.h"
#include "support/support.h"

namespace qeb {
namespace {

using testing::HasSubstr;

std::string message_of(const auto& result) { return result ? "(succeeded)" : result.error().message(); }

class VideoWriterTest : public testing::Test {
 protected:
  // Has a shell script stand in for ffmpeg.
  void use_script(std::string_view body) {
    const auto script = dir.write("ffmpeg.sh", fmt::format("#!/bin/sh\ncd '{}'\n{}\n", dir.path(), body));
    fs::permissions(script, fs::perms::owner_all);
    program_.emplace("QEB_FFMPEG", script.string());
  }

  test::TempDir dir;
  const std::vector<uint8_t> large_frame = std::vector<uint8_t>(4 << 20);

 private:
  std::optional<test::ScopedEnv> program_;
};

TEST_F(VideoWriterTest, FfmpegMakesAnMp4ThatFfprobeAccepts) {
  ASSERT_TRUE(ffmpeg_available());
  auto writer = VideoWriter::start(dir / "clip.mp4", 65, 37, 29.97f).value();
  for (uint8_t shade = 0; shade < 12; ++shade)
    ASSERT_TRUE(writer.write_frame(std::vector<uint8_t>(65 * 37 * 4, shade * 20)));
  ASSERT_EQ(message_of(writer.finish()), "(succeeded)");
  EXPECT_EQ(message_of(writer.write_frame({})), "ffmpeg failed: writer already finished");

  test::must(os::run_silently({"ffprobe",
                               {"-show_entries", "stream=codec_name,width,height,nb_frames", "-of", "csv", "-o",
                                dir / "probe.csv", dir / "clip.mp4"}}));
  EXPECT_EQ(trim(test::must(os::read_file(dir / "probe.csv"))), "stream,h264,66,38,12");
}

TEST_F(VideoWriterTest, AnOutputNameIsNeverAnOptionOrAProtocol) {
  use_script("printf '%s\\n' \"$@\" > arguments");
  for (const std::string name : {"-f.mp4", "http:$(x) y.mp4"}) {
    ASSERT_TRUE(VideoWriter::start(name, 2, 2, 24).value().finish());
    const auto arguments = test::must(os::read_file(dir / "arguments"));
    EXPECT_THAT(arguments, testing::EndsWith("\n./" + name + "\n"));
    EXPECT_THAT(arguments, HasSubstr("\n2x2\n-framerate\n24\n"));
  }
}

TEST_F(VideoWriterTest, AnEarlyExitIsAnErrorAndFinishTellsWhy) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"echo '  Invalid argument' >&2; exit 2", "ffmpeg failed: Invalid argument"},
      {"exit 1", "ffmpeg failed: exit Some(1)"},
      {"kill -9 $$", "ffmpeg failed: exit None"}};
  for (const auto& [script, message] : cases) {
    use_script(script);
    EXPECT_TRUE(ffmpeg_available());
    auto writer = VideoWriter::start("clip.mp4", 1024, 1024, 30).value();
    EXPECT_THAT(message_of(writer.write_frame(large_frame)), HasSubstr("video io error: Broken pipe"));
    EXPECT_EQ(message_of(writer.finish()), message);
  }
}

TEST_F(VideoWriterTest, AFloodOfErrorTextNeitherHangsNorPilesUp) {
  use_script("yes | head -c 3000000 >&2; cat > /dev/null; exit 1");
  auto writer = VideoWriter::start("clip.mp4", 1024, 1024, 30).value();
  EXPECT_TRUE(writer.write_frame(large_frame));
  EXPECT_THAT(message_of(writer.finish()).size(), testing::AllOf(testing::Gt(1000), testing::Lt(100'000)));
}

TEST_F(VideoWriterTest, AProgramThatCannotStartIsReported) {
  const std::pair<std::string, std::string_view> cases[] = {
      {dir / "absent", "ffmpeg not found (install it or set QEB_FFMPEG to its path)"}, {"", "video io error: "}};
  for (const auto& [program, message] : cases) {
    const test::ScopedEnv chosen("QEB_FFMPEG", program);
    EXPECT_FALSE(ffmpeg_available());
    EXPECT_THAT(message_of(VideoWriter::start("clip.mp4", 2, 2, 30)), testing::StartsWith(std::string(message)));
  }
}

}  // namespace
}  // namespace qeb
