#include "io/gltf/references.h"

#include <nlohmann/json.hpp>

#include "base/text.h"

namespace qeb {
namespace {

using nlohmann::json;

struct Kind {
  std::string_view word;
  const char* list;
};

constexpr Kind kAccessor{"accessor", "accessors"};
constexpr Kind kMaterial{"material", "materials"};
constexpr Kind kBufferView{"buffer view", "bufferViews"};
constexpr Kind kBuffer{"buffer", "buffers"};
constexpr Kind kImage{"image", "images"};
constexpr Kind kTexture{"texture", "textures"};
constexpr Kind kMesh{"mesh", "meshes"};
constexpr Kind kNode{"node", "nodes"};

// Paths are keys joined by slashes; a star stands for every element.
struct Reference {
  std::string_view path;
  Kind kind;
};

struct Holder {
  std::string_view path;
  std::vector<Reference> references;
};

const Holder kHolders[] = {
    {"meshes/*/primitives/*",
     {{"attributes/*", kAccessor},
      {"indices", kAccessor},
      {"material", kMaterial},
      {"targets/*/POSITION", kAccessor},
      {"targets/*/NORMAL", kAccessor},
      {"targets/*/TANGENT", kAccessor}}},
    {"accessors/*",
     {{"bufferView", kBufferView},
      {"sparse/indices/bufferView", kBufferView},
      {"sparse/values/bufferView", kBufferView}}},
    {"bufferViews/*", {{"buffer", kBuffer}}},
    {"textures/*", {{"source", kImage}}},
    {"materials/*",
     {{"pbrMetallicRoughness/baseColorTexture/index", kTexture},
      {"pbrMetallicRoughness/metallicRoughnessTexture/index", kTexture},
      {"normalTexture/index", kTexture},
      {"occlusionTexture/index", kTexture},
      {"emissiveTexture/index", kTexture}}},
    {"nodes/*", {{"mesh", kMesh}, {"children/*", kNode}}},
    {"scenes/*", {{"nodes/*", kNode}}},
};

std::vector<const json*> values_at(const json& root, std::string_view path) {
  std::vector<const json*> values{&root};
  for (const std::string_view key : split(path, '/')) {
    std::vector<const json*> inner;
    for (const json* value : values) {
      if (key == "*" && value->is_structured()) {
        for (const json& element : *value) inner.push_back(&element);
      } else if (const auto member = value->find(key); member != value->end()) {
        inner.push_back(&*member);
      }
    }
    values = std::move(inner);
  }
  return values;
}

Status check_index(const json& document, const json& index, const Kind& kind) {
  const auto list = document.find(kind.list);
  const size_t count = list != document.end() && list->is_array() ? list->size() : 0;
  if (!index.is_number() || (index.is_number_unsigned() && index.get<uint64_t>() < count)) return {};
  return fail("this glTF references {} {}, but the file contains {}", kind.word, index.dump(), count);
}

}  // namespace

Status check_gltf_references(const json& document) {
  for (const Holder& holder : kHolders) {
    for (const json* element : values_at(document, holder.path)) {
      for (const Reference& reference : holder.references) {
        for (const json* index : values_at(*element, reference.path))
          QEB_TRY(check_index(document, *index, reference.kind));
      }
    }
  }
  return {};
}

}  // namespace qeb
