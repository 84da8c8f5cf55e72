// The names of HTML's elements, in lower case: a '<' in a section that
// starts one of them in the shape of a tag is most likely markup typed by
// mistake inside the Greek.
#pragma once

#include <string_view>

namespace polytag {

inline constexpr std::string_view html_elements[] = {
    "a",       "abbr",     "address",    "area",       "article",  "aside",    "audio",    "b",
    "base",    "bdi",      "bdo",        "blockquote", "body",     "br",       "button",   "canvas",
    "caption", "cite",     "code",       "col",        "colgroup", "data",     "datalist", "dd",
    "del",     "details",  "dfn",        "dialog",     "div",      "dl",       "dt",       "em",
    "embed",   "fieldset", "figcaption", "figure",     "footer",   "form",     "h1",       "h2",
    "h3",      "h4",       "h5",         "h6",         "head",     "header",   "hgroup",   "hr",
    "html",    "i",        "iframe",     "img",        "input",    "ins",      "kbd",      "label",
    "legend",  "li",       "link",       "main",       "map",      "mark",     "menu",     "meta",
    "meter",   "nav",      "noscript",   "object",     "ol",       "optgroup", "option",   "output",
    "p",       "param",    "picture",    "pre",        "progress", "q",        "rp",       "rt",
    "ruby",    "s",        "samp",       "script",     "search",   "section",  "select",   "slot",
    "small",   "source",   "span",       "strong",     "style",    "sub",      "summary",  "sup",
    "table",   "tbody",    "td",         "template",   "textarea", "tfoot",    "th",       "thead",
    "time",    "title",    "tr",         "track",      "u",        "ul",       "var",      "video",
    "wbr",
};

}  // namespace polytag
