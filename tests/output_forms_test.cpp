// Holds the UTF-8 and NFC forms of the tables against ICU: every text that a
// section can write, normalised by ICU, is what the NFC form writes.
#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/notation_views.h"
#include "tests/conversion.h"

using namespace polytag;

namespace {

std::string nfc(const std::string& utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
  EXPECT_TRUE(U_SUCCESS(status));
  std::string out;
  n->normalize(icu::UnicodeString::fromUTF8(utf8), status).toUTF8String(out);
  EXPECT_TRUE(U_SUCCESS(status));
  return out;
}

// Every text that a section can write, each typed alone with a name for
// messages, and what a run in `form` writes for it; characters that are
// written as themselves (one byte) are not the tables'.
std::vector<std::pair<std::string, std::string>> texts(OutputForm form) {
  const Notation& n = notation();
  std::vector<std::pair<std::string, std::string>> typed;
  for (int c = 33; c < 128; ++c) {
    if (!n.letter_table[c - 32].empty())
      typed.emplace_back("key " + std::to_string(c), std::string(1, char(c)));
  }
  for (const KeyEntry& k : n.key_table) {
    if (k.action == KeyAction::pair)
      typed.emplace_back("pair " + std::to_string(k.key), std::string(2, char(k.key)));
  }
  int row = 0;
  for (const CombinationEntry& r : n.combination_table) {
    std::string keys;
    for (int c = 0; c < 128; ++c) {
      if (mark_of_key(c) & r.marks) keys += static_cast<char>(c);
    }
    typed.emplace_back("row " + std::to_string(++row), keys + static_cast<char>(r.letter));
  }
  typed.emplace_back("quote 0", "\"");
  typed.emplace_back("quote 1", "\"");
  typed.emplace_back("medial sigma", "s>");
  typed.emplace_back("final sigma", "s");
  Options options;
  options.form = form;
  Converter run(options);
  std::vector<std::pair<std::string, std::string>> all;
  for (const auto& [name, keys] : typed) {
    Conversion written = convert_text("$" + keys + "$", run);
    EXPECT_EQ(written.status, 0) << name;
    all.emplace_back(name, written.output);
  }
  return all;
}

TEST(OutputForms, NfcFormIsWhatIcuMakesOfTheUtf8Form) {
  auto utf8 = texts({true, false});
  auto utf8_nfc = texts({true, true});
  ASSERT_EQ(utf8.size(), utf8_nfc.size());
  int changed = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    EXPECT_EQ(nfc(utf8[i].second), utf8_nfc[i].second) << utf8[i].first;
    changed += utf8[i].second != utf8_nfc[i].second;
  }
  // 14 oxia letters and 2 with dialytika, and the two angle brackets (typed twice).
  EXPECT_EQ(changed, 18);
}

TEST(OutputForms, NfcReferencesNameTheNfcCharacters) {
  auto references = texts({false, true});
  auto utf8_nfc = texts({true, true});
  auto html = texts({});
  for (std::size_t i = 0; i < references.size(); ++i) {
    const std::string& r = references[i].second;
    // A reference the NFC form rewrote is numeric and lower case, as polytag writes them.
    if (r != html[i].second) {
      char32_t c = 0;
      ASSERT_EQ(r.substr(0, 3), "&#x") << references[i].first;
      for (char digit : r.substr(3, r.size() - 4)) {
        ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>(digit)) && !std::isupper(digit));
        c = c * 16 + static_cast<char32_t>(std::stoi(std::string(1, digit), nullptr, 16));
      }
      std::string expected;
      icu::UnicodeString(static_cast<UChar32>(c)).toUTF8String(expected);
      EXPECT_EQ(expected, utf8_nfc[i].second) << references[i].first;
    }
  }
}

}  // namespace
