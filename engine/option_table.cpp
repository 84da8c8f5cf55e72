// The options that every front end takes by name: one row each, with its
// values and what each value sets. The words of their errors are here too,
// so that polytag-filter and the packages refuse alike.
#include <string>

#include "engine/polytag.h"

namespace polytag {

namespace {

template <class Row, std::size_t n>
constexpr Rows<Row> rows(const Row (&table)[n]) {
  return {table, n};
}

// A value's position is what its row's `set` receives: 0 for html, 1 for utf8, 2 for xml.
constexpr OptionValue forms[] = {
    {"html", "HTML character references"},
    {"utf8", "UTF-8 characters"},
    {"xml", "references that XML knows"},
};
// In the order of Elision.
constexpr OptionValue elisions[] = {
    {"psili", "\u1fbf psili (U+1FBF)"},
    {"apostrophe", "\u2019 apostrophe (U+2019)"},
    {"koronis", "\u1fbd koronis (U+1FBD)"},
    {"modifier", "\u02bc modifier letter (U+02BC)"},
};
// In the order of NotationKind, since the position is cast to it.
constexpr OptionValue notations[] = {
    {"standard", "standard"},
    {"extended", "extended"},
};
// "false" stands first, so that position 1 switches on.
constexpr OptionValue switch_values[] = {{"false", "off"}, {"true", "on"}};

constexpr OptionRow option_rows[] = {
    {"to", "Greek as", OptionKind::choice, rows(forms),
     [](Options& o, std::size_t v) {
       // Both flags are set each time, so a later choice replaces an earlier one: xml after utf8
       // gives v = 2, which clears utf8, and html clears both.
       o.form.utf8 = v == 1;
       o.form.xml = v == 2;
     }},
    {"nfc", "Unicode NFC", OptionKind::switch_, rows(switch_values),
     [](Options& o, std::size_t v) { o.form.nfc = v == 1; }},
    {"nfd", "Unicode NFD", OptionKind::switch_, rows(switch_values),
     [](Options& o, std::size_t v) { o.form.nfd = v == 1; }},
    {"notation", "Notation", OptionKind::choice, rows(notations),
     [](Options& o, std::size_t v) { o.notation = static_cast<NotationKind>(v); }},
    {"elision", "Elision as", OptionKind::choice, rows(elisions),
     [](Options& o, std::size_t v) { o.elision = static_cast<Elision>(v); }},
    {"mark-lang", "lang=\"grc\" around the Greek", OptionKind::switch_, rows(switch_values),
     [](Options& o, std::size_t v) { o.mark_lang = v == 1; }},
};

std::string quoted(std::string_view text) {
  std::string q = "'";
  q += text;
  return q + "'";
}

// "'html' or 'utf8'"; "'a', 'b' or 'c'".
std::string value_words(const OptionRow& row) {
  std::string words;
  for (std::size_t i = 0; i < row.values.size(); ++i) {
    // With three values, i = 1 puts the comma and i = 2, the last, the "or".
    if (i > 0) words += i + 1 == row.values.size() ? " or " : ", ";
    words += quoted(row.values[i].name);
  }
  return words;
}

}  // namespace

Rows<OptionRow> option_table() { return rows(option_rows); }

// The name must match exactly. The row found is part of the constant table, so the pointer stays
// valid; null means that no option has the name.
const OptionRow* find_option(std::string_view name) {
  for (const OptionRow& row : option_rows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// An empty result means success; on an error the options are left as they were. `shown` is the
// option as the user wrote it: for the row "to" shown as "--to", the value "pdf" gives "'--to'
// takes 'html', 'utf8' or 'xml', not 'pdf'".
std::string set_option(Options& options, const OptionRow& row, std::string_view value,
                       std::string_view shown) {
  for (std::size_t i = 0; i < row.values.size(); ++i) {
    if (row.values[i].name == value) {
      row.set(options, i);
      return {};
    }
  }
  return quoted(shown) + " takes " + value_words(row) + ", not " + quoted(value);
}

std::string unknown_option(std::string_view shown) { return "unknown option " + quoted(shown); }

std::string value_needed(const OptionRow& row, std::string_view shown) {
  return quoted(shown) + " needs " + value_words(row);
}

// Each of the two switches is valid alone and neither clears the other, so this is asked once all
// options are set. The prefix makes the names read as the user typed them: "--" gives '--nfc' and
// '--nfd'.
std::string options_conflict(const Options& options, std::string_view prefix) {
  if (options.form.nfc && options.form.nfd) {
    std::string p(prefix);
    return quoted(p + "nfc") + " and " + quoted(p + "nfd") + " are two different forms: give one";
  }
  return {};
}

// Stops at the first error, and the settings before it stay in `options`. A name given twice takes
// its last value. The conflict test also sees what `options` held before the call.
std::string set_options(Options& options, Rows<Setting> settings) {
  for (const Setting& setting : settings) {
    const OptionRow* row = find_option(setting.name);
    std::string error =
        row ? set_option(options, *row, setting.value, setting.name) : unknown_option(setting.name);
    if (!error.empty()) return error;
  }
  return options_conflict(options, "");
}

}  // namespace polytag
