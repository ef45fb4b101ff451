#include "harness.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include "base/env.h"
#include "base/log.h"
#include "base/parallel.h"
#include "core/lod/pick.h"
#include "core/lod/sample.h"
#include "os/file.h"
#include "os/memory.h"

namespace qeb::fuzz {
namespace {

// Well below the fuzzer's own limits, so that it reports only what has slipped past the memory guard.
constexpr uint64_t kAvailableBytes = 256 << 20;

const Format* chosen_format = nullptr;

const Format& format_named(std::string_view name) {
  for (const Format& format : formats()) {
    if (format.name == name) return format;
  }
  log::plain("QEB_FUZZ_FORMAT must be one of:");
  for (const Format& format : formats()) log::plain("  {}", format.name);
  std::exit(EXIT_FAILURE);
}

size_t rest_of_page(size_t length) { return -length % ::getpagesize(); }

}  // namespace

const fs::path& scratch_folder() {
  static const fs::path folder = os::create_temporary_directory("qeb-fuzz-").value();
  return folder;
}

fs::path write_input(const fs::path& name, Bytes contents) {
  fs::path path = scratch_folder() / name;
  os::remove_file(path);
  QEB_CHECK(os::write_file(path, contents).has_value());
  return path;
}

void use_store(const PointStore& store) {
  constexpr uint64_t kSamplePoints = 100;
  constexpr float kPickSlope = 0.5f;
  sample_store_by_lod(store, kSamplePoints);
  pick_point_on_ray(store, {0, 0, 100}, {0, 0, -1}, kPickSlope);
}

// The sanitizer does not know where a mapped file ends, so the linker sends maps through these two, which put the rest
// of the last page out of bounds.
extern "C" decltype(::mmap) __real_mmap;
extern "C" decltype(::munmap) __real_munmap;

extern "C" void* __wrap_mmap(void* hint, size_t length, int protection, int flags, int descriptor, off_t offset) {
  void* address = __real_mmap(hint, length, protection, flags, descriptor, offset);
  if (address != MAP_FAILED) ASAN_POISON_MEMORY_REGION(static_cast<char*>(address) + length, rest_of_page(length));
  return address;
}

extern "C" int __wrap_munmap(void* address, size_t length) {
  ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(address) + length, rest_of_page(length));
  return __real_munmap(address, length);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  chosen_format = &format_named(env::text("QEB_FUZZ_FORMAT").value_or(""));
  log::configure("off");
  ::setenv("XDG_CACHE_HOME", scratch_folder().c_str(), 1);
  std::atexit([] { os::remove_tree(scratch_folder()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const os::ScopedAvailableMemory memory(kAvailableBytes);
  with_worker_count(1, [&] { chosen_format->read({data, size}); });
  return 0;
}

}  // namespace qeb::fuzz
