// libFuzzer target: polytag-filter's columns in characters
// (--column-unit=char). Arbitrary bytes go through the filter's copying
// source in reads of an input-chosen size, as a check and as the way back,
// and every note's column read back from the copy is the one that
// convert_column gives on its line of the whole document. The note sink
// refuses a note at an input-chosen point, so that a run ends anywhere.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/polytag.h"
#include "filter/character_columns.h"
#include "tests/memory_io.h"

namespace {

struct Run {
  std::string_view document;
  CharacterColumns* columns;
  std::size_t refuse_at;
  std::size_t seen = 0;
};

// The line of `document` that holds place `line`, without its line end.
std::string_view line_of(std::string_view document, std::int64_t line) {
  std::size_t start = 0;
  for (std::int64_t l = 1; l < line && start <= document.size(); ++l) {
    std::size_t end = document.find('\n', start);
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
  std::string_view rest = document.substr(start);
  return rest.substr(0, rest.find('\n'));
}

bool note(void* context, const polytag::Note& n) {
  auto& run = *static_cast<Run*>(context);
  if (run.seen++ == run.refuse_at) return false;
  polytag::Place at = polytag::place_of(n);
  std::int64_t expected =
      polytag::convert_column(line_of(run.document, at.line), at.column, polytag::ColumnUnit::byte,
                              polytag::ColumnUnit::character);
  if (run.columns->column_of(at) != expected) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view document(reinterpret_cast<const char*>(data) + 2, size - 2);
  polytag::Options options;
  options.notation =
      data[0] & 1 ? polytag::NotationKind::extended : polytag::NotationKind::standard;
  polytag::Converter converter(options);
  CharacterColumns columns;
  MemorySource in{document, 1 + data[1] % 97u};
  if (!columns.start(in.source("doc.txt"))) return 0;
  Run run{document, &columns, static_cast<std::size_t>(data[0] >> 1)};
  polytag::NoteSink notes{note, &run, "notes"};
  if (data[0] & 0x80) {
    MemorySink out;
    converter.reverse(columns.source(), out.sink("out"), &notes);
  } else {
    converter.check(columns.source(), notes);
  }
  return 0;
}
