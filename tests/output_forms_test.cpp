// Holds the UTF-8 and NFC forms of the tables against ICU: every text that a
// section can write, normalised by ICU, is what the NFC form writes.
#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/section_steps.h"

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

// Every text of a set of steps, slot by slot, with a name for messages;
// characters that are written as themselves (one byte) are not the tables'.
std::vector<std::pair<std::string, std::string>> texts(const SectionSteps& d) {
  std::vector<std::pair<std::string, std::string>> all;
  auto add = [&](std::string name, const char* bytes, std::size_t size) {
    all.emplace_back(std::move(name), std::string(bytes, size));
  };
  for (int c = 0; c < 256; ++c) {
    const SectionStep& step = d.step[c];
    if ((step.kind == StepKind::text || step.kind == StepKind::pair) && step.size > 1) {
      add("key " + std::to_string(c), step.text, step.size);
    }
  }
  for (int i = 1; i <= static_cast<int>(std::size(combination_table)); ++i)
    add("row " + std::to_string(i), d.combined[i].bytes, d.combined[i].size);
  for (int p = 0; p < 2; ++p)
    add("quote " + std::to_string(p), d.quote[p].bytes, d.quote[p].size);
  add("medial sigma", d.medial_sigma.bytes, d.medial_sigma.size);
  add("final sigma", d.final_sigma.bytes, d.final_sigma.size);
  return all;
}

TEST(OutputForms, NfcFormIsWhatIcuMakesOfTheUtf8Form) {
  auto utf8 = texts(steps_for({true, false}));
  auto utf8_nfc = texts(steps_for({true, true}));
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
  auto references = texts(steps_for({false, true}));
  auto utf8_nfc = texts(steps_for({true, true}));
  for (std::size_t i = 0; i < references.size(); ++i) {
    const std::string& r = references[i].second;
    // A reference the NFC form rewrote is numeric and lower case, as polytag writes them.
    if (r != texts(reference_steps())[i].second) {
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
