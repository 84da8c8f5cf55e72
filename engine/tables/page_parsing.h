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

// What, after a '<' in a noscript's text, may hold more than the noscript
// for a browser without scripts, which reads that text as markup.
inline constexpr std::string_view noscript_unclear_openings[] = {
    "!",        "script",    "style", "xmp",  "iframe",   "noembed", "noframes", "title",
    "textarea", "plaintext", "svg",   "math", "template", "select",  "table",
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

// Where HTML's rules hold again inside SVG and MathML, by namespace: SVG's
// HTML integration points, and MathML's text integration points
// (annotation-xml is one with an encoding of text/html or
// application/xhtml+xml, html_encodings).
inline constexpr std::string_view svg_html_points[] = {"foreignobject", "desc", "title"};
inline constexpr std::string_view math_text_points[] = {"mi", "mo", "mn", "ms", "mtext"};
inline constexpr std::string_view html_encodings[] = {"text/html", "application/xhtml+xml"};

// HTML's special elements: an end tag that meets one on its way down the
// open elements ends nothing ("any other end tag").
inline constexpr std::string_view special_elements[] = {
    "address",    "applet",   "area",   "article", "aside",     "base",     "basefont", "bgsound",
    "blockquote", "body",     "br",     "button",  "caption",   "center",   "col",      "colgroup",
    "dd",         "details",  "dir",    "div",     "dl",        "dt",       "embed",    "fieldset",
    "figcaption", "figure",   "footer", "form",    "frame",     "frameset", "h1",       "h2",
    "h3",         "h4",       "h5",     "h6",      "head",      "header",   "hgroup",   "hr",
    "html",       "iframe",   "img",    "input",   "keygen",    "li",       "link",     "listing",
    "main",       "marquee",  "menu",   "meta",    "nav",       "noembed",  "noframes", "noscript",
    "object",     "ol",       "p",      "param",   "plaintext", "pre",      "script",   "search",
    "section",    "select",   "source", "style",   "summary",   "table",    "tbody",    "td",
    "template",   "textarea", "tfoot",  "th",      "thead",     "title",    "tr",       "track",
    "ul",         "wbr",      "xmp",
};

// The HTML elements at which an element's scope ends (with the points of
// SVG and MathML, and annotation-xml); button scope adds button.
inline constexpr std::string_view scope_boundaries[] = {
    "applet", "caption", "html", "table", "td", "th", "marquee", "object", "template",
};

// The start tags that end an open p first (in button scope).
inline constexpr std::string_view closing_p[] = {
    "address", "article", "aside",     "blockquote", "center",     "details", "dialog",
    "dir",     "div",     "dl",        "fieldset",   "figcaption", "figure",  "footer",
    "form",    "header",  "hgroup",    "h1",         "h2",         "h3",      "h4",
    "h5",      "h6",      "hr",        "listing",    "main",       "menu",    "nav",
    "ol",      "p",       "plaintext", "pre",        "search",     "section", "summary",
    "table",   "ul",      "xmp",       "li",         "dd",         "dt",
};

// SVG's names in mixed case, folded: an end tag of one in SVG content is
// given its case by Chromium, and then matches no HTML element.
inline constexpr std::string_view svg_mixed_case[] = {
    "altglyph",
    "altglyphdef",
    "altglyphitem",
    "animatecolor",
    "animatemotion",
    "animatetransform",
    "clippath",
    "feblend",
    "fecolormatrix",
    "fecomponenttransfer",
    "fecomposite",
    "feconvolvematrix",
    "fediffuselighting",
    "fedisplacementmap",
    "fedistantlight",
    "fedropshadow",
    "feflood",
    "fefunca",
    "fefuncb",
    "fefuncg",
    "fefuncr",
    "fegaussianblur",
    "feimage",
    "femerge",
    "femergenode",
    "femorphology",
    "feoffset",
    "fepointlight",
    "fespecularlighting",
    "fespotlight",
    "fetile",
    "feturbulence",
    "foreignobject",
    "glyphref",
    "lineargradient",
    "radialgradient",
    "textpath",
};

// The end tags that end their element only when it is in scope, and the
// elements among them that end each other (the headings).
inline constexpr std::string_view scoped_end_tags[] = {
    "address", "applet",  "article", "aside",  "blockquote", "button",   "center",
    "details", "dialog",  "dir",     "div",    "dl",         "fieldset", "figcaption",
    "figure",  "footer",  "form",    "header", "hgroup",     "listing",  "main",
    "marquee", "menu",    "nav",     "object", "ol",         "pre",      "search",
    "section", "summary", "ul",      "li",     "dd",         "dt",
};
inline constexpr std::string_view headings[] = {"h1", "h2", "h3", "h4", "h5", "h6"};

// The formatting elements, whose end tag runs the adoption agency.
inline constexpr std::string_view formatting_elements[] = {
    "a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u",
};

// The start tags in a page's body that open no element of their own.
inline constexpr std::string_view unopened_start_tags[] = {
    "html", "body", "head", "frameset", "frame",
};

// The start tags before which the formatting elements closed meanwhile are
// not opened again (with the tags that end an open p, but for xmp).
inline constexpr std::string_view unreconstructing[] = {
    "address",  "article",  "aside",     "blockquote", "center",     "details",  "dialog",
    "dir",      "div",      "dl",        "fieldset",   "figcaption", "figure",   "footer",
    "form",     "header",   "hgroup",    "h1",         "h2",         "h3",       "h4",
    "h5",       "h6",       "hr",        "listing",    "main",       "menu",     "nav",
    "ol",       "p",        "plaintext", "pre",        "search",     "section",  "summary",
    "table",    "ul",       "li",        "dd",         "dt",         "script",   "style",
    "title",    "noscript", "noframes",  "noembed",    "iframe",     "textarea", "base",
    "basefont", "bgsound",  "link",      "meta",       "template",   "head",     "body",
    "html",     "frameset", "frame",     "caption",    "col",        "colgroup", "tbody",
    "td",       "tfoot",    "th",        "thead",      "tr",         "rb",       "rp",
    "rt",       "rtc",
};

// The elements that put a marker in the list of formatting elements.
inline constexpr std::string_view marker_elements[] = {
    "applet", "marquee", "object", "template", "td", "th", "caption",
};

// A table's parts, whose tags go by a table's rules inside one and open
// nothing outside it (col and colgroup too, as start tags).
inline constexpr std::string_view table_parts[] = {
    "table", "caption", "tbody", "thead", "tfoot", "tr", "td", "th",
};

// HTML's elements without an end tag.
inline constexpr std::string_view void_elements[] = {
    "area", "base",  "basefont", "bgsound", "br",   "col",   "embed",  "hr",    "image",
    "img",  "input", "keygen",   "link",    "meta", "param", "source", "track", "wbr",
};

// The start tags after which the text is read as RCDATA: references
// decoded, no tag but the element's end tag.
inline constexpr std::string_view rcdata_elements[] = {"title", "textarea"};

}  // namespace polytag
