// The words the accent checks know by heart, as the notation spells them
// without accents: each letter's breathing ('>' '<'), diaeresis ('='),
// iota subscript ('|') before it, final sigma as 's'. A word is compared
// with a list in lower case and without its accents (so σφωι and σφωϊ
// differ); τἂν and τἄν keep theirs, since without it they are the crasis τἀν.
#pragma once

#include <string_view>

namespace polytag {

// clang-format off
// Words that lean on the word before them.
inline constexpr std::string_view enclitics[] = {
    // personal pronouns
    "mou", "moi", "me", "meu", "sou", "soi", "se", "seu", "seo", "toi", "o<u", "o<i", "<e", "<eo",
    "e<u", "<eqen", "min", "nin", "sfi", "sfin", "sfisi", "sfisin", "sfe", "sfeas", "sfas",
    "sfewn", "sfwn", "sfwe", "sfwi", "sfw=i", "sfwin", "sfw=in", "sfea",
    // the indefinite pronoun
    "tis", "ti", "tinos", "tini", "tina", "tines", "tinwn", "tisi", "tisin", "tinas", "tine",
    "tinoin", "tou", "t|w", "teu", "teo", "te|w", "tewn", "teoisi", "teoisin",
    // indefinite adverbs, and their Ionic forms
    "pou", "ph", "p|h", "poi", "poqi", "poqen", "pote", "pw", "pws", "kou", "k|h", "koi", "koqi",
    "koqen", "kote", "kw", "kws",
    // the present of 'to be' and 'to say'
    "e>imi", "e>imen", "e>ssi", ">essi", ">esti", ">estin", ">eston", ">esmen", ">este", "e>isi",
    "e>isin", "fhmi", "fhsi", "fhsin", "famen", "fate", "fasi", "fasin", "faton",
    // particles
    "ge", "te", "per", "nu", "nun", "qhn", "ke", "ken", "ra", "<ra",
};
// Compared with their accent.
inline constexpr std::string_view accented_enclitics[] = {"t>\\an", "t>/an"};

// Elided enclitics: no accent of their own, and none on the word before.
inline constexpr std::string_view elided_enclitics[] = {
    "t",     "q",     "g",    "k",   "c",   "<r",  "r",   "m",   "s",   "sf",  "sfw", "pot",
    "poq",   "tin",   ">est", ">esq", "e>is", "e>im", "fhm", "fhs", "fas", "per",
};

// Words that lean on the word after them, and their crasis forms.
inline constexpr std::string_view proclitics[] = {
    "<o",   "<h",   "o<i",  "a<i",  "<a",   ">en",  "e>in", "e>is", ">es",  ">ex",  ">ek",
    "e>i",  "<ws",  "o>u",  "o>uk", "o>uc", "k>an", "k>ak", "k>ax", "k>as", "ke>i", "ke>is",
    "k>hn", "ko>u", "ko>uk", "ko>uc", "c>w", "c>h",  "co>i", "ca>i", "co>u", "t>an", "t>ak",
    "t>ax",
};

// Elided words that rightly carry no accent.
inline constexpr std::string_view unaccented_elided[] = {
    "d",    ">all", "t",    "q",    "g",    "k",    "c",    "m",    "s",    "<r",   "r",
    ">ep",  ">ef",  ">ap",  ">af",  "<up",  "<uf",  "par",  "kat",  "kaq",  "met",  "meq",
    "di",   ">an",  ">amf", ">ant", ">anq", "o>ud", "mhd",  ">hd",  ">id",  "k>ap", "k>af",
    "pot",  "poq",  "tin",  "sf",   "sfw",  "e>is", ">est", ">esq", "fas",  "fhs",  "fhm",
    "e>im", "per",
};

// Words whose acute on the last syllable stays before any word.
inline constexpr std::string_view acute_stays[] = {"tis", "ti", "<inati", "diati"};

// Endings that lean on the word they end, as enclitics do: the part before
// them keeps its own accent.
inline constexpr std::string_view enclitic_suffixes[] = {
    "de",   "ge",   "per",  "te",   "qe",   "tis",  "ti",  "tinos", "tini",  "tina",
    "tines", "tinwn", "tisi", "tisin", "tinas", "tine", "tinoin",
};
// The endings before which a second acute stands: τοιόσδε, οἷόσπερ.
inline constexpr std::string_view second_acute_suffixes[] = {"de", "per", "ge", "te", "qe"};
// ... and elided: ὑμέτερόνδʼ.
inline constexpr std::string_view elided_second_acute_suffixes[] = {"d", "per", "g", "t", "q"};
// Endings whose accent Attic leaves where the older long vowel had it (πόλεως).
// The Attic declension's -εῳ is one of them (ἀξιόχρεῳ, ὁτέῳ, Πηνελέῳ).
inline constexpr std::string_view long_endings[] = {"ews", "ewn", "ew", "e|w"};
// Words that keep an accent the law of limitation would refuse.
inline constexpr std::string_view law_exceptions[] = {"to^isdesi", "to^isdessi"};

// clang-format on

}  // namespace polytag
