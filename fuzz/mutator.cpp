// Changing bytes at random mostly breaks the syntax of a text. Half of the mutations of a text file, or of the XML of
// an E57 file, therefore replace one number: by another of the text, which rewires references, or by an extreme one.

#include <random>

#include "codec/e57/pages.h"
#include "fixtures/e57_writer.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace qeb::fuzz {
namespace {

constexpr std::string_view kExtremes[] = {
    "0",
    "1",
    "-1",
    "255",
    "65536",
    "100000000",
    "2147483647",
    "-2147483648",
    "4294967295",
    "4294967296",
    "1000000.5",
    "1e20",
    "3e38",
    "-3e38",
    "1e-45",
    "1e308",
    "-1e308",
    "1e-320",
    "9223372036854775807",
    "18446744073709551615",
};

std::vector<std::string_view> numbers_in(std::string_view text) {
  constexpr std::string_view kDigits = "0123456789";
  std::vector<std::string_view> numbers;
  for (size_t start; (start = text.find_first_of(kDigits)) != text.npos;) {
    text.remove_prefix(start);
    numbers.push_back(text.substr(0, text.find_first_not_of("0123456789.eE+-")));
    text.remove_prefix(numbers.back().size());
  }
  return numbers;
}

std::optional<std::string> with_other_number(std::string_view text, std::mt19937& random) {
  const auto any_of = [&](const auto& choices) { return choices[random() % std::size(choices)]; };
  const auto numbers = numbers_in(text);
  if (numbers.empty() || text.contains('\0')) return std::nullopt;
  const std::string_view old = any_of(numbers);
  const std::string_view replacement = random() % 2 == 0 ? any_of(numbers) : any_of(kExtremes);
  return std::string(text).replace(old.data() - text.data(), old.size(), replacement);
}

// The XML is taken to end the file, as it does with every usual writer.
std::optional<std::string> e57_with_other_number(Bytes file, std::mt19937& random) {
  constexpr size_t kFileLengthAt = 16, kXmlOffsetAt = 24, kXmlLengthAt = 32;
  if (file.size() < e57::kPageBytes) return std::nullopt;
  const e57::Pages pages(file, e57::Checksums::Skip);
  const uint64_t xml_offset = e57::to_logical(load_le<uint64_t>(&file[kXmlOffsetAt]));
  auto stream = pages.read(0, xml_offset);
  const auto old_xml = pages.read(xml_offset, load_le<uint64_t>(&file[kXmlLengthAt]));
  const auto xml = stream && old_xml ? with_other_number(as_text(*old_xml), random) : std::nullopt;
  if (!xml) return std::nullopt;

  stream->insert(stream->end(), xml->begin(), xml->end());
  const uint64_t page_count = div_ceil(stream->size(), e57::kPageDataBytes);
  stream->resize(page_count * e57::kPageDataBytes);
  std::ranges::copy(bytes_of_value(page_count * e57::kPageBytes), &(*stream)[kFileLengthAt]);
  std::ranges::copy(bytes_of_value(xml->size()), &(*stream)[kXmlLengthAt]);
  return std::string(as_text(fixtures::E57Writer::paginate(*stream)));
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned seed) {
  std::mt19937 random(seed);
  if (random() % 2 == 0) {
    const Bytes file(data, size);
    const auto mutated = as_text(file).starts_with("ASTM-E57") ? e57_with_other_number(file, random)
                                                               : with_other_number(as_text(file), random);
    if (mutated) return mutated->copy(reinterpret_cast<char*>(data), max_size);
  }
  return LLVMFuzzerMutate(data, size, max_size);
}

}  // namespace qeb::fuzz
