#include "os/program.h"

#include "os/file.h"

namespace qeb::os {

fs::path program_directory() {
  const auto executable = canonical_path("/proc/self/exe");
  return executable ? executable->parent_path() : temporary_directory();
}

}  // namespace qeb::os
