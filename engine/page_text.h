// Where a page's text stands, read forward through the bytes that a
// conversion copies, for --mark-lang: a section is wrapped in a span only
// where it is certain that a browser puts it in the page's text. Where the
// reading cannot tell (an odd construct, foreign content it may have left),
// it says no: a section left unwrapped shows the same, only without its
// language.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace polytag {

struct PageText {
  enum class State : std::uint8_t {
    data,
    tag_open,      // after '<'
    end_tag_open,  // after "</"
    tag_name,
    before_attribute,
    attribute_name,
    after_attribute_name,
    before_value,
    value_double,
    value_single,
    value_unquoted,
    self_closing,  // after '/' in a tag
    markup_open,   // after "<!"
    comment,
    bogus_comment,  // up to the next '>'
    raw_text,       // script, style, title, textarea ...: up to its end tag
    cdata,          // in foreign content, up to "]]>"
    no_more_text,   // plaintext, or a reading lost: nothing further is certain
  };
  State state = State::data;

  // The tag being read: its name and the attribute's, lower case and cut
  // short (a longer one is none that matters), and the attribute's value.
  static constexpr std::size_t name_room = 16;
  char name[name_room] = {};
  std::uint8_t name_size = 0;
  char attribute[name_room] = {};
  std::uint8_t attribute_size = 0;
  char value[name_room] = {};
  std::uint8_t value_size = 0;
  bool end_tag = false;
  bool has_lang = false;  // the tag has lang or xml:lang
  bool says_grc = false;  // ... and one of them is "grc"

  // Only white space since a start tag that says lang="grc".
  bool after_grc = false;
  // The open elements that can say the language of a section in them: each
  // span, and each other element that says one, innermost last. Past
  // `most_open` they are only counted, and in them nothing is certain.
  struct Open {
    char name[name_room] = {};
    std::uint8_t name_size = 0;
    bool has_lang = false, says_grc = false;
  };
  static constexpr std::uint32_t most_open = 64;
  Open open[most_open];
  std::uint32_t opened = 0;
  // Open svg and math elements: foreign content while either is open.
  std::uint32_t open_svg = 0, open_math = 0;
  bool foreign() const { return open_svg > 0 || open_math > 0; }
  // After "<!", in CDATA and in raw text, the bytes of the opening (one of
  // `markup`), of "]]>" or of the end tag "</name" matched so far; in a
  // comment, where it stands.
  std::uint8_t matched = 0;
  std::string_view markup;
  enum : std::uint8_t {
    in_comment,
    comment_start,
    comment_start_dash,
    end_dash,
    end,
    end_bang,
    closed
  };
};

// Reads bytes of the page that are copied as they are.
void read_page_text(PageText& p, const unsigned char* bytes, std::size_t size);
void read_page_byte(PageText& p, int c);

// At a section's opening '$': whether the section stands in the page's
// text, follows no start tag that says lang="grc" and stands in no span
// whose language is grc (as the way back leaves a wrapped section); the
// reading then
// takes the section's Greek as the bytes it stands among.
bool wrap_section(PageText& p);

}  // namespace polytag
