/*
 * Converts text between UTF-8 and the single-byte Cyrillic code page both ways: known text must
 * give the expected bytes and come back unchanged, and UTF-8 the code page cannot hold turns into
 * one question mark per broken or foreign character.
 */
#include "platform/cp1251.h"

#include <gtest/gtest.h>

namespace kerflow {
namespace {

TEST(Cp1251, RussianTextRoundTrips) {
  const std::string utf8 = "Внимание: Ёё №5 — «Прервать»";
  const std::string bytes = Utf8ToCp1251(utf8);
  EXPECT_EQ(bytes,
            "\xC2\xED\xE8\xEC\xE0\xED\xE8\xE5: \xA8\xB8 \xB9"
            "5 \x97 \xAB\xCF\xF0\xE5\xF0\xE2\xE0\xF2\xFC\xBB");
  EXPECT_EQ(Cp1251ToUtf8(bytes), utf8);
}

TEST(Cp1251, EveryByteSurvivesDecodeAndEncode) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Every byte value, zero and control bytes included, must decode to UTF-8 that encodes back to
  // the same byte.
  EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

TEST(Cp1251, ForeignAndBrokenUtf8BecomesQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1251("a\xE4\xB8\xAD"
                         "b"),
            "a?b");                        // a CJK character
  EXPECT_EQ(Utf8ToCp1251("a\xD0"), "a?");  // cut off
  EXPECT_EQ(Utf8ToCp1251("\xFF"
                         "x"),
            "?x");  // not a lead byte
  EXPECT_EQ(Utf8ToCp1251("\xD0"
                         "x"),
            "?x");  // bad continuation
}

}  // namespace
}  // namespace kerflow
