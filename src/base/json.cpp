#include "base/json.h"

#include <set>

#include "base/text.h"

namespace qeb {
namespace {

// Copying and printing a document recurse once per level.
constexpr size_t kMaxNesting = 128;

// Finding a key of an ordered object takes a scan, so a huge object would take quadratic time to read.
constexpr size_t kMaxKeys = 1024;

// Removes a string's contents and closing quote from `text` and returns the contents as they are written.
std::string_view take_string(std::string_view& text) {
  size_t end = 0;
  while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
  const std::string_view contents = text.substr(0, end);
  text.remove_prefix(std::min(end + 1, text.size()));
  return contents;
}

// Refuses what the parser would accept but QEB must not. Malformed text is left to the parser.
Status check_structure(const std::string_view whole) {
  std::string_view text = whole;
  std::vector<std::set<std::string_view>> keys_by_level;
  for (std::string_view last_string; !text.empty();) {
    const char c = text.front();
    text.remove_prefix(1);
    if (c == '"') last_string = take_string(text);
    if (c == '[' || c == '{') keys_by_level.emplace_back();
    if (keys_by_level.empty()) continue;
    if (keys_by_level.size() > kMaxNesting) return fail("the JSON is nested too deeply");
    if (keys_by_level.back().size() > kMaxKeys) return fail("a JSON object has too many fields");
    if (c == ':' && !keys_by_level.back().insert(last_string).second) {
      return fail("duplicate field `{}` at {}", to_valid_utf8(last_string),
                  line_and_column(whole.substr(0, whole.size() - text.size())));
    }
    if (c == ']' || c == '}') keys_by_level.pop_back();
  }
  return {};
}

// Drops the library's "[json.exception.parse_error.101] " tag.
std::string_view plain_words(std::string_view message) {
  const size_t tag_end = message.find("] ");
  return tag_end == message.npos ? message : message.substr(tag_end + 2);
}

}  // namespace

Result<Json> parse_json(std::string_view text) {
  QEB_TRY(check_structure(text));
  try {
    return Result<Json>(std::in_place, Json::parse(text));
  } catch (const Json::exception& error) {
    return fail("{}", to_valid_utf8(plain_words(error.what())));
  }
}

std::string line_and_column(std::string_view text) {
  const size_t line_start = text.rfind('\n') + 1;
  return fmt::format("line {} column {}", std::ranges::count(text, '\n') + 1, text.size() - line_start);
}

std::string pretty_json(const Json& document) { return document.dump(2, ' ', false, Json::error_handler_t::replace); }

std::string compact_json(const Json& document) { return document.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::unexpected<Error> fail_json_type(const Json& found, std::string_view expected) {
  return fail("invalid type: {}, expected {}", found.type_name(), expected);
}

Status JsonFieldReader::finish() const {
  if (!record_.is_structured()) return fail_json_type(record_, "an object");
  if (status_ && record_.is_array() && record_.size() > fields_seen_) return fail("too many values");
  return status_;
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
