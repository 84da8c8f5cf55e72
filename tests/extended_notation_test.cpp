// Holds every output of the extended notation against ICU: every letter
// with every set of marks that the rules allow, in every output form, is
// canonically the letter followed by its marks in the fixed order; NFC and
// NFD forms are what ICU makes of it; every set the rules forbid is
// reported. What a mark goes on is taken from Unicode's own precomposed
// characters, not from the converter's tables.
#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/notation_views.h"
#include "tests/conversion.h"

using namespace polytag;

namespace {

const icu::Normalizer2& normalizer(bool compose) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n =
      compose ? icu::Normalizer2::getNFCInstance(status) : icu::Normalizer2::getNFDInstance(status);
  EXPECT_TRUE(U_SUCCESS(status));
  return *n;
}

std::string normalized(const std::string& utf8, bool compose) {
  UErrorCode status = U_ZERO_ERROR;
  std::string out;
  normalizer(compose).normalize(icu::UnicodeString::fromUTF8(utf8), status).toUTF8String(out);
  EXPECT_TRUE(U_SUCCESS(status));
  return out;
}

std::string nfc(const std::string& utf8) { return normalized(utf8, true); }
std::string nfd(const std::string& utf8) { return normalized(utf8, false); }

std::string utf8_of(char32_t c) {
  std::string out;
  icu::UnicodeString(static_cast<UChar32>(c)).toUTF8String(out);
  return out;
}

int code_points(const std::string& utf8) {
  return icu::UnicodeString::fromUTF8(utf8).countChar32();
}

// The ten marks as Unicode writes them, in the fixed order: macron or breve,
// breathing, diaeresis, accent, then the dot below and the iota subscript,
// which canonical ordering moves to their places.
const std::vector<std::pair<MarkSet, char32_t>> fixed_order = {
    {MACRON, 0x0304},    {BREVE, 0x0306},          {SMOOTH, 0x0313}, {ROUGH, 0x0314},
    {DIAERESIS, 0x0308}, {ACUTE, 0x0301},          {GRAVE, 0x0300},  {CIRCUMFLEX, 0x0342},
    {DOT_BELOW, 0x0323}, {IOTA_SUBSCRIPT, 0x0345},
};
const MarkSet standard_marks =
    SMOOTH | ROUGH | ACUTE | GRAVE | CIRCUMFLEX | DIAERESIS | IOTA_SUBSCRIPT;

int count(MarkSet marks) {
  int n = 0;
  for (; marks; marks &= marks - 1)
    ++n;
  return n;
}

// Unicode's precomposed characters of the Greek blocks, as a letter and a
// set of the ten marks, each once.
struct Precomposed {
  std::map<char32_t, MarkSet> marks_of_letter;  // every mark some character puts on it
  std::map<std::pair<char32_t, MarkSet>, char32_t> characters;
};

const Precomposed& unicode_precomposed() {
  static const Precomposed found = [] {
    Precomposed p;
    for (char32_t cp = 0x0370; cp <= 0x1fff; ++cp) {
      icu::UnicodeString d;
      UErrorCode status = U_ZERO_ERROR;
      d = normalizer(false).normalize(icu::UnicodeString(static_cast<UChar32>(cp)), status);
      if (d.countChar32() < 2) continue;
      MarkSet marks = 0;
      bool ours = true;
      for (int i = d.moveIndex32(0, 1); i < d.length(); i = d.moveIndex32(i, 1)) {
        MarkSet mark = 0;
        for (const auto& [m, c] : fixed_order)
          mark = c == static_cast<char32_t>(d.char32At(i)) ? m : mark;
        ours = ours && mark && !(marks & mark);
        marks |= mark;
      }
      if (!ours) continue;
      char32_t letter = static_cast<char32_t>(d.char32At(0));
      p.marks_of_letter[letter] |= marks;
      p.characters[{letter, marks}] = cp;
    }
    return p;
  }();
  return found;
}

// The rules: marks on the letters Greek puts them on (the dot below on any),
// one breathing, one accent, at most three of the standard marks, and never
// macron with breve. The standard notation has a precomposed character or
// nothing.
bool allowed(NotationKind notation, char32_t letter, MarkSet marks) {
  const Precomposed& p = unicode_precomposed();
  if (notation == NotationKind::standard) {
    return marks == 0 || ((marks & ~standard_marks) == 0 && p.characters.count({letter, marks}));
  }
  auto carried = p.marks_of_letter.find(letter);
  MarkSet takes = DOT_BELOW | (carried == p.marks_of_letter.end() ? 0 : carried->second);
  return (marks & ~takes) == 0 && count(marks & (SMOOTH | ROUGH)) < 2 &&
         count(marks & (ACUTE | GRAVE | CIRCUMFLEX)) < 2 && count(marks & standard_marks) <= 3 &&
         count(marks & (MACRON | BREVE)) < 2;
}

