#include "io/gltf/document.h"

#include <nlohmann/json.hpp>

#include "base/text.h"
#include "codec/image/image.h"
#include "io/gltf/container.h"
#include "io/gltf/references.h"

namespace qeb {
namespace {

using nlohmann::json;

// The parser needs no stack for nesting, but printing a document and tinygltf do.
bool nests_deeper_than(const json& value, int levels) {
  if (!value.is_structured()) return false;
  return levels == 0 || std::any_of(value.begin(), value.end(),
                                    [&](const json& inner) { return nests_deeper_than(inner, levels - 1); });
}

// The library's messages start with a tag in brackets, and those of syntax errors go on with a position and a colon.
std::string words_after(std::string_view message, std::string_view mark) {
  const size_t found = message.find(mark);
  return to_valid_utf8(found == message.npos ? message : message.substr(found + mark.size()));
}

// QEB's own parse_json is too strict for other programs' files, whose extras may be huge or repeat a key.
Result<json> parse_document(std::string_view text) {
  constexpr int kMaxNesting = 128;
  try {
    Result<json> document(std::in_place, json::parse(text));
    if (!document->is_object()) return fail("the document is not a JSON object");
    if (nests_deeper_than(*document, kMaxNesting)) return fail("the JSON is nested too deeply");
    return document;
  } catch (const json::parse_error& error) {
    const std::string_view before = text.substr(0, error.byte);
    return fail("{} at line {} column {}", words_after(error.what(), ": "), std::ranges::count(before, '\n') + 1,
                before.size() - (before.rfind('\n') + 1));
  } catch (const json::exception& error) {
    return fail("{}", words_after(error.what(), "] "));
  }
}

std::unexpected<Error> fail_invalid(std::string_view list, size_t index, std::string_view member,
                                    std::string_view problem) {
  return fail("invalid glTF: {}[{}]{}: {};", list, index, member, problem);
}

// Removes a top-level list from the document.
json::array_t take_list(json& document, const char* key) {
  json::array_t list;
  if (document[key].is_array()) list = std::move(document[key].get_ref<json::array_t&>());
  document.erase(key);
  return list;
}

template <class T>
const T* member_of(const json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : found->get_ptr<const T*>();
}

// Extensions that only refine the lighting can be ignored; any other changes what the data mean.
Status check_required_extensions(const json::array_t& names) {
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string name = names[i].is_string() ? names[i].get<std::string>() : "";
    if (!name.starts_with("KHR_materials_") && name != "KHR_lights_punctual")
      return fail_invalid("extensionsRequired", i, fmt::format(" = \"{}\"", name), "Unsupported extension");
  }
  return {};
}

Status fetch_buffers(const json::array_t& buffers, std::optional<Bytes> binary, GltfDocument& document) {
  for (size_t i = 0; i < buffers.size(); ++i) {
    const auto* length = member_of<json::number_unsigned_t>(buffers[i], "byteLength");
    const auto* uri = member_of<std::string>(buffers[i], "uri");
    if (!length) return fail_invalid("buffers", i, ".byteLength", "Missing data");
    if (!uri && !binary) return fail("missing binary portion of binary glTF");
    const Bytes bytes = uri ? QEB_TRY(document.resources.fetch(*uri)) : *binary;
    if (bytes.size() < *length)
      return fail("buffer {}: expected {} bytes but received {} bytes", i, *length, bytes.size());
    document.buffers.push_back(bytes.first(*length));
  }
  return {};
}

Status fetch_images(const json::array_t& images, GltfDocument& document) {
  for (size_t i = 0; i < images.size(); ++i) {
    const auto* view = member_of<json::number_unsigned_t>(images[i], "bufferView");
    const auto* uri = member_of<std::string>(images[i], "uri");
    if (!view && !uri) return fail_invalid("images", i, ".uri", "Missing data");
    const auto bytes = view ? document.view_bytes(*view) : QEB_TRY(document.resources.fetch(*uri));
    if (!bytes) return fail_invalid("images", i, ".bufferView", "Index out of bounds");
    QEB_TRY(context(probe_image(*bytes), "unsupported image encoding"));
    document.images.push_back(*bytes);
  }
  return {};
}

Status read_model(const json& source, tinygltf::Model& model) {
  const std::string text = source.dump();
  if (text.size() > kMaxU32) return fail("invalid glTF: Size exceeds system limits;");
  std::string problem;
  std::string warning;
  if (tinygltf::TinyGLTF().LoadASCIIFromString(&model, &problem, &warning, text.data(), text.size(), "")) return {};
  return fail("invalid glTF: {}", trim(replace_all(problem, "\n", " ")));
}

Status fill_document(json source, std::optional<Bytes> binary, GltfDocument& document) {
  QEB_TRY(check_required_extensions(take_list(source, "extensionsRequired")));
  QEB_TRY(fetch_buffers(take_list(source, "buffers"), binary, document));
  const json::array_t images = take_list(source, "images");
  QEB_TRY(read_model(source, document.model));
  return fetch_images(images, document);
}

}  // namespace

std::optional<Bytes> GltfDocument::view_bytes(int64_t view) const {
  if (static_cast<size_t>(view) >= model.bufferViews.size()) return std::nullopt;
  const tinygltf::BufferView& range = model.bufferViews[view];
  return checked_slice(at_or(buffers, range.buffer, {}), range.byteOffset, range.byteLength);
}

Result<GltfDocument> import_gltf(const fs::path& path) {
  GltfDocument document{QEB_TRY(context(os::MappedFile::open(path), "reading {}", path)),
                        GltfResources(path.parent_path())};
  const GltfContainer container = QEB_TRY(open_gltf_container(document.file.bytes(), path));
  json source = QEB_TRY(context(parse_document(container.json), "{} is not readable glTF JSON", path));
  QEB_TRY(check_gltf_references(source));
  QEB_TRY(context(fill_document(std::move(source), container.binary, document), "loading glTF {}", path));
  return document;
}

}  // namespace qeb
