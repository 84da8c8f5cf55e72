// Keys whose output depends on context: quotation marks by parity, signs
// typed twice, and sigma by the character after it.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/converter_state.h"

// What a double quote writes, by quote_parity: an opening, then a closing mark.
inline constexpr std::string_view quote_marks[2] = {"&ldquo;", "&rdquo;"};

// s is medial before a letter or one of the followers, final otherwise.
inline constexpr std::string_view medial_sigma = "&sigma;";
inline constexpr std::string_view final_sigma = "&sigmaf;";
inline constexpr std::string_view sigma_followers = "<>\\/^=|[]{}";

void on_quote(ConverterState& s);
// `key` typed twice writes `pair_output`, a text padded for a fixed-size copy.
void on_pair(ConverterState& s, int key, const char* pair_output, std::size_t size);
void on_sigma(ConverterState& s);
