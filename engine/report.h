// What a conversion says when it stops: the catalogue of messages, and the
// words for the pending marks that the diacritic messages name.
#pragma once

#include <iterator>
#include <string>
#include <string_view>

#include "engine/converter_state.h"

// Every text the programs write to a standard stream. Each message has one
// "%s"; none ends with a line end.
namespace message {
inline constexpr char open_for_reading[] = "Cannot open file %s for reading";
inline constexpr char open_for_writing[] = "Cannot open file %s for writing";
inline constexpr char output_is_input[] = "Cannot open file %s for writing: it is the input";
inline constexpr char read_failed[] = "Cannot read file %s";
inline constexpr char write_failed[] = "Cannot write file %s";
inline constexpr char mixed_breathings[] = "Cannot mix different breathings: %s";
inline constexpr char mixed_accents[] = "Cannot mix different accents: %s";
inline constexpr char too_many_marks[] = "More than three diacritics together: %s";
inline constexpr char invalid_combination[] = "Invalid diacritic combination: %s";
inline constexpr char exit_prompt[] = "\nPress <ENTER> to terminate...";
}  // namespace message

// What a check warns of: typing slips that convert without a report.
struct Warning {
  const char* name;
  const char* message;
};
namespace warning {
inline constexpr Warning dropped_marks = {"dropped-marks",
                                          "mark keys at the end of a section are dropped"};
inline constexpr Warning carried_marks = {
    "carried-marks", "mark keys are carried over a character that is not a letter to a later one"};
inline constexpr Warning digit_section = {
    "digit-section", "a section starts with a digit; a '$' in a price is typed '$$'"};
inline constexpr Warning tag_in_section = {"tag-in-section",
                                           "an HTML tag inside a section is read as notation"};
inline constexpr Warning entity_in_section = {
    "entity-in-section", "an HTML character reference inside a section is read as notation"};
inline constexpr Warning unclosed_section = {"unclosed-section",
                                             "a section is still open at the end of the document"};
inline constexpr Warning unbalanced_quotes = {
    "unbalanced-quotes", "an odd number of quotation marks; the next document's first one closes"};
inline constexpr Warning no_notation = {"no-notation", "no notation for %s"};
}  // namespace warning

// The words for the marks, in the order in which reports name them.
struct MarkWord {
  MarkSet mark;
  std::string_view word;
};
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

// "C with " and the words for `marks`; C is the raw byte, whatever it is.
std::string describe_marks(int c, MarkSet marks);

// The message with `value` in place of its "%s", byte for byte (a message
// without "%s" as it is).
std::string fill_message(const char* message, std::string_view value);

// The report's message for people reading a terminal or a page: the
// character a diacritic report describes shown as itself when it is
// printable ASCII and as \xNN otherwise, and no trailing space.
std::string shown_message(const Report& report);
