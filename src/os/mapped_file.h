#pragma once

#include <memory>

#include "base/bytes.h"
#include "base/function_ref.h"
#include "base/result.h"

namespace qeb::os {

class File;

// A whole file mapped read-only, starting on a page boundary. Copies share the map, which closes with the last one.
class MappedFile {
 public:
  MappedFile() = default;

  static Result<MappedFile> open(const fs::path& path);
  static Result<MappedFile> map(const File& file);

  Bytes bytes() const { return {data_.get(), size_}; }
  std::string_view text() const { return as_text(bytes()); }
  size_t size() const { return size_; }

 private:
  std::shared_ptr<const uint8_t> data_;
  size_t size_ = 0;
};

// Lets `edit` change a file through a map. Every byte that it changes must have been written before, or a full disk
// would end the process.
Status edit_in_place(File& file, FunctionRef<void(std::span<uint8_t>)> edit);

}  // namespace qeb::os
