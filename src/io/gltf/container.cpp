#include "io/gltf/container.h"

namespace qeb {
namespace {

using namespace std::string_view_literals;

constexpr size_t kHeaderSize = 12;
constexpr std::string_view kJsonChunk = "JSON";
constexpr std::string_view kBinaryChunk = "BIN\0"sv;

// `label` is the wanted type as messages spell it.
Result<Bytes> read_chunk(ByteCursor& cursor, std::string_view wanted_type, std::string_view label) {
  const auto length = cursor.read<uint32_t>();
  const std::string_view type = as_text(cursor.take(4));
  if (cursor.overran()) return fail("could not completely read the object");
  if (type != wanted_type) {
    if (type == kJsonChunk) return fail("was not expecting JSON chunk");
    if (type == kBinaryChunk) return fail("was not expecting BIN\\0 chunk");
    return fail("unknown chunk type");
  }
  if (length > cursor.remaining()) return fail("{} chunk length exceeds that of slice", label);
  return cursor.take(length);
}

Result<GltfContainer> read_chunks(Bytes file, uint32_t version, uint32_t total_length) {
  if (version != 2) return fail("unsupported version");
  if (total_length > file.size()) return fail("could not completely read the object");
  ByteCursor cursor(file.first(total_length), kHeaderSize);
  GltfContainer container{as_text(QEB_TRY(read_chunk(cursor, kJsonChunk, "JSON")))};
  if (cursor.remaining() > 0) container.binary = QEB_TRY(read_chunk(cursor, kBinaryChunk, "BIN\\0"));
  return container;
}

}  // namespace

Result<GltfContainer> open_gltf_container(Bytes file, const fs::path& path) {
  if (!as_text(file).starts_with("glTF")) return GltfContainer{as_text(file)};
  if (file.size() < kHeaderSize)
    return fail("this GLB is {} bytes long, too short to hold even its {}-byte header", file.size(), kHeaderSize);
  const auto total_length = load_le<uint32_t>(&file[8]);
  if (total_length < kHeaderSize) {
    return fail(
        "this GLB declares a total length of {} bytes, which is less than its own {}-byte header - the file is "
        "truncated or was written incorrectly",
        total_length, kHeaderSize);
  }
  return context(read_chunks(file, load_le<uint32_t>(&file[4]), total_length), "{} is not a readable GLB", path);
}

}  // namespace qeb
