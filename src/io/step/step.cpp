#include "io/step/step.h"

#include "base/log.h"
#include "base/text.h"
#include "io/ifc/model.h"
#include "io/mesh/soup.h"
#include "io/reader.h"
#include "io/step/tessellate.h"

namespace qeb {
namespace {

constexpr std::string_view kLogModule = "qeb_io::step";
constexpr Rgba8 kModelColour{178, 183, 189, 255};
constexpr uint64_t kProgressTotal = 100;
constexpr uint64_t kProgressOfParsing = 25;
constexpr uint64_t kProgressOfShells = 70;

// An oriented edge, face or shell hands every question on to the element that it wraps. The library would follow a
// ring of them for ever.
Status check_wrapper_chains(std::string_view text) {
  constexpr int kMaxChainLength = 64;
  if (text.size() > IfcModel::kMaxTextBytes) return {};
  const IfcModel instances(text);
  const auto is_wrapper = [&](StepRef id) { return instances.name(id).starts_with("ORIENTED_"); };
  for (const uint32_t first : instances.ids()) {
    StepRef id = first;
    for (int length = 0; is_wrapper(id); ++length) {
      if (length == kMaxChainLength) return fail("STEP instance #{} wraps itself", first);
      const std::vector<uint32_t> wrapped = instances.params(id).refs();
      id = wrapped.empty() ? StepRef() : wrapped.back();
    }
  }
  return {};
}

Status take_message(os::Message message, TriangleSoup& soup, Progress& progress) {
  const auto text = [&] { return to_valid_utf8(as_text(message.contents)); };
  ByteCursor contents(message.contents);
  switch (static_cast<StepMessage>(message.kind)) {
    case StepMessage::Note: log::debug(kLogModule, "{}", text()); break;
    case StepMessage::Rejection: log::write_plain(text()); break;
    case StepMessage::Failure: return fail("{}", text());
    case StepMessage::ShareDone:
      progress.advance_to(kProgressOfParsing + saturate_cast<uint64_t>(kProgressOfShells * contents.read<double>()));
      break;
    case StepMessage::Triangles:
      for (const auto& [a, b, c] : contents.read_array<StepTriangle>(contents.remaining() / sizeof(StepTriangle)))
        soup.push_triangle(a, b, c, kModelColour);
      break;
    case StepMessage::SkippedShells:
      if (const auto count = contents.read<uint64_t>())
        log::warn(kLogModule, "STEP: {} shell(s) could not be lifted to B-rep and were skipped", count);
      break;
  }
  return soup.status();
}

}  // namespace

Result<MeshData> load_step(const fs::path& path, Progress& progress) {
  const auto file = QEB_TRY(context(os::MappedFile::open(path), "reading STEP file"));
  QEB_TRY(require_utf8(file.text(), "reading STEP file"));
  QEB_TRY(check_wrapper_chains(file.text()));
  progress.total = kProgressTotal;

  TriangleSoup soup;
  Status reported;
  const Status ran =
      os::run_isolated([&](os::SendMessage send) { tessellate_step(file.text(), send); },
                       [&](os::Message message) { return reported = take_message(message, soup, progress); }, progress);
  QEB_TRY(reported);
  QEB_TRY(progress.check_cancelled());
  QEB_TRY(context(ran, "the STEP reader could not handle this file"));
  if (soup.triangles().empty()) return fail("STEP parsed but produced no triangles (unsupported geometry subset)");

  MeshData mesh = triangles_to_mesh(soup);
  progress.add(kProgressTotal);
  return mesh;
}

}  // namespace qeb
