#include "lsp/findings.h"

#include <iterator>

#include "lsp/memory_text.h"
#include "lsp/positions.h"

namespace {

using polytag::NoteKind;
using polytag::ReportKind;

constexpr const char* error_codes[] = {
    "",                  // none
    "open-for-reading",  // the engine reads memory here: never given
    "open-for-writing",
    "output-is-input",
    "read-failed",
    "write-failed",
    "mixed-breathings",
    "mixed-accents",
    "too-many-marks",
    "invalid-combination",
    "mixed-lengths",
};
static_assert(std::size(error_codes) == static_cast<int>(ReportKind::mixed_lengths) + 1);

// The warnings that name a word: their range runs to its end.
bool names_a_word(NoteKind kind) {
  return kind == NoteKind::no_breathing || kind == NoteKind::diphthong_marks;
}

bool keep_note(void* context, const polytag::Note& note) {
  static_cast<std::vector<polytag::Note>*>(context)->push_back(note);
  return true;
}

std::vector<polytag::Note> notes_of(std::string_view text, const polytag::Options& options) {
  polytag::Converter converter(options);
  MemoryText memory{text};
  std::vector<polytag::Note> notes;
  polytag::NoteSink sink{keep_note, &notes, "the editor"};
  converter.check(memory.source("document"), sink);
  return notes;
}

std::size_t character_end(std::string_view text, std::size_t at) {
  if (at >= text.size() || text[at] == '\n' || text[at] == '\r') return at;
  std::size_t end = at + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80 &&
         end - at < 4)
    ++end;
  return end;
}

std::size_t word_end(std::string_view text, std::size_t at) {
  std::size_t end = text.find_first_of(" \t\r\n$,.:;\"'", at);
  return end == text.npos ? text.size() : std::max(end, character_end(text, at));
}

// Where the notes of one checked text stand in the document.
struct Placing {
  std::string_view document;
  std::string_view checked;
  const Piece* piece;  // null for a page, checked as it is
  LineIndex lines;

  std::size_t offset(polytag::Place place) const {
    std::size_t at = offset_of(checked, lines, place);
    return piece ? piece->document_offset(at) : at;
  }

  // The check's own fix of a note, as an edit of the document's bytes: only
  // where they are the bytes it replaces in the checked text. (In Markdown a
  // '$' put around a piece stands on its delimiter: a fix of that '$' is no
  // fix of the document.) A note of kind `fix` repeats its warning's fix.
  void add_fix(std::vector<Fix>& fixes, const polytag::Note& note) const {
    if (!note.fix || note.kind == NoteKind::fix) return;
    std::size_t begin = offset_of(checked, lines, note.fix.at);
    std::size_t end = offset_of(checked, lines, {note.fix.at.line, note.fix.end_column});
    if (end < begin || (piece && !piece->copied(begin, end))) return;
    std::size_t at = piece ? piece->document_offset(begin) : begin;
    std::size_t to = end == begin ? at : (piece ? piece->document_offset(end - 1) : end - 1) + 1;
    if (document.substr(at, to - at) != checked.substr(begin, end - begin)) return;
    fixes.push_back({at, to, note.fix.text});
  }
};

int severity_of(const Settings& settings, const std::string& code, NoteKind kind) {
  auto chosen = settings.severity.find(code);
  if (chosen != settings.severity.end()) return chosen->second;
  return polytag::severity_of(kind) == polytag::Severity::error ? 1 : 2;
}

void add_findings(const Placing& p, bool block, const Settings& settings,
                  std::vector<Finding>& findings) {
  bool dropped = false;  // the warning before was turned off: so are its notes
  for (const polytag::Note& note : notes_of(p.checked, settings.engine)) {
    std::size_t at = p.offset(polytag::place_of(note));
    std::string message = polytag::shown_message(note);
    if (polytag::severity_of(note.kind) == polytag::Severity::note) {
      if (dropped || findings.empty()) continue;
      std::size_t end = character_end(p.document, at);
      findings.back().related.push_back({at, end, message});
      p.add_fix(findings.back().fixes, note);
      continue;
    }
    std::string code =
        note.kind == NoteKind::error ? error_code(note.report.kind) : polytag::name_of(note.kind);
    // A block's section crosses its lines by design, as the filter reads it.
    dropped =
        settings.off.count(code) > 0 || (block && note.kind == NoteKind::section_crosses_line);
    if (dropped) continue;
    std::size_t end =
        names_a_word(note.kind) ? word_end(p.document, at) : character_end(p.document, at);
    Finding f{note.kind, code, message, severity_of(settings, code, note.kind), at, end, {}, {}};
    p.add_fix(f.fixes, note);
    findings.push_back(std::move(f));
  }
}

}  // namespace

const char* error_code(ReportKind kind) { return error_codes[static_cast<int>(kind)]; }

std::vector<Finding> check_document(std::string_view text, Reading reading,
                                    const Settings& settings) {
  std::vector<Finding> findings;
  if (reading == Reading::page) {
    add_findings({text, text, nullptr, LineIndex(text)}, false, settings, findings);
  } else if (reading == Reading::markdown) {
    for (const Piece& piece : markdown_pieces(text))
      add_findings({text, piece.text, &piece, LineIndex(piece.text)}, piece.block, settings,
                   findings);
  }
  return findings;
}
