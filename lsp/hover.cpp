/*
 * Makes the hover text for a place in a document: what its '$' section converts to, and what the
 * letter under the cursor writes, with its code points. hover_at first maps the offset into the
 * checked text, which for Markdown is a piece and not the document, then finds the section and
 * converts it. It then converts the letter's keys by themselves, and at the end maps the section's
 * range back to the document.
 */
#include "lsp/hover.h"

#include "engine/notation_views.h"
#include "lsp/memory_text.h"

#include <cstdio>
#include <string>

namespace {

// A section: the bytes between its '$' signs, in the text that is checked.
struct Section {
  std::size_t open, close;  // the places of its '$' signs
  bool found = false;
};

// The section around `at`, as a page's '$' signs open and close them; '$$'
// outside a section is a '$'.
Section section_around(std::string_view text, std::size_t at) {
  // The scan starts at the beginning of the text because a '$' alone does not show whether it
  // opens or closes. In a$$b$x$ the pair at 1 is skipped, 4 opens and 6 closes, so 4, 5 and 6 are
  // in the section and 3 is not. Inside a section a '$' closes it even when another follows. A
  // section that is not closed is not found.
  Section s{};
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '$') continue;
    if (!open && i + 1 < text.size() && text[i + 1] == '$') {
      ++i;
      continue;
    }
    if (!open) {
      s.open = i;
      if (i > at) return {};
      open = true;
      continue;
    }
    open = false;
    if (at <= i) return {s.open, i, true};
  }
  return {};
}

// The Unicode name the engine knows for a character, if any.
std::string_view name_of(char32_t c) {
  for (const polytag::CharacterEntry& n : polytag::notation().character_names) {
    if (n.code_point == c) return n.name;
  }
  return {};
}

// The first byte gives the length, and 0x7f >> length masks its payload. For CE B1 the length is
// 2: CE & 1F is 0E, shifted by 6 it is 380, and with 31 it makes U+03B1.
std::u32string code_points(std::string_view utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    auto byte = static_cast<unsigned char>(utf8[i]);
    int length = byte < 0x80 ? 1 : byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
    char32_t c = length == 1 ? byte : byte & (0x7f >> length);
    for (int k = 1; k < length && i + k < utf8.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
    out += c;
    i += static_cast<std::size_t>(length);
  }
  return out;
}

std::string described(std::string_view utf8) {
  std::string lines;
  for (char32_t c : code_points(utf8)) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
    lines += hex;
    std::string_view name = name_of(c);
    if (!name.empty()) lines += " " + std::string(name);
    lines += "\n";
  }
  return lines;
}

bool is_mark(int c, polytag::NotationKind notation) {
  return polytag::mark_of_key(c, notation) != 0;
}

// The keys of the letter under the cursor: the mark keys before it, then it.
struct Keys {
  std::size_t begin, end;
};

// With mark keys at 3 and 4 and their letter at 5, a cursor on any of the three gives [3, 6).
// Marks at the section's end have no letter, and the end is held to the section's size.
Keys letter_keys(std::string_view section, std::size_t at, polytag::NotationKind notation) {
  std::size_t end = at;
  while (end < section.size() && is_mark(static_cast<unsigned char>(section[end]), notation))
    ++end;
  end = std::min(end + 1, section.size());
  std::size_t begin = at;
  while (begin > 0 && is_mark(static_cast<unsigned char>(section[begin - 1]), notation))
    --begin;
  return {begin, end};
}

// What a key typed alone in a section writes, or the mark it adds.
std::string key_text(char key, polytag::NotationKind notation) {
  std::string shown = std::string("'") + key + "'";
  polytag::MarkSet mark = polytag::mark_of_key(static_cast<unsigned char>(key), notation);
  if (mark) {
    for (const polytag::MarkWordEntry& w : polytag::notation().mark_words) {
      if (w.mark != mark) continue;
      std::string word(w.word);
      while (!word.empty() && word.back() == ' ')
        word.pop_back();
      return shown + " types the " + word + ", on the letter after it";
    }
  }
  // A key that is no mark is converted in a section of its own; an empty result tells hover_at to
  // leave the line out.
  bool stopped = false;
  std::string out = converted(std::string("$") + key + "$", notation, stopped);
  if (stopped || out.empty()) return {};
  return shown + " types " + out;
}

}  // namespace

// When the conversion stops, the result is the error's message and not Greek, so a caller must
// look at stopped before using it. Greek is asked for as UTF-8, which described can decode.
std::string converted(std::string_view input, polytag::NotationKind notation, bool& stopped) {
  polytag::Options options;
  options.notation = notation;
  options.form.utf8 = true;
  polytag::Converter converter(options);
  MemoryText memory{input};
  std::string out;
  stopped = !converter.convert(memory.source("hover"), {append_to_string, &out, "hover"});
  return stopped ? polytag::shown_message(converter.report()) : out;
}

HoverText hover_at(std::string_view document, Reading reading, std::size_t offset,
                   polytag::NotationKind notation) {
  std::string checked_text;
  std::string_view text = document;
  std::size_t at = offset;
  const Piece* piece = nullptr;
  // Declared out here because piece points into it until the end of the function.
  std::vector<Piece> pieces;
  if (reading == Reading::none) return {};
  if (reading == Reading::markdown) {
    pieces = markdown_pieces(document);
    for (const Piece& p : pieces) {
      for (const Piece::Run& r : p.runs) {
        // In a run with document 10 and checked 1, offset 12 becomes 1 + (12 - 10) = 3. Runs of
        // one byte are passed over.
        if (r.size > 1 && offset >= r.document && offset < r.document + r.size) {
          piece = &p;
          at = r.checked + (offset - r.document);
        }
      }
    }
    if (!piece) return {};
    text = piece->text;
  }
  Section s = section_around(text, at);
  if (!s.found) return {};
  std::string_view section = text.substr(s.open + 1, s.close - s.open - 1);
  bool stopped = false;
  std::string greek = converted(text.substr(s.open, s.close - s.open + 1), notation, stopped);
  HoverText hover;
  hover.text = (stopped ? "Does not convert: " : "") + greek + "\n";
  if (at > s.open && at < s.close) {
    std::size_t in = at - s.open - 1;
    Keys keys = letter_keys(section, in, notation);
    std::string typed(section.substr(keys.begin, keys.end - keys.begin));
    // What follows the letter decides a sigma: it is converted with it, and its own text cut off.
    std::string next(section.substr(keys.end, 1));
    bool failed = false, next_failed = false;
    std::string both = converted("$" + typed + next + "$", notation, failed);
    std::string alone = converted("$" + next + "$", notation, next_failed);
    if (failed) both.clear();
    // If both is σα and alone is α, the last two bytes are cut and σ stays. When both does not end
    // in alone, it is shown whole.
    if (!failed && !next_failed && both.size() >= alone.size() &&
        both.compare(both.size() - alone.size(), alone.size(), alone) == 0)
      both.resize(both.size() - alone.size());
    if (!both.empty()) hover.text += "\n'" + typed + "' → " + both + "\n" + described(both);
    // For a single key the line above already says what it writes.
    std::string key = typed.size() > 1 ? key_text(section[in], notation) : "";
    if (!key.empty()) hover.text += "\n" + key + "\n";
  }
  if (piece) {
    // The closing '$' itself is mapped and then stepped over, since s.close + 1 may be past the
    // end of the piece.
    hover.begin = piece->document_offset(s.open);
    hover.end = piece->document_offset(s.close) + 1;
  } else {
    hover.begin = s.open;
    hover.end = s.close + 1;
  }
  return hover;
}
