#include "os/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace qeb::os {
namespace {

constexpr size_t kWriteBufferBytes = 1 << 20;

std::unexpected<Error> fail_with(const std::error_code& code) {
  return fail("{} (os error {})", code.message(), code.value());
}

// Repeats `step(bytes done)`, a read or write, until all bytes are moved or it moves none.
template <class Step>
Result<size_t> transfer(size_t length, Step step) {
  size_t done = 0;
  while (done < length) {
    const ssize_t moved = step(done);
    if (moved == 0) break;
    if (moved < 0 && errno != EINTR) return last_error();
    done += std::max<ssize_t>(moved, 0);
  }
  return done;
}

template <class Step>
Status write_fully(size_t length, Step step) {
  if (QEB_TRY(transfer(length, step)) < length) return fail("failed to write whole buffer");
  return {};
}

Status check(int return_code) { return return_code == 0 ? Status() : last_error(); }

fs::path descriptor_path(int descriptor) { return fmt::format("/proc/self/fd/{}", descriptor); }

}  // namespace

std::unexpected<Error> last_error() { return fail_with({errno, std::generic_category()}); }

Result<File> File::open_with(const fs::path& path, int flags) {
  const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (descriptor < 0) return last_error();
  return File(descriptor);
}

Result<File> File::open(const fs::path& path) {
  // Without O_NONBLOCK, opening a pipe waits for its other end.
  File file = QEB_TRY(open_with(path, O_RDONLY | O_NONBLOCK));
  struct stat status;
  QEB_TRY(check(::fstat(file.descriptor_, &status)));
  if (S_ISDIR(status.st_mode)) return fail_with(std::make_error_code(std::errc::is_a_directory));
  if (!S_ISREG(status.st_mode)) return fail("not a regular file");
  return file;
}

Result<File> File::create(const fs::path& path) { return open_with(path, O_RDWR | O_CREAT | O_TRUNC); }
Result<File> File::create_new(const fs::path& path) { return open_with(path, O_RDWR | O_CREAT | O_EXCL); }
Result<File> File::append(const fs::path& path) { return open_with(path, O_WRONLY | O_CREAT | O_APPEND); }

Result<File> File::create_unnamed(const fs::path& directory) {
  File file = QEB_TRY(open_with(directory.empty() ? "." : directory, O_RDWR | O_TMPFILE));
  // Without /proc it could never be given a name.
  QEB_TRY(check(::access(descriptor_path(file.descriptor_).c_str(), F_OK)));
  return file;
}

File::File(File&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

File& File::operator=(File&& other) noexcept {
  std::swap(descriptor_, other.descriptor_);
  return *this;
}

File::~File() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

Result<uint64_t> File::size() const {
  struct stat status;
  QEB_TRY(check(::fstat(descriptor_, &status)));
  return status.st_size;
}

Result<size_t> File::read_at(uint64_t offset, std::span<uint8_t> buffer) const {
  return transfer(buffer.size(), [&](size_t done) {
    return ::pread(descriptor_, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
  });
}

Status File::write(Bytes bytes) {
  return write_fully(bytes.size(),
                     [&](size_t done) { return ::write(descriptor_, bytes.data() + done, bytes.size() - done); });
}

Status File::write_at(uint64_t offset, Bytes bytes) const {
  return write_fully(bytes.size(), [&](size_t done) {
    return ::pwrite(descriptor_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
  });
}

Status File::set_length(uint64_t length) { return check(::ftruncate(descriptor_, static_cast<off_t>(length))); }

Status File::link_as(const fs::path& path) const {
  return check(::linkat(AT_FDCWD, descriptor_path(descriptor_).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW));
}

Status File::sync() { return check(::fsync(descriptor_)); }

bool File::try_lock() const { return ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK; }

Status File::close() { return check(::close(std::exchange(descriptor_, -1))); }

void FileWriter::write_bytes(Bytes bytes) {
  position_ += bytes.size();
  if (buffer_.size() + bytes.size() > kWriteBufferBytes) flush();
  if (bytes.size() < kWriteBufferBytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  } else if (status_) {
    status_ = file_.write(bytes);
  }
}

void FileWriter::flush() {
  if (status_) status_ = file_.write(buffer_);
  buffer_.clear();
}

Status FileWriter::finish() {
  flush();
  return status_;
}

Result<FileInfo> file_info(const fs::path& path) {
  struct stat status;
  QEB_TRY(check(::stat(path.c_str(), &status)));
  return FileInfo{.size = static_cast<uint64_t>(status.st_size),
                  .modified_seconds = status.st_mtim.tv_sec,
                  .modified_nanoseconds = static_cast<uint32_t>(status.st_mtim.tv_nsec),
                  .accessed_seconds = status.st_atim.tv_sec,
                  .is_regular_file = S_ISREG(status.st_mode),
                  .is_directory = S_ISDIR(status.st_mode)};
}

bool is_regular_file(const fs::path& path) {
  const auto info = file_info(path);
  return info && info->is_regular_file;
}

bool is_directory(const fs::path& path) {
  const auto info = file_info(path);
  return info && info->is_directory;
}

Result<std::vector<fs::path>> list_directory(const fs::path& directory) {
  std::vector<fs::path> entries;
  std::error_code error;
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error)) {
    entries.push_back(entry->path());
  }
  if (error) return fail_with(error);
  std::ranges::sort(entries);
  return entries;
}

Status create_directories(const fs::path& directory) {
  std::error_code error;
  fs::create_directories(directory, error);
  return error ? fail_with(error) : Status();
}

bool remove_file(const fs::path& path) { return ::unlink(path.c_str()) == 0; }

Status rename_file(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
  return {};
}

void remove_tree(const fs::path& directory) {
  std::error_code ignored;
  fs::remove_all(directory, ignored);
}

fs::path temporary_directory() {
  std::error_code error;
  fs::path directory = fs::temp_directory_path(error);
  return error ? "/tmp" : directory;
}

Result<fs::path> create_temporary_directory(std::string_view prefix) {
  std::string pattern = temporary_directory() / fmt::format("{}XXXXXX", prefix);
  if (!::mkdtemp(pattern.data())) return last_error();
  return pattern;
}

fs::path absolute_path(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  return error ? path : absolute;
}

std::optional<fs::path> canonical_path(const fs::path& path) {
  std::error_code error;
  fs::path canonical = fs::canonical(path, error);
  return error ? std::nullopt : std::optional(canonical);
}

Result<std::string> read_file(const fs::path& path) {
  // The kernel's own files report a size of 0, so read until the end whatever the size says.
  constexpr size_t kSpareBytes = 4096;
  const File file = QEB_TRY(File::open(path));
  std::string contents;
  size_t length = 0;
  for (size_t capacity = QEB_TRY(file.size()) + kSpareBytes; length == contents.size(); capacity *= 2) {
    try {
      contents.resize(capacity);
    } catch (const std::bad_alloc&) {
      return fail_with(std::make_error_code(std::errc::not_enough_memory));
    }
    length += QEB_TRY(file.read_at(length, {reinterpret_cast<uint8_t*>(contents.data()) + length, capacity - length}));
  }
  contents.resize(length);
  return contents;
}

Status write_file(const fs::path& path, Bytes contents) {
  File file = QEB_TRY(File::create(path));
  QEB_TRY(file.write(contents));
  return file.close();
}

}  // namespace qeb::os
