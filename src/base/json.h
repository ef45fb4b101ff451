#pragma once

// JSON documents that keep their keys in order, and strict conversion to and from plain values.

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/math.h"
#include "base/result.h"

namespace qeb {

using Json = nlohmann::ordered_json;

// Fails on malformed text, on a repeated key, and on nesting or objects far larger than in any of QEB's files.
Result<Json> parse_json(std::string_view text);

// Where a parser stands that has read `text`, for its messages: "line 2 column 8".
std::string line_and_column(std::string_view text);

// Indented by two spaces, or on one line. Malformed UTF-8 is replaced, never an error.
std::string pretty_json(const Json& document);
std::string compact_json(const Json& document);

// How a type is written and read. Specialise it, or give the type's own `to_document` and `from_document`.
template <class T>
struct JsonCodec {
  static Json write(const T& value) { return to_document(value); }
  static Status read(const Json& json, T& value) { return from_document(json, value); }
};

template <class T>
Json json_of(const T& value) {
  return JsonCodec<T>::write(value);
}

// Fails when `json` has another type or does not fit; nothing is coerced.
template <class T>
Status read_json(const Json& json, T& value) {
  return JsonCodec<T>::read(json, value);
}

std::unexpected<Error> fail_json_type(const Json& found, std::string_view expected);

// Reads the member `key` of an object, leaving `value` as it is when there is no such member.
template <class T>
Status read_optional_field(const Json& object, std::string_view key, T& value) {
  if (!object.is_object()) return fail_json_type(object, "an object");
  const auto member = object.find(key);
  return member == object.end() ? Status() : context(read_json(*member, value), "field `{}`", key);
}

template <class T>
Status read_field(const Json& object, std::string_view key, T& value) {
  if (object.is_object() && !object.contains(key)) return fail("missing field `{}`", key);
  return read_optional_field(object, key, value);
}

// Visits the fields of a record with `reader(key, value)`, in order. The record is an object, or an array of its values
// in that order; fields that it lacks are left as they are.
class JsonFieldReader {
 public:
  explicit JsonFieldReader(const Json& record) : record_(record) {}

  template <class Read>
  void read_with(std::string_view key, Read read) {
    const size_t position = fields_seen_++;
    const bool present = record_.is_array() ? position < record_.size() : record_.contains(key);
    if (status_ && present)
      status_ = context(read(record_.is_array() ? record_[position] : record_[key]), "field `{}`", key);
  }

  void operator()(std::string_view key, auto& value) {
    read_with(key, [&](const Json& json) { return read_json(json, value); });
  }

  Status finish() const;

 private:
  const Json& record_;
  size_t fields_seen_ = 0;
  Status status_;
};

// The base of the codec of a record. The codec adds `fields(record, visit)`, which calls `visit(key, member)` for each.
template <class T>
struct JsonRecord {
  static Json write(const T& record) {
    Json object = Json::object();
    JsonCodec<T>::fields(record, [&](const char* key, const auto& value) { object[key] = json_of(value); });
    return object;
  }

  static Status read(const Json& json, T& record) {
    JsonFieldReader reader(json);
    JsonCodec<T>::fields(record, reader);
    return reader.finish();
  }
};

template <>
struct JsonCodec<bool> {
  static Json write(bool value) { return value; }
  static Status read(const Json& json, bool& value);
};

template <>
struct JsonCodec<std::string> {
  static Json write(const std::string& value) { return value; }
  static Status read(const Json& json, std::string& value);
};

// A number that is not finite is written as null, and null leaves the value being read as it is.
template <>
struct JsonCodec<double> {
  static Json write(double value) { return value; }
  static Status read(const Json& json, double& value);
};

// Written with a float's own shortest digits: 0.1, not 0.10000000149011612.
template <>
struct JsonCodec<float> {
  static Json write(float value);
  static Status read(const Json& json, float& value);
};

template <std::integral T>
struct JsonCodec<T> {
  static Json write(T value) { return value; }
  static Status read(const Json& json, T& value) {
    const bool fits = json.is_number_unsigned() ? std::in_range<T>(json.get<uint64_t>())
                                                : json.is_number_integer() && std::in_range<T>(json.get<int64_t>());
    if (!fits) return fail_json_type(json, "a whole number in range");
    value = json.get<T>();
    return {};
  }
};

template <class T>
struct JsonCodec<std::optional<T>> {
  static Json write(const std::optional<T>& value) { return value ? json_of(*value) : Json(); }
  static Status read(const Json& json, std::optional<T>& value) {
    value.reset();
    return json.is_null() ? Status() : read_json(json, value.emplace());
  }
};

namespace detail {
template <class List>
Json write_elements(const List& list, size_t count) {
  Json array = Json::array();
  for (size_t i = 0; i < count; ++i) array.push_back(json_of(list[i]));
  return array;
}

template <class List>
Status read_elements(const Json& json, List& list, size_t count) {
  if (!json.is_array() || json.size() != count) return fail_json_type(json, fmt::format("an array of {}", count));
  for (size_t i = 0; i < count; ++i) QEB_TRY(read_json(json[i], list[i] = {}));
  return {};
}
}  // namespace detail

template <class T>
struct JsonCodec<std::vector<T>> {
  static Json write(const std::vector<T>& list) { return detail::write_elements(list, list.size()); }
  static Status read(const Json& json, std::vector<T>& list) {
    if (!json.is_array()) return fail_json_type(json, "an array");
    list.resize(json.size());
    return detail::read_elements(json, list, list.size());
  }
};

template <class T, size_t N>
struct JsonCodec<std::array<T, N>> {
  static Json write(const std::array<T, N>& list) { return detail::write_elements(list, N); }
  static Status read(const Json& json, std::array<T, N>& list) { return detail::read_elements(json, list, N); }
};

template <int N, class T>
struct JsonCodec<glm::vec<N, T>> {
  static Json write(const glm::vec<N, T>& v) { return detail::write_elements(v, N); }
  static Status read(const Json& json, glm::vec<N, T>& v) { return detail::read_elements(json, v, N); }
};

}  // namespace qeb