std::string with_marks(char32_t letter, MarkSet marks) {
  std::string s = utf8_of(letter);
  for (const auto& [mark, c] : fixed_order) {
    if (marks & mark) s += utf8_of(c);
  }
  return s;
}

// The keys of `marks`, in ascending or descending order of the key.
std::string keys_of(MarkSet marks, NotationKind notation, bool descending) {
  std::string keys;
  for (int c = 1; c < 128; ++c) {
    MarkSet mark = mark_of_key(c, notation);
    if (mark && (marks & mark)) keys += static_cast<char>(c);
  }
  if (descending) keys = std::string(keys.rbegin(), keys.rend());
  return keys;
}

Options options(NotationKind notation, OutputForm form) {
  Options o;
  o.notation = notation;
  o.form = form;
  return o;
}

// References back to UTF-8: numeric ones, and the names the letters are
// written with, learned from the letters alone.
struct Decoder {
  std::map<std::string, std::string> names;
  std::string operator()(const std::string& html) const {
    std::string out;
    for (std::size_t at = 0; at < html.size();) {
      std::size_t end = html.find(';', at);
      if (html[at] != '&' || end == std::string::npos) {
        out += html[at++];
        continue;
      }
      std::string body = html.substr(at + 1, end - at - 1);
      if (body.size() > 2 && body[0] == '#' && body[1] == 'x') {
        out += utf8_of(static_cast<char32_t>(std::stoul(body.substr(2), nullptr, 16)));
      } else {
        auto named = names.find(body);
        EXPECT_NE(named, names.end()) << body;
        if (named != names.end()) out += named->second;
      }
      at = end + 1;
    }
    return out;
  }
};

// The names, from every key alone and typed twice: each reference of the
// html form beside the character of the utf8 form.
Decoder decoder() {
  Decoder d;
  for (int c = 33; c < 127; ++c) {
    for (int times : {1, 2}) {
      std::string typed = "$" + std::string(times, static_cast<char>(c)) + "$";
      std::string html = convert_text(typed).output;
      icu::UnicodeString utf8 =
          icu::UnicodeString::fromUTF8(convert_text(typed, options({}, {true})).output);
      std::vector<std::string> references;
      for (std::size_t at = 0, end; (end = html.find(';', at)) != std::string::npos; at = end + 1)
        references.push_back(html.substr(at, end - at));
      if (static_cast<int>(references.size()) != utf8.countChar32()) continue;
      for (std::size_t i = 0; i < references.size(); ++i) {
        if (references[i].size() < 2 || references[i][0] != '&' || references[i][1] == '#')
          continue;
        d.names[references[i].substr(1)] =
            utf8_of(static_cast<char32_t>(utf8.char32At(utf8.moveIndex32(0, static_cast<int>(i)))));
      }
    }
  }
  return d;
}

// The letter keys and the characters they write alone (s is final there).
std::vector<std::pair<char, char32_t>> letters() {
  std::vector<std::pair<char, char32_t>> all;
  for (int c = 'A'; c <= 'z'; ++c) {
    if (!std::isalpha(c)) continue;
    std::string written =
        convert_text("$" + std::string(1, static_cast<char>(c)) + "$", options({}, {true})).output;
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(written);
    EXPECT_EQ(u.countChar32(), 1) << static_cast<char>(c);
    all.emplace_back(static_cast<char>(c), static_cast<char32_t>(u.char32At(0)));
  }
  return all;
}

struct Forms {
  explicit Forms(NotationKind n)
      : html(options(n, {})),
        html_nfc(options(n, {false, true})),
        html_nfd(options(n, {false, false, true})),
        utf8(options(n, {true})),
        utf8_nfc(options(n, {true, true})),
        utf8_nfd(options(n, {true, false, true})) {}
  Converter html, html_nfc, html_nfd, utf8, utf8_nfc, utf8_nfd;
};

// Every letter with every set of marks, typed in two orders, in all six
// forms. Returns the number of sets allowed on some letter.
int check_every_letter(NotationKind notation) {
  Forms forms(notation);
  Decoder decode = decoder();
  int allowed_sets = 0;
  for (const auto& [key, letter] : letters()) {
    for (MarkSet marks = 0; marks < 1024; ++marks) {
      std::string keys = keys_of(marks, notation, false);
      if (count(marks) != static_cast<int>(keys.size())) continue;  // a mark without a key
      std::string typed = "$" + keys + key + "$";
      std::string name = testing::PrintToString(typed);
      Conversion utf8 = convert_text(typed, forms.utf8);
      if (!allowed(notation, letter, marks)) {
        EXPECT_EQ(utf8.status, 1) << name;
        continue;
      }
      ++allowed_sets;
      std::string expected = with_marks(letter, marks);
      EXPECT_EQ(utf8.status, 0) << name << " " << utf8.report;
      EXPECT_EQ(nfd(utf8.output), nfd(expected)) << name;
      // One precomposed character, or what NFC composes.
      EXPECT_TRUE(code_points(utf8.output) == 1 || utf8.output == nfc(expected)) << name;
      std::string backwards = "$" + keys_of(marks, notation, true) + key + "$";
      EXPECT_EQ(convert_text(backwards, forms.utf8).output, utf8.output) << name;
      std::string utf8_nfc = convert_text(typed, forms.utf8_nfc).output;
      std::string utf8_nfd = convert_text(typed, forms.utf8_nfd).output;
      EXPECT_EQ(utf8_nfc, nfc(expected)) << name;
      EXPECT_EQ(utf8_nfd, nfd(expected)) << name;
      EXPECT_EQ(decode(convert_text(typed, forms.html).output), utf8.output) << name;
      EXPECT_EQ(decode(convert_text(typed, forms.html_nfc).output), utf8_nfc) << name;
      EXPECT_EQ(decode(convert_text(typed, forms.html_nfd).output), utf8_nfd) << name;
    }
  }
  return allowed_sets;
}

