// How a browser reads a page, as far as the way back needs to know it: the
// elements whose content it decodes no references in, the elements that
// begin and end foreign content (SVG and MathML) and the points inside it
// where HTML comes back, and the attributes that hold URLs. The names are
// HTML's parsing rules', in lower case, as a browser's tokenizer folds them.
#pragma once

#include <cstdint>
#include <string_view>

namespace polytag {

// What a start tag of an element means to the tokenizer and tree builder.
enum ElementRole : std::uint16_t {
  raw_text = 1 << 0,         // content up to the end tag, nothing decoded
  escapable_text = 1 << 1,   // content up to the end tag, references decoded
  script_text = 1 << 2,      // raw text with the script's own escapes
  plain_text = 1 << 3,       // everything after it, nothing decoded
  foreign_root = 1 << 4,     // begins SVG or MathML content
  breakout = 1 << 5,         // an HTML start tag that ends foreign content
  void_element = 1 << 6,     // has no end tag and no content
  svg_html_point = 1 << 7,   // in SVG: its content is HTML again
  mathml_text_point = 1 << 8,  // in MathML: its start tags are HTML again
  mathml_glyph = 1 << 9,     // in MathML: stays MathML inside a text point
  annotation_xml = 1 << 10,  // in MathML: HTML inside if its encoding says so
  font_element = 1 << 11,    // breaks out of foreign content with font attributes
};

struct PageElement {
  std::string_view name;
  std::uint16_t roles;
};

// With scripting on, as in every browser that a page is written for,
// noscript's content is raw text.
// clang-format off
inline constexpr PageElement page_elements[] = {
    {"style", raw_text},  {"xmp", raw_text},      {"iframe", raw_text},
    {"noembed", raw_text}, {"noframes", raw_text}, {"noscript", raw_text},
    {"script", script_text}, {"plaintext", plain_text},
    {"textarea", escapable_text}, {"title", escapable_text | svg_html_point},
    {"svg", foreign_root}, {"math", foreign_root},
    {"foreignobject", svg_html_point}, {"desc", svg_html_point},
    {"mi", mathml_text_point}, {"mo", mathml_text_point}, {"mn", mathml_text_point},
    {"ms", mathml_text_point}, {"mtext", mathml_text_point},
    {"mglyph", mathml_glyph}, {"malignmark", mathml_glyph},
    {"annotation-xml", annotation_xml},
    {"font", font_element},
    {"b", breakout}, {"big", breakout}, {"blockquote", breakout}, {"body", breakout},
    {"br", breakout | void_element}, {"center", breakout}, {"code", breakout},
    {"dd", breakout}, {"div", breakout}, {"dl", breakout}, {"dt", breakout},
    {"em", breakout}, {"embed", breakout | void_element}, {"h1", breakout},
    {"h2", breakout}, {"h3", breakout}, {"h4", breakout}, {"h5", breakout},
    {"h6", breakout}, {"head", breakout}, {"hr", breakout | void_element},
    {"i", breakout}, {"img", breakout | void_element}, {"li", breakout},
    {"listing", breakout}, {"menu", breakout}, {"meta", breakout | void_element},
    {"nobr", breakout}, {"ol", breakout}, {"p", breakout}, {"pre", breakout},
    {"ruby", breakout}, {"s", breakout}, {"small", breakout}, {"span", breakout},
    {"strong", breakout}, {"strike", breakout}, {"sub", breakout}, {"sup", breakout},
    {"table", breakout}, {"tt", breakout}, {"u", breakout}, {"ul", breakout},
    {"var", breakout},
    {"area", void_element}, {"base", void_element}, {"basefont", void_element},
    {"bgsound", void_element}, {"col", void_element}, {"frame", void_element},
    {"input", void_element}, {"keygen", void_element}, {"link", void_element},
    {"param", void_element}, {"source", void_element}, {"track", void_element},
    {"wbr", void_element},
};
// clang-format on

// The attributes whose values are URLs, or lists of them: a link's bytes
// are what it points to, so they are never rewritten, though a browser
// decodes references in them.
inline constexpr std::string_view url_attributes[] = {
    "action",   "archive",  "background", "cite",     "classid",  "codebase", "data",
    "dynsrc",   "formaction", "href",     "icon",     "imagesrcset", "itemid", "itemtype",
    "longdesc", "lowsrc",   "manifest",   "ping",     "poster",   "profile",  "src",
    "srcset",   "usemap",   "xlink:href",
};

// The attributes of font that make it break out of foreign content.
inline constexpr std::string_view font_breakout_attributes[] = {"color", "face", "size"};

// The encodings that make a MathML annotation-xml hold HTML.
inline constexpr std::string_view annotation_html_encodings[] = {"text/html",
                                                                 "application/xhtml+xml"};

}  // namespace polytag
