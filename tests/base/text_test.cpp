#include "base/text.h"

#include "base/escape.h"
#include "support/support.h"

namespace qeb {
namespace {

TEST(Text, ParsesWholeNumbersOnly) {
  const std::pair<const char*, std::optional<float>> cases[] = {{"+1.5", 1.5f},
                                                                {".5", 0.5f},
                                                                {"2.", 2.0f},
                                                                {"-INF", -kInfinity},
                                                                {"1e39", kInfinity},
                                                                {"-1e999", -kInfinity},
                                                                {"1e-999", 0.0f},
                                                                {"0.001e-60", 0.0f},
                                                                {"", {}},
                                                                {"+", {}},
                                                                {"+-1", {}},
                                                                {" 1", {}},
                                                                {"1,5", {}},
                                                                {"0x10", {}},
                                                                {"nan(1)", {}}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_number<float>(text), expected) << text;
  EXPECT_TRUE(std::isnan(*parse_number<double>("NaN")));
  EXPECT_EQ(parse_number<uint8_t>("+255"), 255);
  EXPECT_EQ(parse_number<uint8_t>("256"), std::nullopt);
  EXPECT_EQ(parse_number<uint32_t>("-1"), std::nullopt);
}

TEST(Text, PrintsShortestDecimalsWithoutExponent) {
  EXPECT_EQ(shortest_decimal(0.1f), "0.1");
  EXPECT_EQ(shortest_decimal(1e-7f), "0.0000001");
  EXPECT_EQ(shortest_decimal(5000000.125), "5000000.125");
  EXPECT_EQ(shortest_decimal(kNan), "NaN");
}

TEST(Text, RepairsMalformedUtf8) {
  EXPECT_EQ(encode_utf8(decode_utf8("aé€🗙")), "aé€🗙");
  EXPECT_EQ(to_valid_utf8("a\xE2\x82z\xFF"), "a\uFFFDz\uFFFD");
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));
}

TEST(Escape, NeutralisesOutsideText) {
  EXPECT_EQ(xml_escape("<a href=\"x\">&\x01\n"), "&lt;a href=&quot;x&quot;&gt;&amp;\uFFFD\n");
  EXPECT_EQ(json_escape("a\\\"\n"), "a\\\\\\\"\\u000a");
  EXPECT_EQ(csv_field("plain"), "plain");
  EXPECT_EQ(csv_field("a,\"b\""), "\"a,\"\"b\"\"\"");
}

TEST(Escape, Base64MatchesTheRfcVectors) {
  const std::pair<std::string_view, const char*> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(base64(bytes_of(text)), expected);
}

}  // namespace
}  // namespace qeb
