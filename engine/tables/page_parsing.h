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

}  // namespace polytag
