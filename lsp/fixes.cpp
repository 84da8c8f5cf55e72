#include "lsp/fixes.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

using polytag::NoteKind;

bool holds(std::string_view document, std::size_t at, std::string_view bytes) {
  return at <= document.size() && document.substr(at, bytes.size()) == bytes;
}

// Marks typed after their letter: the note's text is the keys, then the
// letter, which stands just before them.
void marks_before_letter(std::vector<Fix>& fixes, std::string_view document, std::size_t at,
                         const std::string& spelling) {
  if (spelling.size() < 2) return;
  std::string typed = spelling.back() + spelling.substr(0, spelling.size() - 1);
  if (holds(document, at, typed)) fixes.push_back({at, at + typed.size(), spelling});
}

// A diphthong's marks on its first vowel: the note's text is the first
// vowel, the marks, the second; the marks were typed before the first.
void diphthong(std::vector<Fix>& fixes, std::string_view document, std::size_t at,
               const std::string& spelling) {
  std::size_t marks = spelling.size() - 2;
  if (spelling.size() < 3 || at < marks) return;
  std::string typed = spelling.substr(1, marks) + spelling.front() + spelling.back();
  if (holds(document, at - marks, typed))
    fixes.push_back({at - marks, at - marks + typed.size(), spelling});
}

// Beta Code: "'*' for a capital; type the capital letter", the letter after
// it; or "')' for a smooth breathing; type '>' before the letter", the
// letter before it.
void beta_code(std::vector<Fix>& fixes, std::string_view document, std::size_t at,
               const std::string& words) {
  if (words.size() < 3 || !holds(document, at, words.substr(1, 1))) return;
  auto letter = [&](std::size_t i) {
    return i < document.size() && std::islower(static_cast<unsigned char>(document[i]));
  };
  std::size_t key = words.find("type '");
  if (key == words.npos) {
    if (words.find("capital letter") != words.npos && letter(at + 1)) {
      char capital = static_cast<char>(std::toupper(static_cast<unsigned char>(document[at + 1])));
      fixes.push_back({at, at + 2, std::string(1, capital)});
    }
    return;
  }
  std::size_t close = words.find('\'', key + 6);
  if (close == words.npos || close == key + 6 || at == 0 || !letter(at - 1)) return;
  fixes.push_back({at - 1, at + 1, words.substr(key + 6, close - key - 6) + document[at - 1]});
}

// A '$' that opens no Greek: typed '$$'.
void literal_dollar(std::vector<Fix>& fixes, std::string_view document, std::size_t at) {
  if (holds(document, at, "$")) fixes.push_back({at, at + 1, "$$"});
}

}  // namespace

void add_fix(std::vector<Fix>& fixes, const polytag::Note& note, std::string_view document,
             std::size_t at, bool in_page) {
  const std::string& value = note.report.value;
  switch (note.kind) {
    case NoteKind::marks_after_letter:
      return marks_before_letter(fixes, document, at, value);
    case NoteKind::diphthong_marks:
      return diphthong(fixes, document, at, value);
    case NoteKind::beta_code:
      return beta_code(fixes, document, at, value);
    case NoteKind::digit_section:
    case NoteKind::section_in_script:
      if (in_page) literal_dollar(fixes, document, at);
      return;
    case NoteKind::sigma_before_bracket:
      if (holds(document, at, "s")) fixes.push_back({at, at + 1, "j"});
      return;
    default:
      return;
  }
}

std::string apply_fixes(std::string_view document, const std::vector<Fix>& fixes,
                        std::size_t& applied) {
  std::vector<const Fix*> order;
  for (const Fix& f : fixes)
    order.push_back(&f);
  std::stable_sort(order.begin(), order.end(),
                   [](const Fix* a, const Fix* b) { return a->begin < b->begin; });
  std::string out;
  std::size_t copied = 0;
  applied = 0;
  for (const Fix* f : order) {
    if (f->begin < copied || f->end > document.size()) continue;  // overlaps one applied
    out.append(document.substr(copied, f->begin - copied));
    out += f->text;
    copied = f->end;
    ++applied;
  }
  out.append(document.substr(copied));
  return out;
}
