// Writes the notation chart, an HTML page of every key and what it writes,
// from the converter's own tables: `notation_chart docs/notation.html`.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include <cstring>

#include "engine/notation_views.h"

using namespace polytag;

namespace {

const Notation& tables = notation();

std::string page;

void put(std::string_view text) { page += text; }

// Keys and references shown as text, not as markup.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string key_text(int c) { return escaped(std::string(1, static_cast<char>(c))); }

// One row: what is typed, what polytag writes, and how a browser shows it.
void row(const std::string& keys, std::string_view writes, std::string_view note = {}) {
  put("<tr><td><kbd>");
  put(keys);
  put("</kbd></td><td><code>");
  put(escaped(writes));
  put("</code></td><td class=\"grc\">");
  put(writes);
  put("</td><td>");
  put(note);
  put("</td></tr>\n");
}

void table_head(std::string_view title, std::string_view intro, std::string_view id = {}) {
  put(id.empty() ? "<h2>" : "<h2 id=\"" + std::string(id) + "\">");
  put(title);
  put("</h2>\n<p>");
  put(intro);
  put("</p>\n<table>\n<tr><th>You type</th><th>polytag writes</th><th>You "
      "see</th><th>Note</th></tr>\n");
}

std::string_view mark_name(MarkSet mark) {
  for (const MarkWordEntry& m : tables.mark_words) {
    if (m.mark == mark) {
      std::string_view word = m.word;
      return word.substr(0, word.find_last_not_of(' ') + 1);
    }
  }
  return {};
}

int key_of_mark(MarkSet mark, NotationKind notation = NotationKind::standard) {
  for (int c = 0; c < 256; ++c) {
    if (mark_of_key(c, notation) == mark) return c;
  }
  return 0;
}

constexpr MarkSet marks_in_order[] = {SMOOTH,     ROUGH,     ACUTE,         GRAVE,
                                      CIRCUMFLEX, DIAERESIS, IOTA_SUBSCRIPT};

std::string_view slot(int c) { return tables.letter_table[c - 32]; }

int upper(int c) { return c - 'a' + 'A'; }

// The filled slots of letter_table that the chart shows; each is counted
// once, so that a slot without a name is noticed.
int slots_shown = 0;

std::string letter_cell(std::string_view text) {
  ++slots_shown;
  return std::string(text);
}

void letter_row(const std::string& small_keys, const std::string& capital_keys,
                const std::string& small, const std::string& capital, std::string_view name) {
  put("<tr><td>" + small_keys + "</td><td>" + capital_keys + "</td><td class=\"grc\">" + small +
      "</td><td class=\"grc\">" + capital + "</td><td>");
  put(name);
  put("</td></tr>\n");
}

std::string kbd(int c) { return "<kbd>" + key_text(c) + "</kbd>"; }

void letters() {
  put("<h2 id=\"letters\">Letters</h2>\n<p>Inside a Greek section each letter key writes one "
      "Greek letter; here in the order of the Greek alphabet.</p>\n<table>\n<tr><th>Small "
      "key</th><th>Capital key</th><th>Small letter</th><th>Capital letter</th><th>Name</th>"
      "</tr>\n");
  for (const LetterEntry& letter : tables.alphabet) {
    int small = letter.key;
    int capital = upper(small);
    if (small != 's') {
      letter_row(kbd(small), kbd(capital), letter_cell(slot(small)), letter_cell(slot(capital)),
                 letter.name);
      continue;
    }
    // s is written by its follower; j and J are the other sigma keys.
    int other = tables.other_sigma.key;
    letter_row(kbd(small) + " " + kbd(other), kbd(capital) + " " + kbd(upper(other)),
               kbd(small) + " " + std::string(tables.medial_sigma) + " or " +
                   std::string(tables.final_sigma) + ", by what follows<br>" + kbd(other) + " " +
                   letter_cell(slot(other)),
               kbd(capital) + " " + letter_cell(slot(capital)) + "<br>" + kbd(upper(other)) + " " +
                   letter_cell(slot(upper(other))),
               std::string(letter.name) + "; " + std::string(tables.other_sigma.name));
  }
  put("</table>\n");
}

void signs() {
  table_head("Signs", "These keys write a sign or a word.");
  for (const LetterEntry& sign : tables.sign_names)
    row(key_text(sign.key), letter_cell(slot(sign.key)), sign.name);
  put("</table>\n");
}

// Every filled slot of letter_table has its row.
bool every_slot_shown() {
  int filled = 0;
  for (std::string_view text : tables.letter_table)
    filled += !text.empty();
  return slots_shown == filled;
}

void mark_keys() {
  table_head("Mark keys",
             "A mark key writes nothing itself: typed in front of a letter, in any order and "
             "any number of times, it puts its mark on that letter. At most one breathing, one "
             "accent and three marks in all go on one letter.");
  for (MarkSet mark : marks_in_order) {
    for (const CombinationEntry& r : tables.combination_table) {
      if (r.marks != mark) continue;
      row(key_text(key_of_mark(mark)) + key_text(r.letter), r.reference, mark_name(mark));
      break;
    }
  }
  put("</table>\n");
}

void sequence_keys() {
  table_head("Quotation marks, doubled signs and sigma", "These keys look at what surrounds them.",
             "sequences");
  row("&quot;", tables.quote_marks[0],
      "the first double quote of a run, and every other one after it");
  row("&quot;", tables.quote_marks[1], "the second, and every other one after it");
  for (const KeyEntry& pair : tables.key_table) {
    if (pair.action != KeyAction::pair) continue;
    row(key_text(pair.key) + key_text(pair.key), pair.pair_output, "typed twice");
    row(key_text(pair.key), std::string(1, static_cast<char>(pair.key)), "typed once");
  }
  row("s", tables.medial_sigma,
      "before a letter or one of <kbd>" + escaped(tables.sigma_followers) + "</kbd>");
  row("s", tables.final_sigma,
      "before anything else: a space, punctuation, the end of the section");
  put("</table>\n");
}

void marked_letters() {
  table_head("Every marked letter",
             "The mark keys, then the letter: each line is one precomposed Greek character.");
  for (const CombinationEntry& r : tables.combination_table) {
    std::string keys, names;
    for (MarkSet mark : marks_in_order) {
      if (!(r.marks & mark)) continue;
      keys += key_text(key_of_mark(mark));
      if (!names.empty()) names += ", ";
      names += mark_name(mark);
    }
    row(keys + key_text(r.letter), r.reference, names);
  }
  put("</table>\n");
}

// What the converter writes for `keys` in the extended notation: the
// chart's rows of letters without a precomposed character are the
// converter's own output.
std::string extended_output(const std::string& keys) {
  Options options;
  options.notation = NotationKind::extended;
  Converter converter(options);
  struct Text {
    std::string bytes;
    std::size_t next = 0;
  } in{"$" + keys + "$"}, out;
  auto read = [](void* context, unsigned char* block, std::size_t size) -> std::ptrdiff_t {
    auto& t = *static_cast<Text*>(context);
    std::size_t n = std::min(size, t.bytes.size() - t.next);
    std::memcpy(block, t.bytes.data() + t.next, n);
    t.next += n;
    return static_cast<std::ptrdiff_t>(n);
  };
  auto write = [](void* context, const char* bytes, std::size_t size) {
    static_cast<Text*>(context)->bytes.append(bytes, size);
    return true;
  };
  bool done = converter.convert({read, &in, "chart"}, {write, &out, "chart"});
  return done ? out.bytes : std::string();
}

std::string typed_marks(MarkSet marks) {
  std::string keys;
  for (const WrittenMarkEntry& m : tables.written_order) {
    if (marks & m.mark) keys += static_cast<char>(key_of_mark(m.mark, NotationKind::extended));
  }
  return keys;
}

void extended_marks() {
  put("<h2 id=\"extended\">The extended notation</h2>\n<p>With <kbd>polytag-filter "
      "--notation=extended</kbd>, or the page's notation switch, these keys work as well; "
      "the standard notation, which "
      "<kbd>polytag</kbd> reads, copies them unchanged. Every key above means the same in "
      "both.</p>\n");
  table_head("Macron, breve and dot below",
             "Mark keys like the others, typed before the letter in any order. Macron and breve "
             "go on &alpha; &iota; &upsilon; and never together; the dot below goes on every "
             "letter. They do not count toward the three marks of one letter. A question mark "
             "typed as one would dot the next letter: the Greek question mark is <kbd>;</kbd>, "
             "and <kbd>polytag-filter --check</kbd> warns of a <kbd>?</kbd> before a space or "
             "the end of a section.");
  for (const KeyEntry& k : tables.extended_keys) {
    if (k.action != KeyAction::add_mark) continue;
    for (int letter : {'a', 'b'}) {
      if (!(marks_allowed_on(letter) & k.mark)) continue;
      std::string keys = key_text(k.key) + key_text(letter);
      row(keys, extended_output(keys), mark_name(k.mark));
    }
  }
  put("</table>\n");
}

// Letters with marks that no one precomposed character carries: the marks
// in their fixed order, whatever order they were typed in.
void extended_combinations() {
  std::string order;
  for (const WrittenMarkEntry& m : tables.written_order) {
    if (!order.empty()) order += ", ";
    order += std::string(mark_name(m.mark));
  }
  table_head("Marks together",
             "The marks are written after their letter in one order: " + order +
                 " (the dot below first and the iota subscript last, as Unicode sorts them). A "
                 "letter with marks that one character carries is that character; any other is "
                 "the letter and its marks composed as Unicode's NFC does.");
  const MarkSet examples[] = {MACRON | ACUTE,         BREVE | SMOOTH,
                              BREVE | SMOOTH | ACUTE, MACRON | ROUGH | DIAERESIS,
                              DOT_BELOW | ACUTE,      DOT_BELOW | SMOOTH | ACUTE | IOTA_SUBSCRIPT,
                              SMOOTH | DIAERESIS};
  for (MarkSet marks : examples) {
    int letter = marks & DIAERESIS ? 'u' : 'a';
    if (marks == (SMOOTH | DIAERESIS)) letter = 'i';
    std::string keys = typed_marks(marks) + static_cast<char>(letter), names;
    for (const WrittenMarkEntry& m : tables.written_order) {
      if (!(marks & m.mark)) continue;
      if (!names.empty()) names += ", ";
      names += mark_name(m.mark);
    }
    row(escaped(keys), extended_output(keys), names);
  }
  put("</table>\n");
  table_head("Letters with macron or breve",
             "The precomposed characters with macron or breve: nothing else goes with them in "
             "one character.");
  for (const CombinationEntry& r : tables.length_rows)
    row(key_text(key_of_mark(r.marks, NotationKind::extended)) + key_text(r.letter), r.reference,
        mark_name(r.marks));
  put("</table>\n");
}

std::string code_key() {
  for (const KeyEntry& k : tables.extended_keys) {
    if (k.action == KeyAction::code) return key_text(k.key);
  }
  return {};
}

void extended_codes() {
  std::string key = code_key();
  table_head("Numeral signs, archaic letters, koronis and brackets",
             "<kbd>" + key +
                 "</kbd> and what follows it: the longest code that the keys "
                 "match; <kbd>" +
                 key + "</kbd> alone is the keraia, and <kbd>" + key + key +
                 "</kbd> before a number the capital. After <kbd>s</kbd> a letter or a numeral "
                 "sign keeps it medial (200 is &sigma;&#x374;), a bracket or the koronis makes "
                 "it final. The archaic letters take the dot below.",
             "codes");
  for (const CodeEntry& c : tables.codes) {
    std::string note(c.name);
    row(key + escaped(c.typed), c.reference, note);
  }
  put("</table>\n");
}

// The rule for Greek text, fonts and all: the chart's, and the page's too.
constexpr char greek_style[] =
    ".grc { font-family: \"GFS Didot\", \"Gentium Plus\", \"Gentium\", \"Noto Serif\", "
    "\"DejaVu Serif\",\n       \"Unifont\", serif; font-size: 1.4em; }\n";

bool write_file(const char* path, const std::string& text) {
  std::FILE* out = std::fopen(path, "wb");
  bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (out && std::fclose(out) != 0) written = false;
  if (!written) std::fprintf(stderr, "notation_chart: cannot write %s\n", path);
  return written;
}

}  // namespace

