// What the engine says: the catalogue of its reports and warnings, and the
// words for the pending marks that the reports about marks name.
#pragma once

#include <iterator>
#include <string_view>

#include "engine/polytag.h"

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
};
static_assert(std::size(report_formats) == static_cast<int>(ReportKind::invalid_combination) + 1);

// What a check warns of, by kind: typing slips that convert without a
// report. An error's text is its report's.
struct NoteText {
  const char* name;
  const char* format;
};
inline constexpr NoteText note_texts[] = {
    {nullptr, nullptr},  // error
    {"dropped-marks", "mark keys at the end of a section are dropped"},
    {"carried-marks", "mark keys are carried over a character that is not a letter to a later one"},
    {"digit-section", "a section starts with a digit; a '$' in a price is typed '$$'"},
    {"tag-in-section", "an HTML tag inside a section is read as notation"},
    {"entity-in-section", "an HTML character reference inside a section is read as notation"},
    {"unclosed-section", "a section is still open at the end of the document"},
    {"unbalanced-quotes", "an odd number of quotation marks; the next document's first one closes"},
    {"no-notation", "no notation for %s"},
};
static_assert(std::size(note_texts) == static_cast<int>(NoteKind::no_notation) + 1);

// Rough is named before smooth, although its bit is the higher one.
inline constexpr MarkWord mark_words[] = {
    {ROUGH, "rough "},
    {SMOOTH, "smooth "},
    {ACUTE, "acute "},
    {GRAVE, "grave "},
    {CIRCUMFLEX, "circumflex "},
    {DIAERESIS, "diaeresis "},
    {IOTA_SUBSCRIPT, "iota subscript"},
};
static_assert(std::size(mark_words) == 7);

}  // namespace polytag
