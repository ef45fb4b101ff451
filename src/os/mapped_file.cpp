#include "os/mapped_file.h"

#include <sys/mman.h>

#include "os/file.h"

namespace qeb::os {

Result<MappedFile> MappedFile::open(const fs::path& path) {
  const File file = QEB_TRY(File::open(path));
  return map(file);
}

Result<MappedFile> MappedFile::map(const File& file) {
  MappedFile mapped;
  mapped.size_ = QEB_TRY(file.size());
  if (mapped.size_ == 0) return mapped;  // The system refuses empty maps.

  void* address = ::mmap(nullptr, mapped.size_, PROT_READ, MAP_SHARED, file.descriptor(), 0);
  if (address == MAP_FAILED) return last_error();
  mapped.data_ = {static_cast<const uint8_t*>(address),
                  [address, size = mapped.size_](const uint8_t*) { ::munmap(address, size); }};
  return mapped;
}

Status edit_in_place(File& file, FunctionRef<void(std::span<uint8_t>)> edit) {
  const uint64_t size = QEB_TRY(file.size());
  void* address = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file.descriptor(), 0);
  if (address == MAP_FAILED) return last_error();
  edit({static_cast<uint8_t*>(address), size});
  ::munmap(address, size);
  return {};
}

}  // namespace qeb::os
