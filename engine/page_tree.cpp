#include "engine/page_tree.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/tables/page_parsing.h"

namespace polytag {

void fold_into(FoldedName& name, int c) {
  if (name.size < FoldedName::capacity) {
    name.bytes[name.size] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  ++name.size;
  name.known = false;
}

namespace {

// Every name that a table here holds, with the tables it is in: one look-up
// a name, where the tables would be read through at every tag.
namespace k {
enum : std::uint32_t {
  special = 1u << 0,
  boundary = 1u << 1,
  closes_p = 1u << 2,
  no_reconstruct = 1u << 3,
  void_element = 1u << 4,
  formatting = 1u << 5,
  marker = 1u << 6,
  table_part = 1u << 7,
  heading = 1u << 8,
  scoped_end = 1u << 9,
  unopened = 1u << 10,
  raw = 1u << 11,
  rcdata = 1u << 12,
  breakout = 1u << 13,
  svg_mixed = 1u << 14,
  svg_point = 1u << 15,
  math_point = 1u << 16,
  own_rules = 1u << 17,
  ends_nothing = 1u << 18,  // br, body and html: their end tags
  mode_shift = 19,          // the insertion mode that the element sets, plus one, or 0
  modes = 7u << mode_shift,
};
}  // namespace k

// The tables' insertion modes, which the open elements decide: the deepest
// HTML element that sets one holds (OpenElement::sets_mode).
enum class Mode : std::uint8_t { body, table, table_body, row, cell, caption, column_group };

struct ModeSetter {
  std::string_view name;
  Mode mode;
};
constexpr ModeSetter mode_setters[] = {
    {"td", Mode::cell},          {"th", Mode::cell},
    {"tr", Mode::row},           {"tbody", Mode::table_body},
    {"thead", Mode::table_body}, {"tfoot", Mode::table_body},
    {"caption", Mode::caption},  {"colgroup", Mode::column_group},
    {"table", Mode::table},      {"template", Mode::body},
    {"html", Mode::body},
};

constexpr std::string_view ending_nothing[] = {"br", "body", "html"};

// A name's first eight bytes as a number, the first the lowest: with its
// size, what the table compares first.
constexpr std::uint64_t prefix_of(const char* bytes, std::size_t size) {
  std::uint64_t k = 0;
  for (std::size_t i = 0; i < size && i < 8; ++i)
    k |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
  return k;
}

// A folded name's, read at once: its bytes beyond its size are masked off.
std::uint64_t prefix_of(const FoldedName& name) {
  static_assert(FoldedName::capacity >= 8);
  std::uint64_t k = 0;
  std::memcpy(&k, name.bytes, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  k = __builtin_bswap64(k);
#endif
  return name.size >= 8 ? k : k & ((std::uint64_t{1} << (8 * name.size)) - 1);
}

struct NameSlot {
  std::string_view name;
  std::uint64_t prefix = 0;
  std::uint32_t flags = 0;
};
constexpr int slot_bits = 9;
constexpr std::size_t name_slots = std::size_t{1} << slot_bits;  // well over the names
struct NameTable {
  NameSlot slot[name_slots];
};

constexpr std::size_t slot_of(std::uint64_t prefix, std::size_t size) {
  return static_cast<std::size_t>(((prefix ^ size) * 0x9e3779b97f4a7c15u) >> (64 - slot_bits));
}

template <std::size_t n>
constexpr void mark(NameTable& t, const std::string_view (&words)[n], std::uint32_t flag) {
  for (std::string_view word : words) {
    std::size_t i = slot_of(prefix_of(word.data(), word.size()), word.size());
    while (!t.slot[i].name.empty() && t.slot[i].name != word)
      i = (i + 1) & (name_slots - 1);
    t.slot[i].name = word;
    t.slot[i].prefix = prefix_of(word.data(), word.size());
    t.slot[i].flags |= flag;
  }
}

// The start tags that html_start_tag and table_start_tag ask for by name.
constexpr std::string_view own_start_rules[] = {
    "a", "xmp", "svg", "math", "li", "dd", "dt", "script", "plaintext", "col", "colgroup", "table",
};
static_assert(own_start_rules[8] == plain_text_element);

constexpr NameTable make_name_table() {
  NameTable t;
  mark(t, own_start_rules, k::own_rules);
  mark(t, special_elements, k::special);
  mark(t, scope_boundaries, k::boundary);
  mark(t, closing_p, k::closes_p);
  mark(t, unreconstructing, k::no_reconstruct);
  mark(t, void_elements, k::void_element);
  mark(t, formatting_elements, k::formatting);
  mark(t, marker_elements, k::marker);
  mark(t, table_parts, k::table_part);
  mark(t, headings, k::heading);
  mark(t, scoped_end_tags, k::scoped_end);
  mark(t, unopened_start_tags, k::unopened);
  mark(t, raw_text_elements, k::raw);
  mark(t, rcdata_elements, k::rcdata);
  mark(t, foreign_breakout_elements, k::breakout);
  mark(t, svg_mixed_case, k::svg_mixed);
  mark(t, svg_html_points, k::svg_point);
  mark(t, math_text_points, k::math_point);
  mark(t, ending_nothing, k::ends_nothing);
  for (const ModeSetter& setter : mode_setters) {
    const std::string_view word[] = {setter.name};
    mark(t, word, static_cast<std::uint32_t>(static_cast<int>(setter.mode) + 1) << k::mode_shift);
  }
  return t;
}
constexpr NameTable name_table = make_name_table();

// The bytes after the first eight, of a name as long as the slot's.
bool same_after_prefix(const NameSlot& slot, const FoldedName& name) {
  for (std::size_t i = 8; i < name.size; ++i) {
    if (slot.name[i] != name.bytes[i]) return false;
  }
  return true;
}

std::uint32_t look_up(const FoldedName& name) {
  if (name.size > FoldedName::capacity) return 0;
  std::uint64_t prefix = prefix_of(name);
  for (std::size_t i = slot_of(prefix, name.size); !name_table.slot[i].name.empty();
       i = (i + 1) & (name_slots - 1)) {
    const NameSlot& slot = name_table.slot[i];
    if (slot.prefix == prefix && slot.name.size() == name.size && same_after_prefix(slot, name)) {
      return slot.flags;
    }
  }
  return 0;
}

std::uint32_t flags_of(const FoldedName& name) {
  if (!name.known) {
    name.tables = look_up(name);
    name.known = true;
  }
  return name.tables;
}

bool has(const FoldedName& name, std::uint32_t flag) { return (flags_of(name) & flag) != 0; }

bool same_name(const FoldedName& a, const FoldedName& b) {
  if (a.size != b.size || prefix_of(a) != prefix_of(b)) return false;
  for (std::size_t i = 8; i < a.size && i < FoldedName::capacity; ++i) {
    if (a.bytes[i] != b.bytes[i]) return false;
  }
  return true;
}

const OpenElement* current(const PageTree& tree) {
  return tree.depth ? &tree.open[tree.depth - 1] : nullptr;
}

bool is_html(const OpenElement& e, std::string_view name) {
  return e.space == Space::html && is_named(e.name, name);
}

bool is_special(const OpenElement& e) { return e.special; }

bool ends_scope(const OpenElement& e, bool button) {
  return e.ends_scope || (button && e.space == Space::html && is_named(e.name, "button"));
}

// Where HTML's rules hold again: an HTML element, or a point of SVG or MathML.
bool html_again(const OpenElement& e) {
  return e.space == Space::html || e.html_point || e.text_point;
}

// The deepest open HTML element named `name` within scope, or depth for none.
std::size_t in_scope(const PageTree& tree, std::string_view name, bool button = false) {
  for (std::size_t i = tree.depth; i-- > 0;) {
    if (is_html(tree.open[i], name)) return i;
    if (ends_scope(tree.open[i], button)) break;
  }
  return tree.depth;
}

void push(PageTree& tree, const FoldedName& name, Space space, const TagFacts& facts);

bool is_open(const PageTree& tree, std::uint32_t id) {
  for (std::size_t i = tree.depth; i-- > 0;) {
    if (tree.open[i].id == id) return true;
  }
  return false;
}

// A marker's element that has ended takes the list's entries after it along.
void clear_closed_markers(PageTree& tree) {
  for (std::size_t i = tree.formatting_size; i-- > 0;) {
    const FormattingEntry& f = tree.formatting[i];
    if (f.marker && !is_open(tree, f.id)) tree.formatting_size = i;
  }
}

void pop_to(PageTree& tree, std::size_t index) {
  if (index >= tree.depth) return;
  tree.depth = index;
  clear_closed_markers(tree);
}

void add_entry(PageTree& tree, const FormattingEntry& entry) {
  if (tree.formatting_size == PageTree::most_formatting) {
    tree.too_deep = true;
    return;
  }
  tree.formatting[tree.formatting_size++] = entry;
}

void remove_entry(PageTree& tree, std::size_t index) {
  std::copy(tree.formatting + index + 1, tree.formatting + tree.formatting_size,
            tree.formatting + index);
  --tree.formatting_size;
}

// A formatting element just opened joins the list; of three like it after
// the last marker, the earliest leaves (like: by name, here).
void add_formatting(PageTree& tree) {
  const OpenElement& e = tree.open[tree.depth - 1];
  std::size_t like = 0, earliest = 0;
  for (std::size_t i = tree.formatting_size; i-- > 0;) {
    const FormattingEntry& f = tree.formatting[i];
    if (f.marker) break;
    if (same_name(f.name, e.name)) ++like, earliest = i;
  }
  if (like >= 3) remove_entry(tree, earliest);
  add_entry(tree, {e.name, e.id, false});
}

// The formatting elements closed since they opened are opened again, in
// their order, before what a start tag opens.
void reconstruct(PageTree& tree) {
  std::size_t from = tree.formatting_size;
  while (from > 0 && !tree.formatting[from - 1].marker &&
         !is_open(tree, tree.formatting[from - 1].id)) {
    --from;
  }
  for (std::size_t i = from; i < tree.formatting_size; ++i) {
    push(tree, tree.formatting[i].name, Space::html, {});
    if (tree.too_deep) return;
    tree.formatting[i].id = tree.open[tree.depth - 1].id;
  }
}

// The entry of the last formatting element named `name` after the last
// marker, or formatting_size for none.
std::size_t formatting_entry(const PageTree& tree, const FoldedName& name) {
  for (std::size_t i = tree.formatting_size; i-- > 0;) {
    if (tree.formatting[i].marker) break;
    if (same_name(tree.formatting[i].name, name)) return i;
  }
  return tree.formatting_size;
}

// The end tags that end nothing in a page's body.
bool ends_nothing(const FoldedName& name) { return has(name, k::ends_nothing); }

// The element that a tag of that name opens in that space, but for its id.
OpenElement element_of(const FoldedName& name, Space space, const TagFacts& facts) {
  // Looked up before the name is copied, so that the element's copy knows it too.
  std::uint32_t flags = flags_of(name);
  OpenElement e;
  e.name = name;
  e.space = space;
  e.has_lang = facts.has_lang;
  e.says_grc = facts.says_grc;
  if (space == Space::svg) e.html_point = flags & k::svg_point;
  if (space == Space::math) {
    e.text_point = flags & k::math_point;
    e.html_point = is_named(name, "annotation-xml") && facts.html_encoding;
  }
  if (space == Space::html) {
    e.special = flags & k::special;
    e.ends_scope = flags & k::boundary;
    e.sets_mode = static_cast<std::uint8_t>(flags >> k::mode_shift);  // the top bits
    e.plain_end = !(flags & (k::formatting | k::ends_nothing));
  } else {
    e.special = e.ends_scope = e.html_point || e.text_point || is_named(name, "annotation-xml");
  }
  return e;
}

void push(PageTree& tree, const OpenElement& element) {
  if (tree.depth == PageTree::most_open) {
    tree.too_deep = true;
    return;
  }
  OpenElement& e = tree.open[tree.depth++];
  e = element;
  e.id = ++tree.last_id;
}

void push(PageTree& tree, const FoldedName& name, Space space, const TagFacts& facts) {
  push(tree, element_of(name, space, facts));
}

// HTML's "any other end tag": the deepest element of that name ends, unless
// a special element stands before it.
void any_other_end_tag(PageTree& tree, const FoldedName& name) {
  for (std::size_t i = tree.depth; i-- > 0;) {
    const OpenElement& e = tree.open[i];
    if (e.space == Space::html && same_name(e.name, name)) return pop_to(tree, i);
    if (is_special(e)) return;
  }
}

void remove_at(PageTree& tree, std::size_t index) {
  std::copy(tree.open + index + 1, tree.open + tree.depth, tree.open + index);
  --tree.depth;
}

// A formatting element's end tag: the adoption agency, as far as the open
// elements go. With no special element after the formatting element, it
// ends with all that is in it; with one, that element and what is in it
// stay open, the formatting element's copy goes in after it, and the agency
// runs again (eight times at most) for the copy.
void formatting_end_tag(PageTree& tree, const FoldedName& name) {
  for (int round = 0; round < 8; ++round) {
    std::size_t entry = formatting_entry(tree, name);
    if (entry == tree.formatting_size) {
      if (round == 0) any_other_end_tag(tree, name);
      return;
    }
    std::uint32_t id = tree.formatting[entry].id;
    std::size_t at = tree.depth;
    for (std::size_t i = tree.depth; i-- > 0;) {
      if (tree.open[i].id == id) {
        at = i;
        break;
      }
      if (ends_scope(tree.open[i], false)) return;
    }
    if (at == tree.depth) {
      if (!is_open(tree, id)) remove_entry(tree, entry);
      return;
    }
    std::size_t block = at + 1;
    while (block < tree.depth && !is_special(tree.open[block]))
      ++block;
    if (block == tree.depth) {
      remove_entry(tree, entry);
      return pop_to(tree, at);
    }
    // Between the two, what is no formatting element leaves the stack.
    OpenElement copy = tree.open[at];
    copy.id = ++tree.last_id;
    tree.formatting[entry].id = copy.id;
    for (std::size_t i = block; i-- > at + 1;) {
      if (formatting_entry(tree, tree.open[i].name) != tree.formatting_size) continue;
      remove_at(tree, i);
      --block;
    }
    remove_at(tree, at);
    --block;
    std::copy_backward(tree.open + block + 1, tree.open + tree.depth, tree.open + tree.depth + 1);
    tree.open[block + 1] = copy;
    ++tree.depth;
  }
}

// ---- tables: which of their insertion modes holds, from the open elements

Mode mode_of(const PageTree& tree) {
  for (std::size_t i = tree.depth; i-- > 0;) {
    const OpenElement& e = tree.open[i];
    if (e.space == Space::html && e.sets_mode) return static_cast<Mode>(e.sets_mode - 1);
  }
  return Mode::body;
}

// The deepest open HTML element named one of `names` in table scope (up to
// a table, a template or html), or depth for none.
template <std::size_t n>
std::size_t in_table_scope(const PageTree& tree, const std::string_view (&names)[n]) {
  for (std::size_t i = tree.depth; i-- > 0;) {
    const OpenElement& e = tree.open[i];
    if (e.space != Space::html) continue;
    if (is_one_of(e.name, names)) return i;
    if (is_named(e.name, "table") || is_named(e.name, "template") || is_named(e.name, "html")) {
      break;
    }
  }
  return tree.depth;
}

constexpr std::string_view table_names[] = {"table"};
constexpr std::string_view section_names[] = {"tbody", "thead", "tfoot"};
constexpr std::string_view row_names[] = {"tr"};
constexpr std::string_view cell_names[] = {"td", "th"};
constexpr std::string_view caption_names[] = {"caption"};

FoldedName folded(std::string_view word) {
  FoldedName name;
  for (char c : word)
    name.bytes[name.size++] = c;
  return name;
}

// A table's own end tags: the element of that name in table scope ends,
// with all in it (a cell's, a row's); none there, the tag ends nothing.
bool table_end_tag(PageTree& tree, const FoldedName& name) {
  if (!has(name, k::table_part)) return false;
  for (std::size_t i = tree.depth; i-- > 0;) {
    const OpenElement& e = tree.open[i];
    if (e.space != Space::html) continue;
    if (same_name(e.name, name)) {
      pop_to(tree, i);
      return true;
    }
    if (is_named(e.name, "table") || is_named(e.name, "template") || is_named(e.name, "html")) {
      break;
    }
  }
  return true;
}

// A table's own start tags where a table's rules hold: what they end, the
// sections and rows they imply, and the element they open. False for a tag
// that goes by the rules of the body.
bool table_start_tag(PageTree& tree, const FoldedName& name, const TagFacts& facts) {
  if (!has(name, k::table_part) && !is_named(name, "col") && !is_named(name, "colgroup")) {
    return false;
  }
  Mode mode = mode_of(tree);
  if (mode == Mode::body) return !is_named(name, "table");  // a table's part outside one: none
  if (mode == Mode::cell || mode == Mode::caption) {
    if (is_named(name, "table")) return false;  // a table in a cell, by the body's rules
    std::size_t at =
        mode == Mode::cell ? in_table_scope(tree, cell_names) : in_table_scope(tree, caption_names);
    pop_to(tree, at);
    mode = mode_of(tree);
  }
  if (mode == Mode::column_group) {
    if (is_named(name, "col")) return true;  // void, in the colgroup
    if (is_html(*current(tree), "colgroup")) pop_to(tree, tree.depth - 1);
    mode = mode_of(tree);
  }
  bool row_level = is_named(name, "td") || is_named(name, "th");
  bool section_level = row_level || is_named(name, "tr");
  if (mode == Mode::row && !row_level) {
    pop_to(tree, in_table_scope(tree, row_names));
    mode = mode_of(tree);
  }
  if (mode == Mode::table_body && !section_level) {
    pop_to(tree, in_table_scope(tree, section_names));
    mode = mode_of(tree);
  }
  std::size_t table = in_table_scope(tree, table_names);
  if (table == tree.depth) return true;
  if (mode == Mode::table) {
    pop_to(tree, table + 1);
    if (is_named(name, "table")) {
      pop_to(tree, table);
      return false;  // the new table, by the body's rules
    }
    if (section_level) push(tree, folded("tbody"), Space::html, facts);
    if (is_named(name, "col")) push(tree, folded("colgroup"), Space::html, facts);
  }
  if (mode_of(tree) == Mode::table_body && row_level) push(tree, folded("tr"), Space::html, facts);
  if (is_named(name, "col")) return true;
  push(tree, name, Space::html, facts);
  if (!tree.too_deep && has(name, k::marker)) {
    add_entry(tree, {name, tree.open[tree.depth - 1].id, true});
  }
  return true;
}

// An end tag by HTML's rules (in a page's body).
void html_end_tag(PageTree& tree, const FoldedName& name) {
  if (mode_of(tree) != Mode::body && table_end_tag(tree, name)) return;
  if (is_named(name, "p")) {
    std::size_t p = in_scope(tree, "p", true);
    if (p < tree.depth) pop_to(tree, p);
    return;
  }
  if (ends_nothing(name)) return;
  if (has(name, k::heading)) {
    for (std::size_t i = tree.depth; i-- > 0;) {
      const OpenElement& e = tree.open[i];
      if (e.space == Space::html && has(e.name, k::heading)) return pop_to(tree, i);
      if (ends_scope(e, false)) return;
    }
    return;
  }
  if (has(name, k::scoped_end)) {
    return pop_to(tree, in_scope(tree, {name.bytes, name.size}, is_named(name, "button")));
  }
  if (is_named(name, "template")) {
    for (std::size_t i = tree.depth; i-- > 0;) {
      if (is_html(tree.open[i], "template")) return pop_to(tree, i);
    }
    return;
  }
  if (has(name, k::formatting)) return formatting_end_tag(tree, name);
  any_other_end_tag(tree, name);
}

bool is_list_item(const FoldedName& name) {
  return is_named(name, "li") || is_named(name, "dd") || is_named(name, "dt");
}

// A list item's start tag ends the open item of its kind (li, or dd and dt),
// unless a special element other than address, div and p stands before it.
void end_list_item(PageTree& tree, bool li) {
  for (std::size_t i = tree.depth; i-- > 0;) {
    const OpenElement& e = tree.open[i];
    bool kin = li ? is_html(e, "li") : (is_html(e, "dd") || is_html(e, "dt"));
    if (kin) return pop_to(tree, i);
    if (is_special(e) && !is_html(e, "address") && !is_html(e, "div") && !is_html(e, "p")) return;
  }
}

// Most start tags reopen the formatting elements closed meanwhile, close
// a p, and open their element: html_start_tag's rules, in their order, for
// a name in none of their other tables, taken at once.
constexpr std::uint32_t plain_flags = k::special | k::boundary | k::closes_p | k::no_reconstruct |
                                      k::scoped_end | k::breakout | k::svg_mixed | k::svg_point |
                                      k::math_point | k::ends_nothing | k::modes;
bool at_once(std::uint32_t flags) { return (flags & ~plain_flags) == 0; }

KnownStart start_of(const FoldedName& name, std::uint32_t flags, KnownStart::Way way,
                    const TagFacts& facts) {
  KnownStart start;
  start.way = way;
  start.li = is_named(name, "li");
  start.reconstructs = !(flags & k::no_reconstruct);
  start.closes_p = flags & k::closes_p;
  start.element = element_of(name, Space::html, facts);
  return start;
}

KnownStart::Way way_of(const FoldedName& name, std::uint32_t flags) {
  if (at_once(flags)) return KnownStart::at_once;
  // A list item goes by the same rules, but for the item it ends: none of
  // html_start_tag's rules between them (for a, svg, math, headings...)
  // takes it.
  if (is_list_item(name) && (flags & ~(plain_flags | k::own_rules)) == 0) {
    return KnownStart::list_item;
  }
  // A table's part outside a table is nothing at all (table_start_tag).
  bool part = (flags & k::table_part) || is_named(name, "col") || is_named(name, "colgroup");
  return part && !is_named(name, "table") ? KnownStart::outside_table : KnownStart::by_start_tag;
}

void start_at_once(PageTree& tree, const KnownStart& start) {
  if (start.reconstructs) reconstruct(tree);
  if (start.closes_p) pop_to(tree, in_scope(tree, "p", true));
  if (start.way == KnownStart::list_item) end_list_item(tree, start.li);
  push(tree, start.element);
}

// A start tag by HTML's rules: the elements it ends, the one it opens, and
// how the text after it is read.
TextKind html_start_tag(PageTree& tree, const FoldedName& name, const TagFacts& facts) {
  const std::uint32_t flags = flags_of(name);
  if (at_once(flags)) {
    start_at_once(tree, start_of(name, flags, KnownStart::at_once, facts));
    return TextKind::data;
  }
  if (table_start_tag(tree, name, facts)) return TextKind::data;
  if (is_named(name, "a") && formatting_entry(tree, name) != tree.formatting_size) {
    formatting_end_tag(tree, name);  // an a inside an a ends it first
    std::size_t entry = formatting_entry(tree, name);
    if (entry != tree.formatting_size) remove_entry(tree, entry);
  }
  if (!(flags & k::no_reconstruct) || is_named(name, "xmp")) reconstruct(tree);
  if (is_named(name, "svg") || is_named(name, "math")) {
    if (!facts.self_closing)
      push(tree, name, is_named(name, "svg") ? Space::svg : Space::math, facts);
    return TextKind::data;
  }
  if (flags & k::unopened) return TextKind::data;
  if (flags & k::closes_p) {
    std::size_t p = in_scope(tree, "p", true);
    if (p < tree.depth) pop_to(tree, p);
  }
  if ((flags & k::heading) && current(tree) && current(tree)->space == Space::html &&
      has(current(tree)->name, k::heading)) {
    --tree.depth;
  }
  if (is_list_item(name)) end_list_item(tree, is_named(name, "li"));
  if (flags & k::void_element) return TextKind::data;
  push(tree, name, Space::html, facts);
  if (tree.too_deep) return TextKind::data;
  if (flags & k::formatting) add_formatting(tree);
  if (flags & k::marker) add_entry(tree, {name, tree.open[tree.depth - 1].id, true});
  if (is_named(name, "script")) return TextKind::script;
  if (flags & k::raw) return TextKind::raw_text;
  if (flags & k::rcdata) return TextKind::rcdata;
  if (is_named(name, plain_text_element)) return TextKind::plain_text;
  return TextKind::data;
}

// Whether a start tag goes by HTML's rules where the tree is now.
bool by_html_rules(const PageTree& tree, const FoldedName& name) {
  const OpenElement* e = current(tree);
  if (!e || e->space == Space::html || e->html_point) return true;
  if (e->text_point) return !is_named(name, "mglyph") && !is_named(name, "malignmark");
  return e->space == Space::math && is_named(e->name, "annotation-xml") && is_named(name, "svg");
}

// Foreign content is left up to where HTML's rules hold again.
void leave_foreign(PageTree& tree) {
  while (tree.depth && !html_again(tree.open[tree.depth - 1]))
    --tree.depth;
}

}  // namespace

bool in_foreign_content(const PageTree& tree) {
  const OpenElement* e = current(tree);
  return e && e->space != Space::html;
}

bool in_html_text(const PageTree& tree) {
  const OpenElement* e = current(tree);
  return !e || e->space == Space::html || e->html_point;
}

KnownStart known_start(const FoldedName& name) {
  std::uint32_t flags = flags_of(name);
  return start_of(name, flags, way_of(name, flags), {});
}

bool start_known(PageTree& tree, const KnownStart& start) {
  const OpenElement* e = current(tree);
  if (start.way == KnownStart::by_start_tag || tree.too_deep ||
      (e && e->space != Space::html && !e->html_point)) {
    return false;  // not by HTML's rules, or not at once: start_tag decides
  }
  if (start.way != KnownStart::outside_table) {
    start_at_once(tree, start);
    return true;
  }
  return mode_of(tree) == Mode::body;
}

TextKind start_tag(PageTree& tree, const FoldedName& name, const TagFacts& facts) {
  if (by_html_rules(tree, name)) return html_start_tag(tree, name, facts);
  if (facts.font_breakout || has(name, k::breakout)) {
    leave_foreign(tree);
    return html_start_tag(tree, name, facts);
  }
  if (!facts.self_closing) push(tree, name, current(tree)->space, facts);
  return TextKind::data;
}

KnownEnd known_end(const FoldedName& name) {
  // html_end_tag's rules before any other end tag's.
  std::uint32_t flags = flags_of(name);
  KnownEnd end;
  end.any_other = !(flags & (k::ends_nothing | k::heading | k::scoped_end | k::formatting)) &&
                  !is_named(name, "p") && !is_named(name, "template");
  end.table_part = flags & k::table_part;
  return end;
}

bool end_known(PageTree& tree, const FoldedName& name, const KnownEnd& end) {
  if (!end.any_other || in_foreign_content(tree)) return false;
  if (end.table_part && mode_of(tree) != Mode::body) return false;
  // end_tag_of's end of the current element is any other end tag's, for an HTML element.
  any_other_end_tag(tree, name);
  return true;
}

void end_current(PageTree& tree) { pop_to(tree, tree.depth - 1); }

void end_tag_of(PageTree& tree, const FoldedName& name) {
  // The end tag of the current HTML element ends it, by each of HTML's
  // rules for end tags but the formatting elements' (and those of br, body
  // and html, which end nothing): most end tags, taken without the rules'
  // walks down the open elements.
  const OpenElement* top = current(tree);
  if (top && top->plain_end && same_name(top->name, name)) return end_current(tree);
  if (!in_foreign_content(tree)) return html_end_tag(tree, name);
  if (is_named(name, "br") || is_named(name, "p")) {
    leave_foreign(tree);
    return html_end_tag(tree, name);
  }
  // The deepest foreign element of that name ends; an HTML element met on
  // the way down takes the tag by HTML's rules. (Chromium gives an SVG name
  // its case first, foreignObject, which then names no HTML element.)
  // Below them all stand the page's html and body.
  for (std::size_t i = tree.depth; i-- > 0;) {
    const OpenElement& e = tree.open[i];
    if (e.space == Space::html) break;
    if (same_name(e.name, name)) return pop_to(tree, i);
  }
  if (current(tree)->space == Space::svg && has(name, k::svg_mixed)) return;
  html_end_tag(tree, name);
}

}  // namespace polytag
