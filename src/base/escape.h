#pragma once

// Outside text (file, column and class names) made safe for the documents that QEB writes.

#include <string>
#include <string_view>

#include "base/bytes.h"

namespace qeb {

// For XML and HTML text and double-quoted attributes. Control characters that XML forbids become U+FFFD.
std::string xml_escape(std::string_view text);

// The same, and safe in single-quoted attributes too.
std::string html_escape(std::string_view text);

// For the inside of a JSON string, without the quotes.
std::string json_escape(std::string_view text);

// A CSV field, quoted as RFC 4180 asks if it holds a comma, a quote or a line break.
std::string csv_field(std::string_view text);

// RFC 4648, with padding.
std::string base64(Bytes bytes);

}  // namespace qeb
