#pragma once

#include <expected>
#include <optional>
#include <string>

#include "os/process.h"

namespace qeb {

struct VideoError {
  enum class Kind { NotFound, Io, Failed };

  Kind kind;
  std::string detail;

  // What the user is shown.
  std::string message() const;
};

template <class T>
using VideoResult = std::expected<T, VideoError>;

// Whether the program named by QEB_FFMPEG, or else "ffmpeg", can be started. Waits for it to exit.
bool ffmpeg_available();

// Writes an H.264 MP4 file through ffmpeg. Every call blocks at ffmpeg's pace; a writer that is dropped unfinished
// leaves ffmpeg to complete the file.
class VideoWriter {
 public:
  // Overwrites `output`. An odd width or height is padded to an even one.
  static VideoResult<VideoWriter> start(const fs::path& output, uint32_t width, uint32_t height, float fps);

  // Takes width x height RGBA8 pixels, top row first. After a failure, `finish` gives ffmpeg's own account of it.
  VideoResult<void> write_frame(Bytes rgba);

  VideoResult<void> finish();

 private:
  explicit VideoWriter(os::ChildProcess ffmpeg) : ffmpeg_(std::move(ffmpeg)) {}

  std::optional<os::ChildProcess> ffmpeg_;  // Until finished.
};

}  // namespace qeb
