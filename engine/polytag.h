// polytag's engine: Greek typed in a Latin transliteration between '$'
// signs, written as HTML character references, UTF-8 or NFC; a check of a
// document for the slips people make; and the way back, from a page whose
// Greek is UTF-8 or references to the notation.
//
// This is the only header of the engine that its callers include. The
// engine keeps no state of its own: a Converter holds everything of a run,
// reads through a Source and writes through a Sink that the caller gives,
// and says why it stopped as a Report, never by ending the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// polytag's version, which its programs print and its packages carry.
#define POLYTAG_VERSION "1.0.0"

namespace polytag {

// Where a document comes from. `read` fills up to `size` bytes of `block`
// and returns how many it filled: 0 at the end of input, less than 0 after a
// read error. Once it has returned 0 or less it is not asked again.
struct Source {
  std::ptrdiff_t (*read)(void* context, unsigned char* block, std::size_t size);
  void* context;
  const char* name;  // what reports name as the path
};

// Where a converted document goes. `write` takes bytes the engine has
// produced and says whether they were written; after a false it is not
// asked again.
struct Sink {
  bool (*write)(void* context, const char* bytes, std::size_t size);
  void* context;
  const char* name;  // what a write report names
  // When not null, called once after a document converted whole and all
  // its bytes written (to close a file, say): false is a write that failed,
  // reported as one where the reading ended.
  bool (*finish)(void* context) = nullptr;
  // About how many bytes each write but the last carries (a few more at
  // most): 0 for the engine's own 1 MiB, and no less than 16 KiB. A sink
  // that copies its bytes onward finds a smaller block still in the
  // processor's cache, and the engine touches no more of its memory.
  std::size_t block = 0;
};

// The diacritic marks typed before a letter, packed as the sum of their bits.
// The last three are the extended notation's.
using MarkSet = int;
enum : MarkSet {
  SMOOTH = 1,
  ROUGH = 2,
  ACUTE = 4,
  GRAVE = 8,
  CIRCUMFLEX = 16,
  DIAERESIS = 32,
  IOTA_SUBSCRIPT = 64,
  MACRON = 128,
  BREVE = 256,
  DOT_BELOW = 512,
};

// Why a conversion stopped.
enum class ReportKind : std::uint8_t {
  none,
  open_for_reading,
  open_for_writing,
  output_is_input,
  read_failed,
  write_failed,
  mixed_breathings,
  mixed_accents,
  too_many_marks,
  invalid_combination,
  mixed_lengths,  // macron and breve on one letter (the extended notation)
};

// A place in a document: line and column, counted from 1, the column in bytes.
struct Place {
  std::int64_t line = 0, column = 0;
};

// What a column counts: UTF-8 bytes (as every report counts them, and as
// Vim reads them), characters (code points: Python's str, most editors), or
// UTF-16 code units (JavaScript's strings, the Language Server Protocol).
enum class ColumnUnit : std::uint8_t { byte, character, utf16 };

// Column `column` (counted from 1 in `from`) of `line`, the UTF-8 bytes of
// one line without its line end, counted in `to`. A byte that is no part of
// a well-formed UTF-8 character counts as one character and one UTF-16 unit,
// as a decoder's U+FFFD does; a column inside a character (a continuation
// byte, the second unit of a surrogate pair) names that character; a column
// past the line's end goes on one unit a byte, so that the line end and the
// columns after it keep their distance.
std::int64_t convert_column(std::string_view line, std::int64_t column, ColumnUnit from,
                            ColumnUnit to);

// A walk along one line for a caller that converts many of its columns, in
// the order of their places: each conversion goes on from the character
// that the last one named (or from the start, for an earlier column), so
// that a long line with many notes is walked once. `line` is as above.
struct ColumnWalk {
  std::string_view line;
  std::size_t byte = 0;                       // where the character named last starts
  std::int64_t units_from = 0, units_to = 0;  // the units before it
};
std::int64_t convert_column(ColumnWalk& walk, std::int64_t column, ColumnUnit from, ColumnUnit to);

// The room for a buffer that a sink fills with a document's output, in the
// output's units, when it must hold `needed` now and had `had`, after `read`
// of the input's `total` units (Converter::consumed, not how far the source
// has been read, which runs a block ahead): the whole output as the part so
// far foretells it and a little more, so that the buffer is made once for
// most documents, and never less than a quarter more than it had, so that
// it is made again only a few times however the input changes. (A first
// room a little short of the output costs more than it saves: the C library
// gives it the memory that the last output freed, below its threshold for
// mapping, and then copies it into fresh pages when it outgrows that.)
// Room never written is never touched.
inline std::size_t output_room(std::size_t needed, std::size_t had, std::size_t read,
                               std::size_t total) {
  double done = read > 0 ? static_cast<double>(read) : 1.0;
  double foretold =
      static_cast<double>(needed) * (total > read ? static_cast<double>(total) / done : 1.0);
  double room = foretold * 1.0625;
  if (room < 1.25 * static_cast<double>(had)) room = 1.25 * static_cast<double>(had);
  if (room >= static_cast<double>(SIZE_MAX)) return SIZE_MAX;
  return room > static_cast<double>(needed) ? static_cast<std::size_t>(room) : needed;
}

// A report: its kind, where, and the text for its message's "%s". A report
// about marks also names the character and the marks it describes. Its line
// and column are polytag's: for a report about marks, the place just after
// the character it names, where the reading stopped.
struct Report {
  ReportKind kind = ReportKind::none;
  const char* path = nullptr;
  std::int64_t line = 0, column = 0;  // counted from 1
  std::string value;
  int character = -1;
  MarkSet marks = 0;
  // For a report about marks, the place of the character itself: a line
  // end stands at the end of its own line.
  Place character_place;

