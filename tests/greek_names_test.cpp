// Holds the names of the reverse conversion's warnings against ICU's.
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <set>
#include <string>

#include "engine/notation_views.h"

using namespace polytag;

namespace {

// ICU reports success and gives an empty string for a code point that has no name; the second loop
// of the test below relies on this to skip unassigned places in the blocks.
std::string icu_name(char32_t c) {
  char name[128];
  UErrorCode status = U_ZERO_ERROR;
  u_charName(static_cast<UChar32>(c), U_UNICODE_CHAR_NAME, name, sizeof name, &status);
  EXPECT_TRUE(U_SUCCESS(status));
  return name;
}

TEST(GreekNames, AreUnicodesNamesForEveryCharacterOfTheBlocks) {
  std::set<char32_t> named;
  for (const CharacterEntry& n : notation().character_names) {
    EXPECT_EQ(icu_name(n.code_point), n.name) << std::hex << n.code_point;
    named.insert(n.code_point);
  }
  // The loop above finds only wrong names; this one finds missing entries. The ends are exclusive:
  // U+0300 to U+03FF, then U+1F00 to U+1FFF.
  for (auto [first, end] : {std::pair<char32_t, char32_t>{0x300, 0x400}, {0x1f00, 0x2000}}) {
    for (char32_t c = first; c < end; ++c) {
      if (!icu_name(c).empty()) {
        EXPECT_TRUE(named.count(c)) << std::hex << c;
      }
    }
  }
}

}  // namespace
