// What the engine says: the catalogue of its reports and warnings, and the
// words for the pending marks that the reports about marks name.
#pragma once

#include <iterator>
#include <string_view>

#include "engine/polytag.h"
#include "engine/tables/rows.h"

namespace polytag {

// Every report, by its kind. Each message has one "%s"; none ends with a
// line end.
inline constexpr const char* report_formats[] = {
    "",                                                  // none
    "Cannot open file %s for reading",                   // open_for_reading
    "Cannot open file %s for writing",                   // open_for_writing
    "Cannot open file %s for writing: it is the input",  // output_is_input
    "Cannot read file %s",                               // read_failed
    "Cannot write file %s",                              // write_failed
    "Cannot mix different breathings: %s",               // mixed_breathings
    "Cannot mix different accents: %s",                  // mixed_accents
    "More than three diacritics together: %s",           // too_many_marks
    "Invalid diacritic combination: %s",                 // invalid_combination
    "Cannot mix macron and breve: %s",                   // mixed_lengths
};
static_assert(std::size(report_formats) == static_cast<int>(ReportKind::mixed_lengths) + 1);

// What a check says, by kind: an error, whose text is its report's; warnings
// of typing slips that convert without a report; and notes that say more
// about the error or warning before them. A note is shown without its name.
struct NoteText {
  const char* name;
  Severity severity;
  const char* format;
};
inline constexpr NoteText note_texts[] = {
    {nullptr, Severity::error, nullptr},  // error
    {"dropped-marks", Severity::warning, "mark keys at the end of a section are dropped"},
    {"carried-marks", Severity::warning,
     "mark keys are carried over a character that is not a letter to a later one"},
    {"digit-section", Severity::warning,
     "a section starts with a digit; a '$' in a price is typed '$$'"},
    {"tag-in-section", Severity::warning, "an HTML tag inside a section is read as notation"},
    {"entity-in-section", Severity::warning,
     "an HTML character reference inside a section is read as notation"},
    {"unclosed-section", Severity::warning,
     "the section that this '$' opens is still open at the end of the document"},
    {"unbalanced-quotes", Severity::warning,
     "an odd number of quotation marks; the next document's first one closes"},
    {"no-notation", Severity::warning, "no notation for %s"},
    {"section-crosses-line", Severity::warning,
     "the section that this '$' opens crosses a line end: is a closing '$' missing?"},
    {"beta-code", Severity::warning, "Beta Code is copied as it is: %s"},
    {"diphthong-marks", Severity::warning, "the marks of a diphthong go on its second vowel: '%s'"},
    {"breathing-inside-word", Severity::warning,
     "a breathing inside a word; a word's breathing goes on its first vowel or diphthong"},
    {"no-breathing", Severity::warning, "a word that starts with a vowel has no breathing"},
    {"sigma-before-bracket", Severity::warning,
     "'s' before a bracket is a medial sigma; a final sigma is typed 'j'"},
    {"section-in-script", Severity::warning,
     "a section opens inside a script or style; a '$' there is typed '$$'"},
    {"dot-below-key", Severity::warning,
     "'?' is the dot below, put on the next letter; a question mark is ';' outside the section"},
    {"grave-inside-word", Severity::warning,
     "a grave stands only on a word's last syllable, never on an elided word: type '/' for '\\'"},
    {"acute-before-word", Severity::warning,
     "an acute on the last syllable turns grave before the next word: type '\\'"},
    {"grave-before-pause", Severity::warning,
     "a grave before a pause: the accent stays acute there: type '/'"},
    {"two-accents", Severity::warning,
     "two accents on one word: type one, unless an enclitic follows"},
    {"accent-position", Severity::warning, "%s"},
    {"no-accent", Severity::warning, "a word without an accent: type its accent"},
    {"unmarked-words", Severity::warning, "%s"},
    {"rough-on-rho", Severity::warning, "a word's first rho takes the rough breathing: type '<r'"},
    {"upsilon-breathing", Severity::warning,
     "a word's first upsilon takes the rough breathing: type '<' for '>'"},
    {"grave-before-enclitic", Severity::warning,
     "a grave before an enclitic turns acute: type '/' for '\\'"},
    {"page-unclear", Severity::warning, "%s: the rest of the document is copied as it is"},
    {"section-opened", Severity::note, "the section opened here"},
    {"marks-after-letter", Severity::note, "marks go before their letter: '%s'"},
    {"fix", Severity::note, "%s"},
};
static_assert(std::size(note_texts) == static_cast<int>(NoteKind::fix) + 1);

// Rough is named before smooth, although its bit is the higher one. The
// extended notation's marks stand before the iota subscript, whose word
// has always ended the reports without a space.
inline constexpr MarkWord mark_words[] = {
    {ROUGH, "rough "},           {SMOOTH, "smooth "},
    {ACUTE, "acute "},           {GRAVE, "grave "},
    {CIRCUMFLEX, "circumflex "}, {DIAERESIS, "diaeresis "},
    {MACRON, "macron "},         {BREVE, "breve "},
    {DOT_BELOW, "dot below "},   {IOTA_SUBSCRIPT, "iota subscript"},
};
static_assert(std::size(mark_words) == 10);

}  // namespace polytag
