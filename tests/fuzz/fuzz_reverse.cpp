// libFuzzer target for the way back, on any page. The first byte chooses
// the notation, standard or extended, and how the rest is read: as bytes as
// they are; as a text of words from a vocabulary of Greek (letters,
// combining marks, character references), signs, quotation marks, tags,
// comments and bytes that are not UTF-8, one word a byte; as a text of
// Unicode Greek alone; or as a polytag document whose output is the page.
// The second byte chooses a point after which the sink refuses, and the
// size of the reads. What must hold:
// - the way back runs to its end, and writes the same however the input is
//   cut into reads, on every path of its scan that this processor has as
//   on the one-byte path, notes and report alike, and whether its runs are
//   taken at once or a character at a time (a test hook);
// - its warnings name places in the input, in the order of those places;
// - what it writes converts again without a report, and a page without
//   Greek or references comes back as it was, with its '$' doubled;
// - polytag's own output comes back as itself, byte for byte;
// - Unicode Greek comes back: reversed and converted again, it is the same
//   text under NFD (ICU's);
// - a sink that refuses stops it with that report, and took the beginning
//   of the whole output.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "engine/polytag.h"
#include "engine/test_hooks.h"
#include "tests/memory_io.h"

namespace {

// clang-format off
constexpr std::string_view vocabulary[] = {
    // Letters, plain and precomposed.
    "α", "β", "γ", "δ", "ε", "η", "ι", "κ", "λ", "μ", "ο", "ρ", "σ", "ς", "τ", "υ", "ω", "Α",
    "Σ", "Ω", "ά", "ἀ", "ἄ", "ᾳ", "ᾷ", "ῆ", "ΐ", "ϊ", "ῥ", "ὁ", "ὅ", "ἢ", "ύ", "ὐ", "ὺ", "ό",
    // Combining marks, the Greek ones and others.
    "\u0300", "\u0301", "\u0304", "\u0306", "\u0308", "\u0313", "\u0314", "\u0323", "\u0342",
    "\u0345", "\u0344", "\u0485", "\u0301\u0308",
    // Character references, whole and broken.
    "&alpha;", "&sigma;", "&sigmaf;", "&#x1F04;", "&#x1f04", "&#8052;", "&#x0313;", "&#x301;",
    "&amp;", "&Omega;", "&ldquo;", "&rdquo;", "&#945;", "&#x3B1;", "&#0;", "&#x10FFFF;", "&;",
    "&#;", "&#x;", "&", "&aleph;", "&#x0000003B1;", "&lt;", "&#x1f7B;", "&#X1F7b;", "&#x01f7b;",
    "&#8059;", "&#x1f7;", "&tau;", "&nu;", "&#xb7;",
    // Spaces, signs and quotation marks.
    " ", " ", "  ", ",", ".", ";", "·", "\u037e", "\u0387", "᾿", "῾", "–", "〚", "〛", "〈", "〉",
    "\u3008", "\u3009", "“", "”", "\"", "'", "ʼ", "’", "—", "\n", "\r\n", "\t",
    // Greek without a notation in the standard notation, and the
    // characters of the extended one.
    "ϲ", "ϛ", "ϙ", "͵", "᾽", "ᾱ", "ᾰ", "Ϟ", "ϡ", "ͱ", "ϻ", "\u0374", "\u02b9", "⟨", "⟩", "⸢",
    "⸣", "1", "2", "#", "?", "_", "~",
    // Markup.
    "<script>", "</script>", "<style>", "</style >", "<!--", "-->", "<SCRIPT", "</SCRIPT>",
    "<p title=\"", "\">", "<", ">", "-", "--", "<!-->", "<scrip", "<p>", "</p>",
    "<noscript>", "</noscript>", "<xmp>", "</XMP>", "<iframe>", "</iframe>", "<plaintext>",
    "<title>", "</title>", "<svg>", "</svg>", "<![CDATA[", "]]>", "<a href=\"", "<img src=",
    " alt='", "'", " data-α=", "<?", "<!x", "</1", "<!DOCTYPE html>", "=", "/>", "&#945",
    // The escape character, ASCII, and bytes that are not UTF-8.
    "$", "$$", "a", "s", "x", "é", "\xff", "\xce", "\xe1\xbc", "€",
};
// clang-format on

// Unicode Greek: letters, marks, signs and what stands between words.
// clang-format off
constexpr std::string_view greek_vocabulary[] = {
    "α", "ε", "η", "ι", "ο", "υ", "ω", "ρ", "σ", "ς", "ν", "Α", "Ι", "Υ", "Ρ", "Σ", "ά", "ἀ",
    "ᾳ", "ῥ", "ῒ", "ᾱ", "ᾰ", "Ῑ", "ϊ", "ϛ", "Ϛ", "ϟ", "ϙ", "ϡ", "ͱ", "ϻ", "ϲ", "Ϲ", "\u0300",
    "\u0301", "\u0304", "\u0306", "\u0308", "\u0313", "\u0314", "\u0323", "\u0342",
    "\u0345", "\u0344", "\u0374", "\u02b9", "\u0375", "᾽", "᾿", "·", "⟨", "⟩", "⸢", "⸣",
    "〚", "〛", "–", "“", "”", "ʼ", " ", ", ", "\n", "1", "2", "x", "$", "?", "#",
};
// clang-format on

template <std::size_t n>
std::string from_words(const std::string_view (&words)[n], std::string_view bytes) {
  std::string text;
  for (unsigned char w : bytes)
    text += words[w % n];
  return text;
}

std::string from_vocabulary(std::string_view bytes) { return from_words(vocabulary, bytes); }

struct Outcome {
  bool done = false;
  std::string output, notes;
  polytag::Report report;
  bool notes_in_order = true;
};

struct OrderedNotes {
  Outcome* outcome;
  std::int64_t line = 0, column = 0;
};

polytag::NotationKind notation = polytag::NotationKind::standard;
polytag::Elision elision = polytag::Elision::psili;  // both ways

polytag::Options options(bool utf8 = false) {
  polytag::Options o;
  o.notation = notation;
  o.elision = elision;
  o.form.utf8 = utf8;
  return o;
}

Outcome reverse(std::string_view page, std::size_t chunk, std::size_t refuse_after,
                polytag::SectionPath path = polytag::SectionPath::fastest,
                bool one_at_a_time = false) {
  Outcome o;
  OrderedNotes order{&o};
  auto note = [](void* context, const polytag::Note& n) {
    auto& ordered = *static_cast<OrderedNotes*>(context);
    const polytag::Report& r = n.report;
    if (r.line < 1 || r.column < 1 || r.line < ordered.line ||
        (r.line == ordered.line && r.column < ordered.column)) {
      ordered.outcome->notes_in_order = false;
    }
    ordered.line = r.line;
    ordered.column = r.column;
    ordered.outcome->notes += std::to_string(r.line) + ":" + std::to_string(r.column) + " " +
                              polytag::shown_message(n) + "\n";
    return true;
  };
  polytag::NoteSink notes{note, &order, "notes"};
  polytag::Converter converter(options());
  polytag::set_section_path(converter, path);
  polytag::set_one_byte_path(converter, one_at_a_time);
  MemorySource in{page, chunk};
  MemorySink out;
  out.refuse_after = refuse_after;
  o.done = converter.reverse(in.source("page.html"), out.sink("page.txt"), &notes);
  o.output = std::move(out.bytes);
  o.report = converter.report();
  return o;
}

bool forward(std::string_view document, std::string& output, bool utf8 = false) {
  polytag::Converter converter(options(utf8));
  MemorySource in{document};
  MemorySink out;
  bool done = converter.convert(in.source("d"), out.sink("o"));
  output = std::move(out.bytes);
  return done;
}

// The document's text outside its sections holds an '&', which the way
// back would read as the start of a reference.
bool ampersand_outside(std::string_view d) {
  bool inside = false;
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (inside) {
      inside = d[i] != '$';
    } else if (d[i] == '$') {
      if (i + 1 < d.size() && d[i + 1] == '$') {
        ++i;
      } else {
        inside = true;
      }
    } else if (d[i] == '&') {
      return true;
    }
  }
  return false;
}

