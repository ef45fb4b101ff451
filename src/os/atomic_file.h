#pragma once

#include "os/file.h"

namespace qeb::os {

// Whether a replaced file must also survive a power cut, which costs a wait for the disk.
enum class Durability { Relaxed, Synced };

// A file written under a temporary name beside its target and then renamed over it, so that the target is always the
// old file or the new one and a map of the old one stays valid. Dropped without `commit`, it leaves nothing behind.
// Where the file system allows, it has no name at all until then, so that a killed process leaves nothing either.
class AtomicFile {
 public:
  // The temporary name is the target's with `suffix` appended, and a number before that if the name is taken.
  static Result<AtomicFile> create(const fs::path& target, std::string_view suffix = ".tmp");

  AtomicFile(AtomicFile&& other) noexcept;
  ~AtomicFile();

  File& file() { return file_; }

  // Closes the file and moves it over the target.
  Status commit(Durability durability = Durability::Relaxed);

 private:
  AtomicFile(File file, fs::path temporary, fs::path target, std::string suffix);

  File file_;
  fs::path temporary_;  // Empty while the file has no name.
  fs::path target_;
  std::string suffix_;
};

// Writes `contents` through an AtomicFile.
Status replace_file(const fs::path& target, Bytes contents, Durability durability = Durability::Relaxed);

}  // namespace qeb::os
