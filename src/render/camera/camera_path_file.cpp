#include <sstream>

#include "base/json.h"
#include "os/file.h"
#include "render/camera/camera_path.h"

namespace qeb {
namespace {

// A JSON value that, unlike `Json`, remembers where it ended in the text.
struct Node {
  std::string name;  // As a member of an object.
  Json value;        // Containers are left empty.
  std::vector<Node> children;
  size_t end_offset = 0;
};

Result<Node> parse_nodes(const std::string& text) {
  QEB_TRY(parse_json(text));

  using Event = Json::parse_event_t;
  std::istringstream stream(text);
  std::vector<Node> open(1);
  std::string name;
  const auto follow = [&](int, Event event, Json& parsed) {
    if (event == Event::key) name = parsed.get<std::string>();
    if (event == Event::object_start) open.push_back({name, Json::object()});
    if (event == Event::array_start) open.push_back({name, Json::array()});
    if (event == Event::value) open.push_back({name, parsed});
    if (event == Event::value || event == Event::object_end || event == Event::array_end) {
      Node node = std::move(open.back());
      open.pop_back();
      node.end_offset = stream.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
      open.back().children.push_back(std::move(node));
    }
    return true;
  };
  std::ignore = Json::parse(stream, follow);
  return std::move(open.front().children.front());
}

// Turns nodes into a path. A record is an object, or an array of all its members in order.
class PathReader {
 public:
  explicit PathReader(std::string_view text) : text_(text) {}

  Result<CameraPath> path(const Node& node) const {
    const auto members = QEB_TRY(record<3>(node, "CameraPath", {"source", "origin", "keys"}, 2));
    const auto [source, origin, keys] = members;
    CameraPath path;
    if (source && !source->value.is_null()) {
      if (!source->value.is_string()) return fail_type(*source, "a string");
      path.source = source->value.get<std::string>();
    }
    if (origin) path.origin = QEB_TRY(triple<double>(*origin));
    if (!keys->value.is_array()) return fail_type(*keys, "a sequence");
    for (const Node& element : keys->children) path.keys.push_back(QEB_TRY(key(element)));
    return path;
  }

 private:
  Result<CamKey> key(const Node& node) const {
    const auto members = QEB_TRY(record<6>(node, "CamKey", {"t", "target", "yaw", "pitch", "distance", "fov_y"}, 0));
    const auto [t, target, yaw, pitch, distance, fov_y] = members;
    return CamKey{QEB_TRY(number<float>(*t)),     QEB_TRY(triple<float>(*target)),   QEB_TRY(number<float>(*yaw)),
                  QEB_TRY(number<float>(*pitch)), QEB_TRY(number<float>(*distance)), QEB_TRY(number<float>(*fov_y))};
  }

  // The members called `names`, of which those before `first_required` may be null.
  template <size_t N>
  Result<std::array<const Node*, N>> record(const Node& node, std::string_view type,
                                            const std::array<std::string_view, N>& names, size_t first_required) const {
    std::array<const Node*, N> members{};
    if (node.value.is_array()) {
      if (node.children.size() != N) return fail_length(node, fmt::format("struct {} with {} elements", type, N));
      for (size_t i = 0; i < N; ++i) members[i] = &node.children[i];
      return members;
    }
    if (!node.value.is_object()) return fail_type(node, fmt::format("struct {}", type));
    for (const Node& member : node.children) {
      const size_t i = std::ranges::find(names, member.name) - names.begin();
      if (i < N) members[i] = &member;
    }
    for (size_t i = first_required; i < N; ++i) {
      if (!members[i]) return fail_at(node, fmt::format("missing field `{}`", names[i]));
    }
    return members;
  }

  template <class T>
  Result<glm::vec<3, T>> triple(const Node& node) const {
    constexpr std::string_view kExpected = "an array of length 3";
    if (!node.value.is_array()) return fail_type(node, kExpected);
    if (node.children.size() != 3) return fail_length(node, kExpected);
    glm::vec<3, T> vector{};
    for (int axis = 0; axis < 3; ++axis) vector[axis] = QEB_TRY(number<T>(node.children[axis]));
    return vector;
  }

  template <class T>
  Result<T> number(const Node& node) const {
    if (!node.value.is_number()) return fail_type(node, "a number");
    const auto value = static_cast<T>(node.value.get<double>());
    if (!std::isfinite(value)) return fail_at(node, "number out of range");
    return value;
  }

  std::unexpected<Error> fail_type(const Node& node, std::string_view expected) const {
    return fail_at(node, fail_json_type(node.value, expected).error().chain());
  }

  std::unexpected<Error> fail_length(const Node& node, std::string_view expected) const {
    return fail_at(node, fmt::format("invalid length {}, expected {}", node.children.size(), expected));
  }

  std::unexpected<Error> fail_at(const Node& node, std::string_view message) const {
    // The parser sees the end of a number only by reading one character more, which may be a line break.
    std::string_view before = text_.substr(0, node.end_offset);
    if (before.ends_with('\n')) before.remove_suffix(1);
    return fail("{} at {}", message, line_and_column(before));
  }

  std::string_view text_;
};

Json key_document(const CamKey& key) {
  return {{"t", json_of(key.t)},         {"target", json_of(key.target)},     {"yaw", json_of(key.yaw)},
          {"pitch", json_of(key.pitch)}, {"distance", json_of(key.distance)}, {"fov_y", json_of(key.fov_y)}};
}

}  // namespace

Status write_camera_path(const CameraPath& path, const fs::path& file) {
  Json document{{"source", json_of(path.source)}, {"origin", json_of(path.origin)}, {"keys", Json::array()}};
  for (const CamKey& key : path.keys) document["keys"].push_back(key_document(key));
  return os::write_file(file, pretty_json(document));
}

Result<CameraPath> read_camera_path(const fs::path& file) {
  const std::string text = QEB_TRY(os::read_file(file));
  const Node root = QEB_TRY(parse_nodes(text));
  return PathReader(text).path(root);
}

}  // namespace qeb
