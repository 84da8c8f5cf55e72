// libFuzzer target: converts arbitrary bytes as a document, in memory,
// through the engine's public interface. A report is an ordinary outcome.
// The first bytes of the input choose the sink's behaviour: it refuses the
// write that would pass an input-chosen size, so that failed writes are
// met at every point of a conversion, and the notation, the output form,
// the elision mark and --mark-lang.
// The same bytes are checked too: the check's notes come in the order of
// their places, are the same on the one-byte path, and its first error is
// the conversion's report; and their first line is an option by name.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/polytag.h"
#include "engine/test_hooks.h"
#include "tests/memory_io.h"

namespace {

struct Outcome {
  bool done;
  std::string output;
  polytag::Report report;
};

// The notation and form that the first byte chooses, above the bits that
// choose a refusing sink: either notation, and each of the nine forms; the
// third byte the elision mark and --mark-lang.
polytag::Options chosen_options(std::uint8_t choice, std::uint8_t convention) {
  constexpr polytag::OutputForm forms[] = {
      {false, false, false},       {true, false, false},       {false, true, false},
      {true, true, false},         {false, false, true},       {true, false, true},
      {false, false, false, true}, {false, true, false, true}, {false, false, true, true},
  };
  polytag::Options options;
  options.notation =
      choice / 4 % 2 ? polytag::NotationKind::extended : polytag::NotationKind::standard;
  options.form = forms[choice / 8 % std::size(forms)];
  options.elision = static_cast<polytag::Elision>(convention % 4);
  options.mark_lang = convention & 4;
  return options;
}

// Converts with short reads of varying size, so that sections cross block
// boundaries; `one_byte_path` sends every byte through the one-byte path;
// `block` is the sink's (polytag::Sink::block).
Outcome convert(std::string_view document, polytag::Options options, bool one_byte_path,
                std::size_t refuse_after, polytag::SectionPath path = polytag::SectionPath::fastest,
                std::size_t block = 0) {
  polytag::Converter converter(options);
  polytag::set_one_byte_path(converter, one_byte_path);
  polytag::set_section_path(converter, path);
  MemorySource in{document, 1 + document.size() % 7919};
  MemorySink out;
  out.refuse_after = refuse_after;
  out.block = block;
  bool done = converter.convert(in.source("doc.txt"), out.sink("doc.html"));
  return {done, std::move(out.bytes), converter.report()};
}

bool before(polytag::Place a, polytag::Place b) {
  return a.line != b.line ? a.line < b.line : a.column < b.column;
}

struct Notes {
  std::vector<polytag::Note> notes;
  polytag::NoteSink sink() {
    auto note = [](void* context, const polytag::Note& n) {
      static_cast<Notes*>(context)->notes.push_back(n);
      return true;
    };
    return {note, this, "notes"};
  }
};

// The bytes of line `line` (counted from 1) of `document`.
std::string_view line_of(std::string_view document, std::int64_t line) {
  for (std::int64_t n = 1; n < line; ++n) {
    std::size_t end = document.find('\n');
    if (end == std::string_view::npos) return {};
    document.remove_prefix(end + 1);
  }
  return document.substr(0, document.find('\n'));
}

// A fix replaces bytes of one line that are there.
void check_fix(std::string_view document, const polytag::Fix& fix) {
  if (!fix) return;
  std::string_view line = line_of(document, fix.at.line);
  if (fix.at.column < 1 || fix.end_column < fix.at.column ||
      fix.end_column - 1 > static_cast<std::int64_t>(line.size())) {
    std::abort();
  }
}

bool same_notes(const std::vector<polytag::Note>& a, const std::vector<polytag::Note>& b) {
  auto same = [](const polytag::Note& x, const polytag::Note& y) {
    return x.kind == y.kind && x.report.kind == y.report.kind && x.report.line == y.report.line &&
           x.report.column == y.report.column && x.report.value == y.report.value &&
           x.report.marks == y.report.marks && x.report.character == y.report.character &&
           x.report.character_place.line == y.report.character_place.line &&
           x.report.character_place.column == y.report.character_place.column &&
           x.fix.at.line == y.fix.at.line && x.fix.at.column == y.fix.at.column &&
           x.fix.end_column == y.fix.end_column && x.fix.text == y.fix.text;
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

// The check's notes; `one_byte_path` takes every byte through all its
// watchers; the source gives `chunk` bytes a read, by default a few.
std::vector<polytag::Note> check_notes(std::string_view document, const polytag::Options& options,
                                       bool one_byte_path, std::size_t chunk = 0) {
  polytag::Converter converter(options);
  polytag::set_one_byte_path(converter, one_byte_path);
  MemorySource in{document, chunk != 0 ? chunk : 1 + document.size() % 4099};
  Notes found;
  if (!converter.check(in.source("doc.txt"), found.sink())) std::abort();
  return std::move(found.notes);
}

void check(std::string_view document, polytag::NotationKind notation, const Outcome& converted,
           polytag::WarningSet silenced) {
  polytag::Options options;
  options.notation = notation;
  options.silenced = silenced;
  Notes found{check_notes(document, options, false)};
  // The check's runs of letters give what the one-byte path gives.
  if (!same_notes(found.notes, check_notes(document, options, true))) std::abort();
  // ... and the same places wherever the blocks of input end.
  if (!same_notes(found.notes, check_notes(document, options, false, document.size() + 1)))
    std::abort();
  for (const polytag::Note& n : found.notes) {
    if (silenced & polytag::warning_bit(n.kind)) std::abort();
    check_fix(document, n.fix);
  }
  // Out of order only when more notes wait at once than the order holds,
  // and for the two warnings known only at the end of the document.
  polytag::Place last{0, 0};
  if (found.notes.size() < 64) {
    for (const polytag::Note& n : found.notes) {
      if (polytag::severity_of(n.kind) == polytag::Severity::note ||
          n.kind == polytag::NoteKind::unclosed_section ||
          n.kind == polytag::NoteKind::unbalanced_quotes) {
        continue;
      }
      if (before(polytag::place_of(n), last)) std::abort();
      last = polytag::place_of(n);
    }
  }
  const polytag::Note* first_error = nullptr;
  for (const polytag::Note& n : found.notes) {
    if (n.kind == polytag::NoteKind::error) {
      first_error = &n;
      break;
    }
  }
  if (converted.done != (first_error == nullptr)) std::abort();
  if (first_error) {
    const polytag::Report& r = first_error->report;
    if (r.kind != converted.report.kind || r.line != converted.report.line ||
        r.column != converted.report.column) {
      std::abort();
    }
  }
}

// An option by name, NAME=VALUE from the document's first line, as the
// packages give it: set exactly when the table has the name and the value,
// else refused with words.
void set_by_name(std::string_view document) {
  std::string_view line = document.substr(0, document.find('\n'));
  std::size_t equals = line.find('=');
  polytag::Setting setting{line.substr(0, equals),
                           equals == std::string_view::npos ? "" : line.substr(equals + 1)};
  polytag::Options options;
  std::string error = polytag::set_options(options, {&setting, 1});
  const polytag::OptionRow* row = polytag::find_option(setting.name);
  bool known = false;
  for (std::size_t i = 0; row && i < row->values.size(); ++i)
    known = known || row->values[i].name == setting.value;
  if (error.empty() != known) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // One byte in four refuses: after 0 to 255 times 997 bytes of output.
  std::size_t refuse_after = data[0] % 4 == 0 ? data[1] * std::size_t(997) : std::size_t(-1);
  polytag::Options options = chosen_options(data[0], data[2]);
  std::string_view document(reinterpret_cast<const char*>(data + 3), size - 3);
  Outcome fast = convert(document, options, false, std::size_t(-1));
  // Text without an escape character is copied as it is, and never reported.
  if (!std::memchr(document.data(), '$', document.size()) &&
      (!fast.done || fast.output != document)) {
    std::abort();
  }
  // A report names a character that was read.
  if (!fast.done && (fast.report.line < 1 || fast.report.column < 1)) std::abort();
  // The fast section loop, on each path this processor has, writes what
  // the one-byte path writes, and stops where it stops.
  Outcome one_byte = convert(document, options, true, std::size_t(-1));
  auto same = [&](const Outcome& o) {
    return o.output == one_byte.output && o.done == one_byte.done &&
           o.report.line == one_byte.report.line && o.report.column == one_byte.report.column;
  };
  if (!same(fast)) std::abort();
  for (polytag::SectionPath path :
       {polytag::SectionPath::scalar, polytag::SectionPath::sse2, polytag::SectionPath::avx2}) {
    if (!polytag::section_path_available(path)) continue;
    Outcome forced = convert(document, options, false, std::size_t(-1), path);
    if (!same(forced)) std::abort();
  }
  // A sink's smallest block cuts the output elsewhere, not otherwise.
  if (!same(convert(document, options, false, std::size_t(-1), polytag::SectionPath::fastest, 1)))
    std::abort();
  // Every other input leaves out one warning, chosen by its first byte.
  int kinds =
      static_cast<int>(polytag::last_warning) - static_cast<int>(polytag::first_warning) + 1;
  polytag::WarningSet silenced =
      data[1] % 2 ? polytag::warning_bit(static_cast<polytag::NoteKind>(
                        static_cast<int>(polytag::first_warning) + data[0] % kinds))
                  : 0;
  check(document, options.notation, fast, silenced);
  set_by_name(document);
  // The spans of --mark-lang change no report and take nothing away.
  if (options.mark_lang) {
    polytag::Options plain = options;
    plain.mark_lang = false;
    Outcome unmarked = convert(document, plain, false, std::size_t(-1));
    if (unmarked.done != fast.done || unmarked.report.line != fast.report.line ||
        unmarked.report.column != fast.report.column ||
        unmarked.output.size() > fast.output.size()) {
      std::abort();
    }
  }
  // A sink that refuses stops the conversion with its report, unless an
  // earlier one stands; what it took is the beginning of the whole output.
  if (refuse_after != std::size_t(-1)) {
    Outcome refused = convert(document, options, false, refuse_after);
    if (fast.output.size() > refuse_after) {
      bool write_report = refused.report.kind == polytag::ReportKind::write_failed;
      if (refused.done || !(write_report || refused.report.kind == fast.report.kind)) std::abort();
    }
    if (fast.output.compare(0, refused.output.size(), refused.output) != 0) std::abort();
  }
  return 0;
}
