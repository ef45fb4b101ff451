#pragma once

#include <vector>

#include "os/mapped_file.h"

namespace qeb {

// Fetches the buffers and images that a glTF document names, and keeps their bytes alive.
class GltfResources {
 public:
  explicit GltfResources(fs::path folder) : folder_(std::move(folder)) {}

  // Takes base64 data URIs and relative references to regular files, and nothing else.
  Result<Bytes> fetch(std::string_view uri);

 private:
  fs::path folder_;
  std::vector<std::vector<uint8_t>> decoded_;
  std::vector<os::MappedFile> files_;
};

}  // namespace qeb
