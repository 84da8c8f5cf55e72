#include "lsp/pieces.h"

#include <algorithm>

namespace {

constexpr std::string_view grc_class = ".grc";

// Whether attributes "{.grc #id lang=x}" at `at` name the class; `end` is
// set past the closing brace.
bool names_grc(std::string_view text, std::size_t at, std::size_t& end) {
  if (at >= text.size() || text[at] != '{') return false;
  std::size_t close = text.find('}', at);
  std::size_t line_end = text.find('\n', at);
  if (close == text.npos || close > line_end) return false;
  end = close + 1;
  std::string_view inside = text.substr(at + 1, close - at - 1);
  for (std::size_t i = 0; i < inside.size();) {
    std::size_t word = inside.find_first_not_of(" \t", i);
    if (word == inside.npos) break;
    std::size_t after = std::min(inside.find_first_of(" \t", word), inside.size());
    if (inside.substr(word, after - word) == grc_class) return true;
    i = after;
  }
  return false;
}

// The text as the filter hands it on: a '$' closes the section, is written
// '$$', and opens it again; an empty part gets no section.
Piece piece_of(std::string_view text, std::size_t begin, std::size_t end, bool block) {
  Piece piece;
  piece.block = block;
  std::size_t from = begin;
  for (std::size_t i = begin; i <= end; ++i) {
    if (i < end && text[i] != '$') continue;
    if (i > from) {
      piece.put('$', from - (from > 0 ? 1 : 0));
      piece.copy(text, from, i);
      piece.put('$', i);
    }
    if (i < end) {
      piece.put('$', i);
      piece.put('$', i);
    }
    from = i + 1;
  }
  return piece;
}

struct Line {
  std::size_t begin, end;  // end before the line end
};

std::string_view content(std::string_view text, Line line) {
  return text.substr(line.begin, line.end - line.begin);
}

// A fence of three or more '`' or '~' (or ':' for a div), after at most
// three spaces: its character, its length, and the text after it.
struct Fence {
  char mark = 0;
  std::size_t length = 0;
  std::string_view info;
};

Fence fence_of(std::string_view line) {
  std::size_t indent = line.find_first_not_of(' ');
  if (indent == line.npos || indent > 3) return {};
  char mark = line[indent];
  if (mark != '`' && mark != '~' && mark != ':') return {};
  std::size_t after = std::min(line.find_first_not_of(mark, indent), line.size());
  if (after - indent < 3) return {};
  std::string_view info = line.substr(after);
  std::size_t first = info.find_first_not_of(" \t");
  info = first == info.npos ? std::string_view{} : info.substr(first);
  while (!info.empty() && (info.back() == ' ' || info.back() == '\t' || info.back() == '\r'))
    info.remove_suffix(1);
  return {mark, after - indent, info};
}

// An info string or a div's attributes that give the class: "grc",
// "{.grc}", or "{.grc ...}".
bool info_names_grc(std::string_view info) {
  std::size_t end = 0;
  if (!info.empty() && info.front() == '{') return names_grc(info, 0, end);
  std::size_t word = std::min(info.find_first_of(" \t{"), info.size());
  return info.substr(0, word) == "grc";
}

// Code spans and bracketed spans with the class, in text outside blocks.
void inline_pieces(std::string_view text, std::size_t begin, std::size_t end,
                   std::vector<Piece>& pieces) {
  std::vector<std::size_t> brackets;
  for (std::size_t i = begin; i < end; ++i) {
    char c = text[i];
    if (c == '\\') {
      ++i;
    } else if (c == '\n' && i + 1 < end &&
               text.substr(i + 1).find_first_not_of(" \t\r") == text.substr(i + 1).find('\n')) {
      brackets.clear();  // a blank line ends the paragraph
    } else if (c == '`') {
      std::size_t run = std::min(text.find_first_not_of('`', i), end) - i;
      std::string_view ticks = text.substr(i, run);
      std::size_t close = i + run;
      while ((close = text.find(ticks, close)) < end && close + run < text.size() &&
             text[close + run] == '`')
        close = text.find_first_not_of('`', close);
      if (close >= end) {
        i += run - 1;
        continue;
      }
      std::size_t after = close + run, past = 0;
      if (names_grc(text, after, past)) {
        pieces.push_back(piece_of(text, i + run, close, false));
        after = past;
      }
      i = after - 1;
    } else if (c == '[') {
      brackets.push_back(i);
    } else if (c == ']' && !brackets.empty()) {
      std::size_t open = brackets.back(), past = 0;
      brackets.pop_back();
      if (names_grc(text, i + 1, past)) {
        pieces.push_back(piece_of(text, open + 1, i, false));
        i = past - 1;
      }
    }
  }
}

// Each paragraph of a div: one piece.
void paragraph_pieces(std::string_view text, const std::vector<Line>& lines, std::size_t first,
                      std::size_t last, std::vector<Piece>& pieces) {
  std::size_t start = first;
  for (std::size_t i = first; i <= last; ++i) {
    bool blank =
        i == last || content(text, lines[i]).find_first_not_of(" \t\r") == std::string_view::npos;
    if (!blank) continue;
    if (i > start) pieces.push_back(piece_of(text, lines[start].begin, lines[i - 1].end, true));
    start = i + 1;
  }
}

}  // namespace

