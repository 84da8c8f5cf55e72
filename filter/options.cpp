#include "filter/options.h"

#include <cstring>
#include <iterator>

const char usage_text[] =
    "Usage: polytag-filter [--to=html|utf8|xml] [--nfc|--nfd] [--notation=NAME]\n"
    "                      [--elision=MARK] [--mark-lang] [FILE...]\n"
    "       polytag-filter --check [--strict] [--notation=NAME] [FILE...]\n"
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
    "  --help      show this and exit\n"
    "  --version   show the version and exit\n"
    "  --          the arguments after it are files\n"
    "\n"
    "Exit status: 0 success, 1 a mistake in a document (or, with --strict, a\n"
    "warning), 2 a usage error or a file that cannot be read or written.\n"
    "See polytag-filter(1).\n";

namespace {

bool set_form(Options& o, const std::string& value) {
  if (value == "html" || value == "xml") {
    o.form.utf8 = false;
    o.form.xml = value == "xml";
  } else if (value == "utf8") {
    o.form.utf8 = true;
    o.form.xml = false;
  } else {
    o.error = "'--to' takes 'html', 'utf8' or 'xml', not '" + value + "'";
    return false;
  }
  return true;
}

constexpr const char* elision_names[] = {"psili", "apostrophe", "koronis", "modifier"};

bool set_elision(Options& o, const std::string& value) {
  for (std::size_t i = 0; i < std::size(elision_names); ++i) {
    if (value == elision_names[i]) {
      o.elision = static_cast<polytag::Elision>(i);
      return true;
    }
  }
  o.error = "'--elision' takes 'psili', 'apostrophe', 'koronis' or 'modifier', not '" + value + "'";
  return false;
}

bool set_notation(Options& o, const std::string& value) {
  if (value == "standard") {
    o.notation = polytag::NotationKind::standard;
  } else if (value == "extended") {
    o.notation = polytag::NotationKind::extended;
  } else {
    o.error = "'--notation' takes 'standard' or 'extended', not '" + value + "'";
    return false;
  }
  return true;
}

}  // namespace

Options parse_options(int argc, char** argv) {
  Options o;
  bool given_form = false;
  bool given_elision = false;
  bool only_files = false;
  for (int i = 1; i < argc && o.error.empty(); ++i) {
    std::string arg = argv[i];
    if (only_files || arg == "-" || arg.compare(0, 1, "-") != 0) {
      o.files.push_back(argv[i]);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--check") {
      o.check = true;
    } else if (arg == "--reverse") {
      o.reverse = true;
    } else if (arg == "--strict") {
      o.strict = true;
    } else if (arg == "--nfc") {
      o.form.nfc = given_form = true;
    } else if (arg == "--nfd") {
      o.form.nfd = true;
    } else if (arg.compare(0, 11, "--notation=") == 0) {
      set_notation(o, arg.substr(11));
    } else if (arg == "--notation") {
      if (i + 1 == argc) {
        o.error = "'--notation' needs 'standard' or 'extended'";
      } else {
        set_notation(o, argv[++i]);
      }
    } else if (arg.compare(0, 10, "--elision=") == 0) {
      given_elision = set_elision(o, arg.substr(10));
    } else if (arg == "--elision") {
      if (i + 1 == argc) {
        o.error = "'--elision' needs 'psili', 'apostrophe', 'koronis' or 'modifier'";
      } else {
        given_elision = set_elision(o, argv[++i]);
      }
    } else if (arg == "--mark-lang") {
      o.mark_lang = true;
    } else if (arg == "--help") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg.compare(0, 5, "--to=") == 0) {
      given_form = set_form(o, arg.substr(5));
    } else if (arg == "--to") {
      if (i + 1 == argc) {
        o.error = "'--to' needs 'html', 'utf8' or 'xml'";
      } else {
        given_form = set_form(o, argv[++i]);
      }
    } else {
      o.error = "unknown option '" + arg + "'";
    }
  }
  if (o.error.empty() && o.form.nfc && o.form.nfd) {
    o.error = "'--nfc' and '--nfd' are two different forms: give one";
  }
  if (o.error.empty() && (o.check || o.reverse) && o.form.nfd) {
    o.error = std::string(o.check ? "'--check' writes no conversion"
                                  : "'--reverse' writes the notation") +
              ": it takes no '--nfd'";
  }
  if (o.error.empty() && o.check && (given_elision || o.mark_lang)) {
    o.error = "'--check' writes no conversion: it takes no '--elision' or '--mark-lang'";
  }
  if (o.error.empty() && o.reverse && o.mark_lang) {
    o.error = "'--reverse' writes the notation: it takes no '--mark-lang'";
  }
  if (o.error.empty() && o.check && given_form) {
    o.error = "'--check' writes no conversion: it takes no '--to' or '--nfc'";
  }
  if (o.error.empty() && o.reverse && (given_form || o.check)) {
    o.error = "'--reverse' writes the notation: it takes no '--to', '--nfc' or '--check'";
  }
  if (o.error.empty() && o.strict && !o.check && !o.reverse) {
    o.error = "'--strict' counts warnings, which only '--check' and '--reverse' give";
  }
  return o;
}
