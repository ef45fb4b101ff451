// Takes the fuzzer's place in the normal build: runs each input once, as the fuzzer does with the files on its command
// line, so that the targets stay compiled and the tests can replay the kept cases.
//   usage: QEB_FUZZ_FORMAT=FORMAT TARGET FILE_OR_FOLDER...

#include "base/log.h"
#include "os/file.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace qeb::fuzz {
namespace {

// A folder stands for the files in it.
Result<std::vector<fs::path>> inputs_named(std::span<char*> arguments) {
  std::vector<fs::path> inputs;
  for (const fs::path argument : arguments) {
    if (!os::is_directory(argument)) {
      inputs.push_back(argument);
      continue;
    }
    for (const fs::path& entry : QEB_TRY(os::list_directory(argument))) {
      if (os::is_regular_file(entry)) inputs.push_back(entry);
    }
  }
  return inputs;
}

Status replay(std::span<char*> arguments) {
  const auto inputs = QEB_TRY(inputs_named(arguments));
  if (inputs.empty()) return fail("no inputs");
  for (const fs::path& input : inputs) {
    log::plain("{}", input.filename());  // A crash names the input that it came from.
    const std::string contents = QEB_TRY(context(os::read_file(input), "reading {}", input));
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(contents.data()), contents.size());
  }
  log::plain("replayed {} inputs", inputs.size());
  return {};
}

}  // namespace
}  // namespace qeb::fuzz

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  const qeb::Status replayed = qeb::fuzz::replay(std::span(argv, argc).subspan(1));
  if (!replayed) qeb::log::plain("{}", replayed.error().chain());
  return replayed ? EXIT_SUCCESS : EXIT_FAILURE;
}
