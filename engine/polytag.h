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
  dot_below_key,       // the extended notation's dot-below key before a space or the section's end
  section_opened,      // a note: where the section of the one before opened
  marks_after_letter,  // a note: the spelling that puts the marks before their letter
};

enum class Severity : std::uint8_t { error, warning, note };

// One note: its kind, and in `report` where it stands (for an error, the
// report itself; for a warning or note with a "%s", its text in `value`).
struct Note {
  NoteKind kind = NoteKind::error;
  Report report;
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

// How the Greek of a conversion is written: as character references, or as
// the UTF-8 of the characters they name; either as the notation's tables
// have them, or in Unicode's NFC. Text outside the sections is never touched.
// With `nfd`, in Unicode's NFD instead: every letter apart from its marks.
struct OutputForm {
  bool utf8 = false;
  bool nfc = false;
  bool nfd = false;  // not together with nfc
};

// Which keys a section knows: the standard notation's, or the extended
// notation's, which adds macron, breve and the dot below, the numeral
// signs, the archaic letters, the koronis and the brackets of editions,
// and takes every mark on every letter that Greek puts it on. Every key of
// the standard notation means the same in both.
enum class NotationKind : std::uint8_t { standard, extended };

struct Options {
  OutputForm form;
  NotationKind notation = NotationKind::standard;
  // A checking conversion sends every error and warning to the notes it is
  // given, and goes on after an error.
  bool check = false;
  // The character that opens and closes Greek sections.
  int escape_char = '$';
  // Every byte of a section through the one-byte path, which the fast loop
  // must match: for tests.
  bool one_byte_path = false;
};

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
  // way every byte produced has been offered to the sink. A checking
  // converter also sends its notes to `notes`.
  bool convert(const Source& source, const Sink& sink, const NoteSink* notes = nullptr);
  // Checks one document: its notes, and no conversion. False when the input
  // could not be read or a note could not be written (report() says which).
  bool check(const Source& source, const NoteSink& notes);
  // The way back: the document with its Greek in the notation between '$'
  // signs; [no-notation] warnings go to `notes`. False after a read or write
  // failure, or a note that could not be written.
  bool reverse(const Source& source, const Sink& sink, const NoteSink* notes = nullptr);

  const Report& report() const;
  const Options& options() const;
  // A report of `kind` at the place the last document's reading reached,
  // with `value` for its "%s": for a failure its caller finds after it.
  Report report_here(ReportKind kind, std::string value);

 private:
  friend void set_section_path(Converter& converter, SectionPath path);  // engine/vector_step.h
  std::unique_ptr<ConverterState> state_;
};

// ---- The notation as data: views of the converter's own constant tables,
// for the notation chart, the tests, and programs that show the notation.

// A marked letter: the key letter, the marks, and the character reference
// of the precomposed character that carries exactly those marks.
struct CombinationRow {
  std::int32_t letter;
  std::int32_t marks;
  std::string_view reference;
};

// What a key does in place of writing a text of its own.
// A code key starts a code: what follows it picks a row of `codes`.
enum class KeyAction : std::uint8_t { add_mark, quote, pair, sigma, code };

struct KeyBinding {
  std::int32_t key;
  KeyAction action;
  MarkSet mark;                  // the mark that add_mark adds
  std::string_view pair_output;  // what a pair key typed twice writes
};

// A letter's or sign's name, by its key.
struct LetterName {
  char key;  // the small letter's key; the capital's is its upper case
  std::string_view name;
};

// A Unicode character's name.
struct CharacterName {
  char32_t code_point;
  std::string_view name;
};

// The words for the marks, in the order in which reports name them.
struct MarkWord {
  MarkSet mark;
  std::string_view word;
};

// What a code key and the keys after it write (the extended notation).
enum class CodeKind : std::uint8_t {
  letter,        // an archaic letter: it keeps s medial before it and takes a dot below
  numeral_sign,  // a keraia: it keeps s medial before it (200 is sigma with keraia)
  sign,          // a bracket or the koronis
};

struct CodeRow {
  std::string_view typed;  // after the code key; the empty row is the key alone
  std::string_view reference;
  CodeKind kind;
  std::string_view name;
};

// The combining mark that a mark is written as, and its place in the fixed
// order of the marks after their letter (see Notation::written_order).
struct WrittenMark {
  MarkSet mark;
  char32_t code_point;
  std::uint8_t combining_class;  // Unicode's: 220 below, 230 above, 240 iota subscript
};

template <class Row>
struct Rows {
  const Row* first = nullptr;
  std::size_t count = 0;
  const Row* begin() const { return first; }
  const Row* end() const { return first + count; }
  std::size_t size() const { return count; }
  const Row& operator[](std::size_t i) const { return first[i]; }
};

struct Notation {
  Rows<std::string_view> letter_table;  // what codes 32 to 127 write, by code minus 32
  Rows<KeyBinding> key_table;           // keys that act instead of writing a text
  Rows<CombinationRow> combination_table;
  Rows<MarkWord> mark_words;            // in the order reports name the marks
  Rows<LetterName> alphabet;            // the letters, in the Greek alphabet's order
  Rows<LetterName> sign_names;          // the signs of letter_table
  LetterName other_sigma;               // the key that is always final sigma
  Rows<CharacterName> character_names;  // the Greek characters the way back names
  std::string_view quote_marks[2], medial_sigma, final_sigma, sigma_followers;
  // The extended notation: its keys beyond key_table, the rows of its code
  // key, the precomposed letters with macron or breve, and every mark in the
  // order it is written after its letter.
  Rows<KeyBinding> extended_keys;
  Rows<CodeRow> codes;
  Rows<CombinationRow> length_rows;
  Rows<WrittenMark> written_order;
};

const Notation& notation();

// The mark that the key `c` adds in a section, or 0 when it is no mark key.
MarkSet mark_of_key(int c, NotationKind notation = NotationKind::standard);

// The marks that `letter` takes in the extended notation: each mark it
// carries in some precomposed character, macron and breve on the letters
// that have them, and the dot below on every letter.
MarkSet marks_allowed_on(int letter);

}  // namespace polytag