// Writes the chart; with two more names also its tables alone, and the
// rule for Greek text, which the page takes.
int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fputs("usage: notation_chart OUTPUT.html [TABLES.html GREEK.css]\n", stderr);
    return 2;
  }
  letters();
  signs();
  if (!every_slot_shown()) {
    std::fputs("notation_chart: a key of letter_table has no name in letter_names.h\n", stderr);
    return 1;
  }
  mark_keys();
  sequence_keys();
  marked_letters();
  extended_marks();
  extended_combinations();
  extended_codes();
  std::string tables_html = page;
  std::string chart = std::string(R"(<!DOCTYPE html>
<!-- Generated by docs/notation_chart.cpp (make chart) from polytag's own tables. Do not edit. -->
<html lang="en">
<head>
<meta charset="utf-8">
<title>polytag notation</title>
<style>
body { font-family: Georgia, serif; max-width: 50em; margin: 2em auto; line-height: 1.4; }
table { border-collapse: collapse; margin-bottom: 2em; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.6em; text-align: left; }
kbd, code { font-family: "DejaVu Sans Mono", monospace; }
)") + greek_style + R"(</style>
</head>
<body>
<h1>polytag notation</h1>
<p>Type Greek between two <kbd>$</kbd> signs: <kbd>$m^hnin &gt;/aeide$</kbd> gives
<span class="grc">&mu;&#x1fc6;&nu;&iota;&nu; &#x1f04;&epsilon;&iota;&delta;&epsilon;</span>.
Outside them <kbd>$$</kbd> writes one <kbd>$</kbd>. Inside them any key not listed
here is copied as it is.</p>
)" + tables_html + "</body>\n</html>\n";
  if (!write_file(argv[1], chart)) return 1;
  if (argc == 4 && (!write_file(argv[2], tables_html) || !write_file(argv[3], greek_style))) {
    return 1;
  }
  return 0;
}
