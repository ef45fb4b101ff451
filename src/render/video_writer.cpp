#include "render/video_writer.h"

#include "base/env.h"
#include "base/text.h"

namespace qeb {
namespace {

std::string ffmpeg_program() {
  const auto chosen = env::text("QEB_FFMPEG");
  return chosen && is_valid_utf8(*chosen) ? *chosen : "ffmpeg";
}

// ffmpeg would take a leading "-" for an option and a leading "name:" for a protocol.
std::string as_file_argument(const fs::path& path) { return path.is_absolute() ? path.string() : "./" + path.string(); }

std::vector<std::string> encoder_arguments(const fs::path& output, uint32_t width, uint32_t height, float fps) {
  // clang-format off
  return {"-y", "-loglevel", "error",
          "-f", "rawvideo", "-pixel_format", "rgba", "-video_size", fmt::format("{}x{}", width, height),
          "-framerate", shortest_decimal(fps), "-i", "-",
          "-an", "-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2",
          "-c:v", "libx264", "-pix_fmt", "yuv420p", "-crf", "18", "-preset", "medium", "-movflags", "+faststart",
          as_file_argument(output)};
  // clang-format on
}

std::unexpected<VideoError> fail_io(const Error& error) {
  return std::unexpected(VideoError{VideoError::Kind::Io, error.chain()});
}

std::unexpected<VideoError> fail_ffmpeg(std::string detail) {
  return std::unexpected(VideoError{VideoError::Kind::Failed, std::move(detail)});
}

std::string describe_failure(const os::ProcessExit& exit) {
  std::string text = to_valid_utf8(trim(exit.error_text));
  if (!text.empty()) return text;
  return exit.code ? fmt::format("exit Some({})", *exit.code) : "exit None";
}

}  // namespace

std::string VideoError::message() const {
  switch (kind) {
    case Kind::NotFound: return "ffmpeg not found (install it or set QEB_FFMPEG to its path)";
    case Kind::Io: return "video io error: " + detail;
    case Kind::Failed: return "ffmpeg failed: " + detail;
  }
  std::unreachable();
}

bool ffmpeg_available() { return os::run_silently({ffmpeg_program(), {"-version"}}).has_value(); }

VideoResult<VideoWriter> VideoWriter::start(const fs::path& output, uint32_t width, uint32_t height, float fps) {
  auto ffmpeg = os::ChildProcess::start({ffmpeg_program(), encoder_arguments(output, width, height, fps)});
  if (ffmpeg) return VideoWriter(*std::move(ffmpeg));
  if (ffmpeg.error().not_found) return std::unexpected(VideoError{VideoError::Kind::NotFound});
  return fail_io(ffmpeg.error().error);
}

VideoResult<void> VideoWriter::write_frame(Bytes rgba) {
  if (!ffmpeg_) return fail_ffmpeg("writer already finished");
  if (const auto written = ffmpeg_->write(rgba); !written) return fail_io(written.error());
  return {};
}

VideoResult<void> VideoWriter::finish() {
  if (!ffmpeg_) return fail_ffmpeg("writer already finished");
  const auto exit = std::exchange(ffmpeg_, std::nullopt).value().finish();
  if (!exit) return fail_io(exit.error());
  if (exit->code != 0) return fail_ffmpeg(describe_failure(*exit));
  return {};
}

}  // namespace qeb
