/*
 * Turns a document's findings into the code actions an editor offers. code_actions makes one quick
 * fix for each fix of a finding that touches the range, then a single action for all of them. That
 * one goes through fix_all_edits, which has fixed_text check and fix in rounds and shapes the
 * edits by the number of rounds. The quick fixes and the one-round case use doc.findings, so these
 * must belong to the present doc.text; fixed_text checks the text anew.
 */
#include "lsp/fix_all.h"

#include <algorithm>

#include "lsp/fixes.h"
#include "lsp/protocol.h"

using nlohmann::json;

namespace {

// A fix that uncovers another (marks moved onto a letter that then shows its
// own slip) is found in the next round; each round fixes at least one.
constexpr int most_rounds = 8;

// A kind asked for covers the kinds below it: source.fixAll matches source.fixAll.polytag, whose
// first 14 characters are source.fixAll and a dot. The dot keeps a mere common beginning from
// matching.
bool wanted(const std::vector<std::string>& only, const std::string& kind) {
  if (only.empty()) return true;
  return std::any_of(only.begin(), only.end(), [&](const std::string& k) {
    return kind == k || kind.compare(0, k.size() + 1, k + ".") == 0;
  });
}

json edit_json(const std::string& uri, const json& edits) { return {{"changes", {{uri, edits}}}}; }

// The start is taken in a statement of its own, since C++ leaves open the order in which a call's
// arguments are evaluated and place is not const.
json text_edit(PositionWriter& place, std::size_t begin, std::size_t end, const std::string& text) {
  Position from = place(begin);
  return {{"range", range_json(from, place(end))}, {"newText", text}};
}

std::vector<Fix> all_fixes(const std::vector<Finding>& findings) {
  std::vector<Fix> fixes;
  for (const Finding& f : findings)
    fixes.insert(fixes.end(), f.fixes.begin(), f.fixes.end());
  return fixes;
}

std::string title(std::string_view text, const Fix& fix) {
  return "Write '" + fix.text + "' for '" +
         std::string(text.substr(fix.begin, fix.end - fix.begin)) + "'";
}

// The edits of fix all: each fix as it is when one round was enough; else
// one edit from the first byte that changed to the last.
json fix_all_edits(const Document& doc, const Settings& settings, polytag::ColumnUnit unit) {
  PositionWriter place(doc.text, doc.lines, unit);
  json edits = json::array();
  int rounds = 0;
  std::string fixed = fixed_text(doc.text, doc.reading, settings, rounds);
  // After one round the fixes have offsets in doc.text and can stand as separate edits. Those of a
  // second round have offsets in the text already fixed, which the editor does not have, so the
  // two whole texts are compared instead.
  if (rounds <= 1) {
    std::vector<Fix> fixes = all_fixes(doc.findings);
    std::sort(fixes.begin(), fixes.end(),
              [](const Fix& a, const Fix& b) { return a.begin < b.begin; });
    std::size_t end = 0;
    for (const Fix& f : fixes) {
      if (f.begin < end) continue;  // as apply_fixes leaves it out
      edits.push_back(text_edit(place, f.begin, f.end, f.text));
      end = f.end;
    }
    return edits;
  }
  std::string_view old_text = doc.text;
  std::size_t head = 0;
  while (head < old_text.size() && head < fixed.size() && old_text[head] == fixed[head])
    ++head;
  // The tail may not reach back into the head, in either text. From abcd to abXcd the head is 2
  // and the tail 2, so X is inserted at [2, 2); from aa to aaa the head is 2 and the tail 0, so
  // one a is added at the end.
  std::size_t tail = 0;
  while (tail < old_text.size() - head && tail < fixed.size() - head &&
         old_text[old_text.size() - 1 - tail] == fixed[fixed.size() - 1 - tail])
    ++tail;
  // Whole characters: the edit starts and ends on a character's first byte.
  while (head > 0 && (static_cast<unsigned char>(old_text[head]) & 0xc0) == 0x80)
    --head;
  while (tail > 0 && (static_cast<unsigned char>(old_text[old_text.size() - tail]) & 0xc0) == 0x80)
    --tail;
  edits.push_back(text_edit(place, head, old_text.size() - tail,
                            fixed.substr(head, fixed.size() - tail - head)));
  return edits;
}

}  // namespace

std::string fixed_text(std::string_view text, Reading reading, const Settings& settings,
                       int& rounds) {
  std::string fixed(text);
  // On return rounds counts the rounds that applied a fix: 0 when there was none to apply, and
  // most_rounds when the limit ended the loop.
  for (rounds = 0; rounds < most_rounds; ++rounds) {
    std::size_t applied = 0;
    std::string next =
        apply_fixes(fixed, all_fixes(check_document(fixed, reading, settings)), applied);
    if (applied == 0) break;
    fixed = std::move(next);
  }
  return fixed;
}

json code_actions(const std::string& uri, const Document& doc, const Settings& settings,
                  polytag::ColumnUnit unit, Position from, Position to,
                  const std::vector<std::string>& only) {
  json actions = json::array();
  std::size_t begin = offset_of(doc.text, doc.lines, from, unit);
  std::size_t end = offset_of(doc.text, doc.lines, to, unit);
  if (wanted(only, "quickfix")) {
    PositionWriter place(doc.text, doc.lines, unit);
    for (const Finding& f : doc.findings) {
      // Both ends count as touching: for a finding at [4, 7) a cursor at 7 still gets its fixes,
      // as does one at 4.
      if (f.fixes.empty() || f.begin > end || begin > f.end) continue;
      for (const Fix& fix : f.fixes) {
        json edits = json::array({text_edit(place, fix.begin, fix.end, fix.text)});
        actions.push_back({{"title", title(doc.text, fix)},
                           {"kind", "quickfix"},
                           {"diagnostics", json::array({diagnostic_json(uri, f, place)})},
                           {"isPreferred", f.fixes.size() == 1},
                           {"edit", edit_json(uri, edits)}});
      }
    }
  }
  bool any = std::any_of(doc.findings.begin(), doc.findings.end(),
                         [](const Finding& f) { return !f.fixes.empty(); });
  // The test of any comes first, so that a document without fixes is not checked again by
  // fix_all_edits.
  if (any && wanted(only, fix_all_kind)) {
    actions.push_back({{"title", "Fix all of polytag's certain fixes"},
                       {"kind", fix_all_kind},
                       {"edit", edit_json(uri, fix_all_edits(doc, settings, unit))}});
  }
  return actions;
}
