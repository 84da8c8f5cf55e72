// Keys whose output depends on context: quotation marks by parity, signs
// typed twice, and sigma by the character after it.
#pragma once

#include <string_view>

// What a double quote writes, by quote_parity: an opening, then a closing mark.
inline constexpr std::string_view quote_marks[2] = {"&ldquo;", "&rdquo;"};

// s is medial before a letter or one of the followers, final otherwise.
inline constexpr std::string_view medial_sigma = "&sigma;";
inline constexpr std::string_view final_sigma = "&sigmaf;";
inline constexpr std::string_view sigma_followers = "<>\\/^=|[]{}";

// Keys that write one sign when they are typed twice, and themselves when once.
struct PairKey {
  int key;
  std::string_view pair_output;
};
inline constexpr PairKey pair_keys[] = {
    {'-', "&ndash;"},   // en dash
    {'[', "&#x301A;"},  // left white square bracket
    {']', "&#x301B;"},  // right white square bracket
    {'{', "&#x2329;"},  // left-pointing angle bracket
    {'}', "&#x232A;"},  // right-pointing angle bracket
};

void on_quote();
void on_hyphen();
void on_open_bracket();
void on_close_bracket();
void on_open_brace();
void on_close_brace();
void on_sigma();