void Piece::copy(std::string_view document, std::size_t begin, std::size_t end) {
  runs.push_back({text.size(), begin, end - begin, true});
  text.append(document.substr(begin, end - begin));
}

void Piece::put(char c, std::size_t document_place) {
  runs.push_back({text.size(), document_place, 1, false});
  text += c;
}

std::size_t Piece::document_offset(std::size_t checked) const {
  auto run = std::upper_bound(runs.begin(), runs.end(), checked,
                              [](std::size_t at, const Run& r) { return at < r.checked; });
  if (run == runs.begin()) return runs.empty() ? 0 : runs.front().document;
  --run;
  std::size_t into = checked - run->checked;
  if (run->size == 1) return run->document;  // a '$' of its own stands on its delimiter
  return run->document + std::min(into, run->size);
}

bool Piece::copied(std::size_t begin, std::size_t end) const {
  for (const Run& r : runs) {
    if (r.copied && begin >= r.checked && end <= r.checked + r.size) return true;
  }
  return false;
}

std::vector<Piece> markdown_pieces(std::string_view text) {
  std::vector<Line> lines;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back({at, end > at && text[end - 1] == '\r' ? end - 1 : end});
    at = end + 1;
  }
  std::vector<Piece> pieces;
  std::size_t outside = 0;  // where text outside blocks begins
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Fence open = fence_of(content(text, lines[i]));
    if (!open.mark || (open.mark == ':' && open.info.empty())) continue;
    // The block's last line: a fence of the same mark, as long at least,
    // with nothing after it; divs nest.
    std::size_t close = i + 1, depth = 1;
    for (; close < lines.size(); ++close) {
      Fence f = fence_of(content(text, lines[close]));
      if (f.mark != open.mark || f.length < (open.mark == ':' ? 3 : open.length)) continue;
      if (open.mark == ':' && !f.info.empty()) {
        ++depth;
      } else if (f.info.empty() && --depth == 0) {
        break;
      }
    }
    bool grc = info_names_grc(open.info);
    if (open.mark == ':' && !grc) continue;  // the text of another div is read as any other
    inline_pieces(text, outside, lines[i].begin, pieces);
    std::size_t last = std::min(close, lines.size());
    if (grc && open.mark == ':') {
      paragraph_pieces(text, lines, i + 1, last, pieces);
    } else if (grc && last > i + 1) {
      pieces.push_back(piece_of(text, lines[i + 1].begin, lines[last - 1].end, true));
    }
    outside = last < lines.size() ? lines[last].end : text.size();
    i = last;
  }
  inline_pieces(text, outside, text.size(), pieces);
  // An empty span or block gets no section from the filter, and has no bytes to check.
  pieces.erase(
      std::remove_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.runs.empty(); }),
      pieces.end());
  std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
    return a.runs.front().document < b.runs.front().document;
  });
  return pieces;
}
