// What of a document is checked, as the program that reads it would read
// it: a page whole, as polytag reads it; in Markdown only what the pandoc
// filter converts, each piece as the filter hands it to polytag-filter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class Reading { page, markdown, none };

// One piece: the text checked, and for each run of it the document's bytes
// it came from. A '$' put around a piece stands for the delimiter before it.
struct Piece {
  struct Run {
    std::size_t checked, document, size;
    bool copied;  // the document's own bytes, not a '$' put around them
  };
  std::string text;
  std::vector<Run> runs;
  bool block = false;  // a block or a div, whose section crosses lines by design

  void copy(std::string_view document, std::size_t begin, std::size_t end);
  void put(char c, std::size_t document_place);
  std::size_t document_offset(std::size_t checked) const;
  // Whether the checked bytes [begin, end) are the document's own, copied in one run.
  bool copied(std::size_t begin, std::size_t end) const;
};

// The pieces of a Markdown text that carry the class grc: `...`{.grc} and
// [...]{.grc} spans, fenced code blocks and fenced divs.
std::vector<Piece> markdown_pieces(std::string_view text);
