#include "os/atomic_file.h"

#include <unistd.h>

#include <cstdio>

namespace qeb::os {

AtomicFile::AtomicFile(File file, fs::path temporary, fs::path target)
    : file_(std::move(file)), temporary_(std::move(temporary)), target_(std::move(target)) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : AtomicFile(std::move(other.file_), std::exchange(other.temporary_, {}), std::move(other.target_)) {}

AtomicFile::~AtomicFile() {
  if (!temporary_.empty()) remove_file(temporary_);
}

Result<AtomicFile> AtomicFile::create(const fs::path& target, std::string_view suffix) {
  for (int attempt = 0;; ++attempt) {
    fs::path temporary = attempt == 0 ? fmt::format("{}{}", target, suffix)
                                      : fmt::format("{}.{}-{}{}", target, ::getpid(), attempt, suffix);
    auto file = File::create_new(temporary);
    if (std::error_code ignored; !file && fs::exists(fs::symlink_status(temporary, ignored))) continue;
    return AtomicFile(QEB_TRY(std::move(file)), std::move(temporary), target);
  }
}

Status AtomicFile::commit(Durability durability) {
  if (durability == Durability::Synced) QEB_TRY(file_.sync());
  QEB_TRY(file_.close());
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return last_error();
  temporary_.clear();
  return {};
}

Status replace_file(const fs::path& target, Bytes contents, Durability durability) {
  AtomicFile replacement = QEB_TRY(AtomicFile::create(target));
  QEB_TRY(replacement.file().write(contents));
  return replacement.commit(durability);
}

}  // namespace qeb::os