  explicit operator bool() const { return kind != ReportKind::none; }
};

// What a check finds: an error (a report that would stop the conversion),
// a warning of a slip that converts without one, or a note that says more
// about the error or warning just before it.
enum class NoteKind : std::uint8_t {
  error,
  dropped_marks,
  carried_marks,
  digit_section,
  tag_in_section,
  entity_in_section,
  unclosed_section,
  unbalanced_quotes,
  no_notation,
  section_crosses_line,
  beta_code,
  diphthong_marks,
  breathing_inside_word,
  no_breathing,
  sigma_before_bracket,
  section_in_script,
  dot_below_key,  // the extended notation's dot-below key before a space or the section's end
  // The accents and breathings of words, as Greek's own rules have them.
  grave_inside_word,
  acute_before_word,
  grave_before_pause,
  two_accents,
  accent_position,
  no_accent,
  unmarked_words,  // words with no mark at all: a '$' is likely missing before them
  rough_on_rho,
  upsilon_breathing,
  grave_before_enclitic,
  page_unclear,        // the way back cannot tell how a browser reads the rest: it is copied
  section_opened,      // a note: where the section of the one before opened
  marks_after_letter,  // a note: the spelling that puts the marks before their letter
  fix,                 // a note: the certain fix of the warning before it
};

// The warnings a check can give, in the order of NoteKind.
constexpr NoteKind first_warning = NoteKind::dropped_marks;
constexpr NoteKind last_warning = NoteKind::grave_before_enclitic;

enum class Severity : std::uint8_t { error, warning, note };

// The certain fix of a note: the bytes of the notation from `at` up to,
// not including, `end_column` of the same line, to be replaced by `text`.
// Applying every fix of a document gives one that checks without them.
struct Fix {
  Place at;
  std::int64_t end_column = 0;
  std::string text;
  explicit operator bool() const { return at.line != 0; }
};

// One note: its kind, and in `report` where it stands (for an error, the
// report itself; for a warning or note with a "%s", its text in `value`);
// its fix, where it has a certain one. A warning's fix also comes as a note
// of kind `fix` just after it, which carries the same fix.
struct Note {
  NoteKind kind = NoteKind::error;
  Report report;
  Fix fix = {};
};

// Where a report or note stands as editors and compilers count: on the
// character it names (for a report about marks, its character_place).
Place place_of(const Report& report);
inline Place place_of(const Note& note) { return place_of(note.report); }

// Where a check sends its notes, one at a time, in the order of the places
// they name; a note of Severity::note follows the error or warning it is
// about, whatever its own place. False when a note could not be written,
// which ends the check.
struct NoteSink {
  bool (*note)(void* context, const Note& note);
  void* context;
  const char* name;  // what a report of a failed note names
};

// The message texts: each has one "%s" at most and no line end.
const char* message_format(ReportKind kind);
const char* message_format(NoteKind kind);
Severity severity_of(NoteKind kind);
const char* name_of(Severity severity);  // "error", "warning" or "note", as notes are printed
const char* name_of(NoteKind kind);      // "dropped-marks"; null for an error

// "C with " and the words for `marks`; C is the raw byte, whatever it is.
std::string describe_marks(int c, MarkSet marks);
// The message with the report's value in place of its "%s", byte for byte.
std::string message_text(const Report& report);
// The message for people reading a terminal or a page: a character that a
// report describes shown as itself when it is printable ASCII and as \xNN
// otherwise, and no trailing space.
std::string shown_message(const Report& report);
std::string shown_message(const Note& note);

// The line that polytag-filter writes for a note, as compilers write theirs
// and editors parse them, without its line end:
// FILE:LINE:COL: error: MESSAGE, FILE:LINE:COL: warning: MESSAGE [name], and
// FILE:LINE:COL: note: MESSAGE after the line that it says more about; the
// place is place_of(note), the message shown_message's. An empty `path`
// leaves out "FILE:" (a page, which has one text).
std::string diagnostic_line(std::string_view path, Place at, Severity severity, const char* name,
                            std::string_view message);
std::string diagnostic_line(const Note& note);  // the path is its report's

// How the Greek of a conversion is written: as character references, or as
// the UTF-8 of the characters they name; either as the notation's tables
// have them, or in Unicode's NFC. Text outside the sections is never touched.
// With `nfd`, in Unicode's NFD instead: every letter apart from its marks.
// With `xml`, the references are those that XML knows: each named one is
// written as the numeric reference of its character (`&#x03b1;` for
// `&alpha;`), so that the page parses as XML, XHTML or TEI.
struct OutputForm {
  bool utf8 = false;
  bool nfc = false;
  bool nfd = false;  // not together with nfc
  bool xml = false;  // references (not together with utf8)
};

// Which keys a section knows: the standard notation's, or the extended
// notation's, which adds macron, breve and the dot below, the numeral
// signs, the archaic letters, the koronis and the brackets of editions,
// and takes every mark on every letter that Greek puts it on. Every key of
// the standard notation means the same in both.
enum class NotationKind : std::uint8_t { standard, extended };

// The mark that the apostrophe key writes: the spacing smooth breathing
// U+1FBF (the notation's own), or the mark an edition writes elision with:
// the apostrophe U+2019, the koronis U+1FBD or the modifier letter
// apostrophe U+02BC. The way back reads the chosen mark after a Greek
// letter as the apostrophe key.
enum class Elision : std::uint8_t { psili, apostrophe, koronis, modifier };

// A set of warnings, one bit a NoteKind.
using WarningSet = std::uint64_t;
constexpr WarningSet warning_bit(NoteKind kind) {
  return WarningSet{1} << static_cast<unsigned>(kind);
}
static_assert(static_cast<unsigned>(NoteKind::fix) < 64, "one bit a kind");

struct Options {
  OutputForm form;
  NotationKind notation = NotationKind::standard;
  Elision elision = Elision::psili;
  // Each section that stands in the page's text, outside tags, comments,
  // raw text and foreign content, is written inside <span lang="grc">,
  // unless it follows a start tag that says lang="grc" already.
  bool mark_lang = false;
  // The warnings a check leaves out, with the notes that follow them.
  WarningSet silenced = 0;
};

// The warning named `name` ("no-accent"), or NoteKind::error for none.
NoteKind warning_named(std::string_view name);
// Silences the warnings of `names`, one name or several joined by commas,
// as -Wno-NAME gives them. The error names the first unknown one,
// "unknown warning 'NAME'", and goes on with a line end and the names of
// all warnings, one a line, each indented by two spaces.
std::string silence_warnings(Options& options, std::string_view names);

// A table's rows, read in place.
template <class Row>
struct Rows {
  const Row* first = nullptr;
  std::size_t count = 0;
  const Row* begin() const { return first; }
  const Row* end() const { return first + count; }
  std::size_t size() const { return count; }
  const Row& operator[](std::size_t i) const { return first[i]; }
};

// ---- Options by name. Every front end takes the options of one table,
// with its names, its values and its errors' words: polytag-filter as
// --NAME=VALUE (a switch as --NAME), the packages as NAME=VALUE. A new
// option is a row of that table (engine/option_table.cpp).

// A choice takes one of its values; a switch takes "false" or "true",
// which polytag-filter's --NAME turns on.
enum class OptionKind : std::uint8_t { choice, switch_ };

// A value by its name, and how a menu shows it.
struct OptionValue {
  std::string_view name, title;
};

struct OptionRow {
  std::string_view name;
  std::string_view title;  // how a form labels it
  OptionKind kind;
  Rows<OptionValue> values;                          // the first is the default
  void (*set)(Options& options, std::size_t value);  // `value` indexes `values`
};

Rows<OptionRow> option_table();
const OptionRow* find_option(std::string_view name);  // null for a name it lacks

// Each error names the option as its user gave it, `shown` ("--to" on a
// command line, "to" in a package), and is empty when there is none.
// Sets the option to `value`, one of its values.
std::string set_option(Options& options, const OptionRow& row, std::string_view value,
                       std::string_view shown);
// "unknown option 'shown'"
std::string unknown_option(std::string_view shown);
// For an option given without its value: "'--to' needs 'html' or 'utf8'".
std::string value_needed(const OptionRow& row, std::string_view shown);
// Options that cannot go together; `prefix` comes before each name ("--").
std::string options_conflict(const Options& options, std::string_view prefix);

// A package's settings, NAME=VALUE each, as its caller gave them: the
// options, or the first error in the table's words, the names as given.
struct Setting {
  std::string_view name, value;
};
std::string set_options(Options& options, Rows<Setting> settings);

struct ConverterState;
enum class SectionPath : std::uint8_t;

// One run: any number of documents, converted one after the other. The
// quotation marks pair over the whole run, as in one long document.
class Converter {
 public:
  explicit Converter(const Options& options = {});
  ~Converter();
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts one document. Returns true when the whole document was
  // converted; false when it stopped, with the reason in report(). Either
  // way every byte produced has been offered to the sink.
  bool convert(const Source& source, const Sink& sink);
  // Checks one document: its notes, and no conversion. False when the input
  // could not be read or a note could not be written (report() says which).
  bool check(const Source& source, const NoteSink& notes);
  // The way back: the document with its Greek in the notation between '$'
  // signs; [no-notation] warnings go to `notes`. False after a read or write
  // failure, or a note that could not be written.
  bool reverse(const Source& source, const Sink& sink, const NoteSink* notes = nullptr);

  const Report& report() const;
  const Options& options() const;
  // How much of the current document's input the engine has taken in, in
  // bytes: the offset of the next byte it has yet to convert (of the last
  // document, once it is done). A sink may ask it in the middle of a write
  // to foretell the whole output from the part so far (see output_room):
  // the source's own cursor runs up to a block ahead of it.
  std::uint64_t consumed() const;

 private:
  // A conversion; with `notes`, a checking one, which sends every error and
  // warning to them and goes on after an error.
  bool run(const Source& source, const Sink& sink, const NoteSink* notes);
  friend void set_one_byte_path(Converter& converter, bool on);          // engine/test_hooks.h
  friend void set_section_path(Converter& converter, SectionPath path);  // engine/test_hooks.h

  std::unique_ptr<ConverterState> state_;
};

}  // namespace polytag
