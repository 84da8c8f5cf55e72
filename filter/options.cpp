/*
 * Turns argv into an Options value or the text of the first usage error. parse_options walks the
 * arguments once: it matches the plain flags itself, then tries column_unit_option, then
 * engine_option, and what none of them takes is an unknown option. Both helpers get the index i by
 * reference and move it on when the value is the next argument. Options that do not go together
 * are looked for after the loop, so their order on the command line does not matter.
 */
#include "filter/options.h"

#include <cstring>

// A const array at namespace scope has internal linkage unless an earlier declaration says extern,
// so the header's declaration is what lets other sources link to this text.
const char usage_text[] =
    "Usage: polytag-filter [--to=html|utf8|xml] [--nfc|--nfd] [--notation=NAME]\n"
    "                      [--elision=MARK] [--mark-lang] [FILE...]\n"
    "       polytag-filter --check [--strict] [-Wno-NAME...] [--notation=NAME] [FILE...]\n"
    "       polytag-filter --reverse [--strict] [--notation=NAME] [--elision=MARK] [FILE...]\n"
    "       polytag-filter --help | --version\n"
    "\n"
    "Converts the Greek typed between '$' signs in the files (standard input\n"
    "when there are none, or for '-'), as polytag does, and writes one stream\n"
    "to standard output.\n"
    "\n"
    "  --to=html   Greek as HTML character references, as polytag writes it (default)\n"
    "  --to=utf8   Greek as UTF-8 characters\n"
    "  --to=xml    Greek as references that XML knows: numeric ones only\n"
    "  --nfc       Greek in Unicode NFC: tonos in place of oxia, and the angle\n"
    "              brackets U+3008 and U+3009\n"
    "  --nfd       Greek in Unicode NFD: every letter apart from its marks\n"
    "  --notation=extended\n"
    "              also macron, breve and dot below, the numeral signs, the\n"
    "              archaic letters, the koronis and the brackets of editions\n"
    "  --notation=standard\n"
    "              the notation polytag reads (default)\n"
    "  --elision=psili|apostrophe|koronis|modifier\n"
    "              what ' writes: U+1FBF (default), U+2019, U+1FBD or U+02BC;\n"
    "              with --reverse, that mark after a Greek letter is written '\n"
    "  --mark-lang each section in the page's text inside <span lang=\"grc\">\n"
    "  --check     write no conversion; report every error and every warning\n"
    "  --reverse   the way back: Greek as UTF-8 or references to the notation\n"
    "  --strict    with --check or --reverse: exit 1 after a warning, as after an error\n"
    "  -Wno-NAME   with --check: leave out the warning NAME (or NAME,NAME...)\n"
    "  --column-unit=byte\n"
    "              report columns in bytes of the UTF-8 line, as Vim reads them (default)\n"
    "  --column-unit=char\n"
    "              report columns in characters, as editors that count them read them\n"
    "  --help      show this and exit\n"
    "  --version   show the version and exit\n"
    "  --          the arguments after it are files\n"
    "\n"
    "Exit status: 0 success, 1 a mistake in a document (or, with --strict, a\n"
    "warning), 2 a usage error or a file that cannot be read or written.\n"
    "See polytag-filter(1).\n";

