#include "os/atomic_file.h"

#include <unistd.h>

#include <cstdio>

namespace qeb::os {
namespace {

// Offers `claim` temporary names for `target` until it takes one, or fails on one that is free.
template <class Claim>
Result<fs::path> claim_temporary_name(const fs::path& target, std::string_view suffix, Claim claim) {
  for (int attempt = 0;; ++attempt) {
    fs::path name = attempt == 0 ? fmt::format("{}{}", target, suffix)
                                 : fmt::format("{}.{}-{}{}", target, ::getpid(), attempt, suffix);
    Status claimed = claim(name);
    if (std::error_code ignored; !claimed && fs::exists(fs::symlink_status(name, ignored))) continue;
    QEB_TRY(std::move(claimed));
    return name;
  }
}

}  // namespace

AtomicFile::AtomicFile(File file, fs::path temporary, fs::path target, std::string suffix)
    : file_(std::move(file)),
      temporary_(std::move(temporary)),
      target_(std::move(target)),
      suffix_(std::move(suffix)) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : AtomicFile(std::move(other.file_), std::exchange(other.temporary_, {}), std::move(other.target_),
                 std::move(other.suffix_)) {}

AtomicFile::~AtomicFile() {
  if (!temporary_.empty()) remove_file(temporary_);
}

Result<AtomicFile> AtomicFile::create(const fs::path& target, std::string_view suffix) {
  Result<File> file = File::create_unnamed(target.parent_path());
  fs::path temporary;
  if (!file) {
    const auto create_named = [&](const fs::path& name) -> Status {
      file = QEB_TRY(File::create_new(name));
      return {};
    };
    temporary = QEB_TRY(claim_temporary_name(target, suffix, create_named));
  }
  return AtomicFile(*std::move(file), std::move(temporary), target, std::string(suffix));
}

Status AtomicFile::commit(Durability durability) {
  if (durability == Durability::Synced) QEB_TRY(file_.sync());
  if (temporary_.empty()) {
    // A link cannot replace the target; only a rename can.
    const auto link = [&](const fs::path& name) { return file_.link_as(name); };
    temporary_ = QEB_TRY(claim_temporary_name(target_, suffix_, link));
  }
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