TEST(ExtendedNotation, EveryLetterWithEveryAllowedSetOfMarks) {
  // 52 letters alone and 209 precomposed characters; in the extended
  // notation, alpha for one takes 24 sets of its standard marks, each alone,
  // with macron or with breve, and each of these with the dot below or not.
  EXPECT_EQ(check_every_letter(NotationKind::standard), 52 + 209);
  EXPECT_EQ(check_every_letter(NotationKind::extended), 1162);
}

// The precomposed characters that the extended notation writes: the 209
// and the twelve with macron or breve, and no other that Unicode has.
TEST(ExtendedNotation, EveryPrecomposedLetterOfUnicode) {
  Forms forms(NotationKind::extended);
  int found = 0;
  for (const auto& [key, letter] : letters()) {
    for (const auto& [letter_marks, cp] : unicode_precomposed().characters) {
      if (letter_marks.first != letter) continue;
      std::string typed =
          "$" + keys_of(letter_marks.second, NotationKind::extended, false) + key + "$";
      EXPECT_EQ(nfd(convert_text(typed, forms.utf8).output), nfd(utf8_of(cp))) << typed;
      EXPECT_EQ(code_points(convert_text(typed, forms.utf8).output), 1) << typed;
      ++found;
    }
  }
  EXPECT_EQ(found, 209 + 12);
}

// Every code: the character of its row, in each form as ICU normalises it;
// an archaic letter takes the dot below.
TEST(ExtendedNotation, EveryCode) {
  Forms forms(NotationKind::extended);
  Decoder decode = decoder();
  int rows = 0, letters_dotted = 0;
  for (const CodeEntry& row : notation().codes) {
    ++rows;
    std::string typed = "$#" + std::string(row.typed) + "$";
    char32_t cp =
        static_cast<char32_t>(std::stoul(std::string(row.reference.substr(3)), nullptr, 16));
    std::vector<std::pair<std::string, std::string>> cases = {{typed, utf8_of(cp)}};
    if (row.kind == CodeKind::letter) {
      cases.emplace_back("$?#" + std::string(row.typed) + "$", utf8_of(cp) + utf8_of(0x0323));
      ++letters_dotted;
    }
    for (const auto& [keys, expected] : cases) {
      Conversion utf8 = convert_text(keys, forms.utf8);
      EXPECT_EQ(utf8.status, 0) << keys;
      EXPECT_EQ(utf8.output, expected) << keys;
      EXPECT_EQ(convert_text(keys, forms.utf8_nfc).output, nfc(expected)) << keys;
      EXPECT_EQ(convert_text(keys, forms.utf8_nfd).output, nfd(expected)) << keys;
      EXPECT_EQ(decode(convert_text(keys, forms.html).output), expected) << keys;
      EXPECT_EQ(decode(convert_text(keys, forms.html_nfc).output), nfc(expected)) << keys;
    }
    // No other mark goes on an archaic letter.
    if (row.kind == CodeKind::letter) {
      EXPECT_EQ(convert_text("$>#" + std::string(row.typed) + "$", forms.utf8).status, 1);
    }
  }
  EXPECT_EQ(rows, 21);
  EXPECT_EQ(letters_dotted, 14);
}

// Every text of the standard notation in NFD is what ICU makes of it.
TEST(ExtendedNotation, StandardSignsInNfd) {
  Forms forms(NotationKind::standard);
  for (std::string keys : {"&", "'", "`", ";", "[[", "]]", "{{", "}}", "--", "J", "v", "\""}) {
    std::string typed = "$" + keys + "$";
    std::string utf8 = convert_text(typed, forms.utf8).output;
    EXPECT_EQ(convert_text(typed, forms.utf8_nfd).output, nfd(utf8)) << keys;
    EXPECT_EQ(decoder()(convert_text(typed, forms.html_nfd).output), nfd(utf8)) << keys;
  }
}

}  // namespace
