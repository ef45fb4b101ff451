#include "base/json.h"

#include "base/text.h"

namespace qeb {
namespace {

// Copying and printing a document recurse once per level.
constexpr int kMaxNesting = 128;

bool nests_too_deeply(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size() && depth <= kMaxNesting; ++i) {
    const char c = text[i];
    if (c == '"') in_string = !in_string;
    if (in_string) {
      i += c == '\\';
    } else {
      depth = std::max(0, depth + (c == '[' || c == '{') - (c == ']' || c == '}'));
    }
  }
  return depth > kMaxNesting;
}

// Drops the library's "[json.exception.parse_error.101] " tag.
std::string_view plain_words(std::string_view message) {
  const size_t tag_end = message.find("] ");
  return tag_end == message.npos ? message : message.substr(tag_end + 2);
}

}  // namespace

Result<Json> parse_json(std::string_view text) {
  if (nests_too_deeply(text)) return fail("the JSON is nested too deeply");
  try {
    return Result<Json>(std::in_place, Json::parse(text));
  } catch (const Json::exception& error) {
    return fail("{}", to_valid_utf8(plain_words(error.what())));
  }
}

std::string pretty_json(const Json& document) { return document.dump(2, ' ', false, Json::error_handler_t::replace); }

std::string compact_json(const Json& document) { return document.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::unexpected<Error> fail_json_type(const Json& found, std::string_view expected) {
  return fail("invalid type: {}, expected {}", found.type_name(), expected);
}

Status JsonCodec<bool>::read(const Json& json, bool& value) {
  if (!json.is_boolean()) return fail_json_type(json, "true or false");
  value = json.get<bool>();
  return {};
}

Status JsonCodec<std::string>::read(const Json& json, std::string& value) {
  if (!json.is_string()) return fail_json_type(json, "a string");
  value = json.get<std::string>();
  return {};
}

Status JsonCodec<double>::read(const Json& json, double& value) {
  if (json.is_null()) return {};
  if (!json.is_number()) return fail_json_type(json, "a number");
  value = json.get<double>();
  return {};
}

Json JsonCodec<float>::write(float value) { return parse_number<double>(fmt::format("{}", value)).value_or(value); }

Status JsonCodec<float>::read(const Json& json, float& value) {
  double wide = value;
  QEB_TRY(read_json(json, wide));
  value = static_cast<float>(wide);
  return {};
}

}  // namespace qeb
