// How a browser reads a page, as far as the way back needs to know it: the
// elements whose content it decodes no references in, and the attributes
// whose values are URLs. The names are in lower case, as a browser's
// tokenizer folds them.
#pragma once

#include <string_view>

namespace polytag {

// Content up to the element's end tag, nothing decoded in it (noscript's,
// with scripting on, as in every browser that a page is written for).
inline constexpr std::string_view raw_text_elements[] = {
    "script", "style", "xmp", "iframe", "noembed", "noframes", "noscript",
};

// Everything after its start tag is text, nothing decoded.
inline constexpr std::string_view plain_text_element = "plaintext";

// The attributes whose values are URLs, or lists of them: a link's bytes
// are what it points to, so they are never rewritten, though a browser
// decodes references in them.
inline constexpr std::string_view url_attributes[] = {
    "action", "archive",  "background", "cite",   "classid",  "codebase",
    "data",   "dynsrc",   "formaction", "href",   "icon",     "imagesrcset",
    "itemid", "itemtype", "longdesc",   "lowsrc", "manifest", "ping",
    "poster", "profile",  "src",        "srcset", "usemap",   "xlink:href",
};

// The HTML start tags that end foreign content; font does too, with one
// of font_breakout_attributes.
inline constexpr std::string_view foreign_breakout_elements[] = {
    "b",      "big",  "blockquote", "body",  "br",   "center", "code",    "dd",   "dl",
    "div",    "dt",   "em",         "embed", "h1",   "h2",     "h3",      "h4",   "h5",
    "h6",     "head", "hr",         "i",     "img",  "li",     "listing", "menu", "meta",
    "nobr",   "ol",   "p",          "pre",   "ruby", "s",      "small",   "span", "strong",
    "strike", "sub",  "sup",        "table", "tt",   "u",      "ul",      "var",
};

inline constexpr std::string_view font_breakout_attributes[] = {"color", "face", "size"};

// The elements of SVG and MathML whose content is HTML again.
inline constexpr std::string_view html_integration_points[] = {
    "foreignobject", "desc", "title", "mi", "mo", "mn", "ms", "mtext",
};

// HTML's elements without an end tag.
inline constexpr std::string_view void_elements[] = {
    "area",  "base", "br",   "col",    "embed", "hr",  "img",
    "input", "link", "meta", "source", "track", "wbr",
};

}  // namespace polytag