bool has_greek_or_reference(std::string_view page) {
  for (char c : page) {
    if (c == '&' || static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

std::string doubled_escapes(std::string_view page) {
  std::string text;
  for (char c : page) {
    if (c == '$') text += '$';
    text += c;
  }
  return text;
}

void check_page(std::string_view page, std::size_t chunk, std::size_t refuse_after) {
  Outcome whole = reverse(page, static_cast<std::size_t>(-1), static_cast<std::size_t>(-1));
  if (!whole.done || !whole.notes_in_order) std::abort();
  Outcome cut = reverse(page, chunk, static_cast<std::size_t>(-1));
  if (!cut.done || cut.output != whole.output || cut.notes != whole.notes) std::abort();
  // The one-byte path is the reference; the default above chose its own.
  Outcome reference = reverse(page, chunk, refuse_after, polytag::SectionPath::one_byte);
  for (polytag::SectionPath path :
       {polytag::SectionPath::scalar, polytag::SectionPath::sse2, polytag::SectionPath::avx2}) {
    if (!polytag::section_path_available(path)) continue;
    Outcome forced = reverse(page, chunk, refuse_after, path);
    if (forced.done != reference.done || forced.output != reference.output ||
        forced.notes != reference.notes || forced.report.kind != reference.report.kind) {
      std::abort();
    }
  }
  Outcome one =
      reverse(page, chunk, static_cast<std::size_t>(-1), polytag::SectionPath::fastest, true);
  if (!one.done || one.output != whole.output || one.notes != whole.notes) std::abort();
  std::string again;
  if (!forward(whole.output, again)) std::abort();
  if (!has_greek_or_reference(page) && whole.output != doubled_escapes(page)) std::abort();
  if (refuse_after != static_cast<std::size_t>(-1)) {
    Outcome refused = reverse(page, chunk, refuse_after);
    if (whole.output.size() > refuse_after &&
        (refused.done || refused.report.kind != polytag::ReportKind::write_failed)) {
      std::abort();
    }
    if (whole.output.compare(0, refused.output.size(), refused.output) != 0) std::abort();
    Outcome refused_one = reverse(page, chunk, refuse_after, polytag::SectionPath::fastest, true);
    if (refused_one.output != refused.output || refused_one.report.kind != refused.report.kind) {
      std::abort();
    }
  }
}

// polytag's output, reversed and converted again, is itself.
void check_own_output(std::string_view bytes) {
  std::string document(bytes);
  for (char& c : document)
    c = static_cast<char>(c & 0x7f);
  std::string output;
  if (ampersand_outside(document) || !forward(document, output)) return;
  Outcome back = reverse(output, static_cast<std::size_t>(-1), static_cast<std::size_t>(-1));
  if (!back.done) std::abort();
  std::string again;
  if (!forward(back.output, again) || again != output) std::abort();
}

std::string nfd(const std::string& utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) std::abort();
  std::string out;
  n->normalize(icu::UnicodeString::fromUTF8(utf8), status).toUTF8String(out);
  if (U_FAILURE(status)) std::abort();
  return out;
}

// Unicode Greek, reversed and converted again to UTF-8: the same text.
void check_greek_comes_back(const std::string& text, std::size_t chunk) {
  Outcome back = reverse(text, chunk, static_cast<std::size_t>(-1));
  if (!back.done) std::abort();
  Outcome one =
      reverse(text, chunk, static_cast<std::size_t>(-1), polytag::SectionPath::fastest, true);
  if (one.output != back.output || one.notes != back.notes) std::abort();
  std::string again;
  if (!forward(back.output, again, true) || nfd(again) != nfd(text)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  // One input in four refuses, after 0 to 63 times 97 bytes of output.
  std::size_t refuse_after =
      data[1] % 4 == 0 ? (data[1] >> 2) * std::size_t(97) : static_cast<std::size_t>(-1);
  std::size_t chunk = 1 + data[1] % 13;
  notation = data[0] & 4 ? polytag::NotationKind::extended : polytag::NotationKind::standard;
  // Another elision mark than the notation's own, both ways: Greek that
  // writes the psili comes back as the apostrophe key, which then writes
  // the other mark, so Greek goes back and forth with the psili only.
  elision = static_cast<polytag::Elision>(data[0] / 8 % 4);
  if (data[0] % 4 == 2) elision = polytag::Elision::psili;
  switch (data[0] % 4) {
    case 0:
      check_page(rest, chunk, refuse_after);
      break;
    case 1:
      check_page(from_vocabulary(rest), chunk, refuse_after);
      break;
    case 2:
      check_greek_comes_back(from_words(greek_vocabulary, rest), chunk);
      break;
    default:
      check_own_output(rest);
      break;
  }
  return 0;
}