namespace {

// --column-unit is the filter's own, not the engine's: it says how the
// report lines count, which the packages choose by the type of the text.
// A row like the table's, so that its errors are in the table's words.
constexpr polytag::OptionValue column_units[] = {{"byte", "bytes"}, {"char", "characters"}};
// The setter does nothing because the choice is not kept in polytag::Options: column_unit_option
// reads the value itself. The 2 is the length of column_units and must grow with it.
const polytag::OptionRow column_unit{"column-unit",
                                     "Columns in",
                                     polytag::OptionKind::choice,
                                     {column_units, 2},
                                     [](polytag::Options&, std::size_t) {}};

// --column-unit=UNIT or --column-unit UNIT; false for another argument.
bool column_unit_option(Options& o, int argc, char** argv, int& i) {
  std::string arg = argv[i];
  const std::string shown = "--column-unit";
  std::string value;
  // The '=' is part of the comparison, so --column-units=char is not taken for this option. In
  // --column-unit=char the first 14 characters match and substr(14) leaves char.
  if (arg.compare(0, shown.size() + 1, shown + "=") == 0) {
    value = arg.substr(shown.size() + 1);
  } else if (arg != shown) {
    return false;
  } else if (i + 1 == argc) {
    o.error = polytag::value_needed(column_unit, shown);
    return true;
  } else {
    value = argv[++i];
  }
  // set_option is called for its error text alone, so it gets an Options that is thrown away.
  // After a bad value character_columns is merely false, and the error ends the parse.
  polytag::Options unused;
  o.error = polytag::set_option(unused, column_unit, value, shown);
  o.character_columns = value == "char";
  return true;
}

// --NAME=VALUE, --NAME VALUE, or for a switch --NAME alone: an option of
// the engine's table. False when `arg` names none of them.
bool engine_option(Options& o, int argc, char** argv, int& i, bool& given_form,
                   bool& given_elision) {
  std::string arg = argv[i];
  std::size_t equals = arg.find('=');
  // In --to=html the '=' is at 4, so the name is the 4 - 2 = 2 characters from 2 on: to. Without a
  // '=' the name runs to the end of the argument.
  std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
  const polytag::OptionRow* row = polytag::find_option(name);
  if (!row || (row->kind == polytag::OptionKind::switch_ && equals != std::string::npos)) {
    return false;
  }
  std::string shown = "--" + name;
  // The option is set on a copy, so a value that fails leaves o.engine as it was.
  polytag::Options set = o.engine;
  if (row->kind == polytag::OptionKind::switch_) {
    o.error = polytag::set_option(set, *row, "true", shown);
  } else if (equals != std::string::npos) {
    o.error = polytag::set_option(set, *row, arg.substr(equals + 1), shown);
  } else if (i + 1 == argc) {
    o.error = polytag::value_needed(*row, shown);
  } else {
    o.error = polytag::set_option(set, *row, argv[++i], shown);
  }
  if (o.error.empty()) {
    o.engine = set;
    // The form of a conversion, which no other mode writes.
    if (name == "to" || name == "nfc") given_form = true;
    if (name == "elision") given_elision = true;
  }
  return true;
}

}  // namespace

Options parse_options(int argc, char** argv) {
  Options o;
  // These two record that an option was typed, which the engine's values cannot tell when the
  // typed value is the default, as with --to=html.
  bool given_form = false;
  bool given_elision = false;
  bool only_files = false;
  // The loop ends at the first error, so a later argument cannot overwrite it. --help and
  // --version do not end it: a mistake after them is still reported.
  for (int i = 1; i < argc && o.error.empty(); ++i) {
    std::string arg = argv[i];
    // An empty argument counts as a file too, and so does --check after a '--'. The pointers
    // stored are argv's own, so argv must outlive the Options.
    if (only_files || arg == "-" || arg.compare(0, 1, "-") != 0) {
      o.files.push_back(argv[i]);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--check") {
      o.check = true;
    } else if (arg == "--reverse") {
      o.reverse = true;
    } else if (arg.compare(0, 5, "-Wno-") == 0) {
      o.error = polytag::silence_warnings(o.engine, arg.substr(5));
      o.silences = true;
    } else if (arg == "--strict") {
      o.strict = true;
    } else if (arg == "--help") {
      o.help = true;
    } else if (arg == "--version") {
      // The two dashes are tested before engine_option is called, because it drops the first two
      // characters of the argument without looking at them.
      o.version = true;
    } else if (!column_unit_option(o, argc, argv, i) &&
               (arg.compare(0, 2, "--") != 0 ||
                !engine_option(o, argc, argv, i, given_form, given_elision))) {
      o.error = polytag::unknown_option(arg);
    }
  }
  if (o.error.empty()) o.error = polytag::options_conflict(o.engine, "--");
  if (o.error.empty() && (o.check || o.reverse) && o.engine.form.nfd) {
    o.error = std::string(o.check ? "'--check' writes no conversion"
                                  : "'--reverse' writes the notation") +
              ": it takes no '--nfd'";
  }
  // --elision is refused here but not with --reverse, where it says which mark is written back as
  // '.
  if (o.error.empty() && o.check && (given_elision || o.engine.mark_lang)) {
    o.error = "'--check' writes no conversion: it takes no '--elision' or '--mark-lang'";
  }
  if (o.error.empty() && o.reverse && o.engine.mark_lang) {
    o.error = "'--reverse' writes the notation: it takes no '--mark-lang'";
  }
  if (o.error.empty() && o.check && given_form) {
    o.error = "'--check' writes no conversion: it takes no '--to' or '--nfc'";
  }
  // --check together with --reverse is refused here; the tests above need a third option to fail.
  if (o.error.empty() && o.reverse && (given_form || o.check)) {
    o.error = "'--reverse' writes the notation: it takes no '--to', '--nfc' or '--check'";
  }
  if (o.error.empty() && o.silences && !o.check) {
    o.error = "'-Wno-NAME' silences a warning of '--check', which is not given";
  }
  if (o.error.empty() && o.strict && !o.check && !o.reverse) {
    o.error = "'--strict' counts warnings, which only '--check' and '--reverse' give";
  }
  return o;
}
