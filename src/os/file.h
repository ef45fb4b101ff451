#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace qeb::os {

// The failure that the last system call reported, such as "No such file or directory (os error 2)".
std::unexpected<Error> last_error();

// An open file. Errors are the system's own words; the caller adds which file and why.
class File {
 public:
  // For reading. Only regular files open, so that a pipe or a device cannot hang a reader.
  static Result<File> open(const fs::path& path);

  // For reading and writing; creates the file or empties it.
  static Result<File> create(const fs::path& path);

  // Like `create`, but fails if the file exists.
  static Result<File> create_new(const fs::path& path);

  // A file in `directory` that vanishes when it is closed, unless `link_as` has named it. Not every file system can
  // hold one.
  static Result<File> create_unnamed(const fs::path& directory);

  // For writing at the end; creates the file if need be.
  static Result<File> append(const fs::path& path);

  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();

  Result<uint64_t> size() const;

  // Fills `buffer` from `offset` and returns the bytes read, fewer only at the end of the file.
  Result<size_t> read_at(uint64_t offset, std::span<uint8_t> buffer) const;

  Status write(Bytes bytes);

  // Several threads may write different ranges at once.
  Status write_at(uint64_t offset, Bytes bytes) const;

  Status set_length(uint64_t length);

  // Names a file from `create_unnamed`; fails if the name is taken.
  Status link_as(const fs::path& path) const;

  // Returns once the contents are on the disk.
  Status sync();

  // A writer must close explicitly: some file systems report a full disk only here.
  Status close();

  // Takes an advisory lock that lasts until the file is closed; false while someone else holds it. On a file system
  // without locks it always succeeds.
  bool try_lock() const;

  int descriptor() const { return descriptor_; }

 private:
  explicit File(int descriptor) : descriptor_(descriptor) {}
  static Result<File> open_with(const fs::path& path, int flags);

  int descriptor_;
};

// Buffered output that remembers its first failure, so that a writer checks once, in `finish`.
class FileWriter {
 public:
  explicit FileWriter(File& file) : file_(file) {}

  void write_bytes(Bytes bytes);
  void write_text(std::string_view text) { write_bytes(bytes_of(text)); }

  template <PlainData T>
  void write(const T& value) {
    write_bytes(bytes_of_value(value));
  }

  template <class... Args>
  void print(fmt::format_string<Args...> format, Args&&... args) {
    write_text(fmt::format(format, std::forward<Args>(args)...));
  }

  // The bytes given so far.
  uint64_t position() const { return position_; }
  bool failed() const { return !status_; }

  // Writes what is buffered. The file stays open.
  Status finish();

 private:
  void flush();

  File& file_;
  std::vector<uint8_t> buffer_;
  uint64_t position_ = 0;
  Status status_;
};

struct FileInfo {
  uint64_t size;
  int64_t modified_seconds;  // Since 1970, like `accessed_seconds`.
  uint32_t modified_nanoseconds;
  int64_t accessed_seconds;
  bool is_regular_file;
  bool is_directory;

  bool operator==(const FileInfo&) const = default;
};

// Follows symbolic links.
Result<FileInfo> file_info(const fs::path& path);

bool is_regular_file(const fs::path& path);
bool is_directory(const fs::path& path);

// The entries of a directory, sorted by name.
Result<std::vector<fs::path>> list_directory(const fs::path& directory);

Status create_directories(const fs::path& directory);

// Whether the file was there and is gone now.
bool remove_file(const fs::path& path);

// Within one volume; replaces `to` if it exists.
Status rename_file(const fs::path& from, const fs::path& to);

// Removes a directory with everything in it, as far as it can.
void remove_tree(const fs::path& directory);

// Creates a private directory named `prefix` plus random characters in the temporary directory.
Result<fs::path> create_temporary_directory(std::string_view prefix);
fs::path temporary_directory();

// `path` made absolute without resolving links, or `path` itself if the current directory is gone.
fs::path absolute_path(const fs::path& path);

// With every link resolved; none if the file does not exist.
std::optional<fs::path> canonical_path(const fs::path& path);

Result<std::string> read_file(const fs::path& path);

// Writes the target directly; see `replace_file` for files that must survive a failure.
Status write_file(const fs::path& path, Bytes contents);
inline Status write_file(const fs::path& path, std::string_view text) { return write_file(path, bytes_of(text)); }

}  // namespace qeb::os
