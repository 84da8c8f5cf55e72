// Keys whose output depends on context: quotation marks by parity, signs
// typed twice, and sigma by the character after it.
#pragma once

#include <string_view>

// After s, these keep the sigma medial, as letters do.
constexpr std::string_view sigma_followers = "<>\\/^=|[]{}";

void on_quote();
void on_hyphen();
void on_open_bracket();
void on_close_bracket();
void on_open_brace();
void on_close_brace();
void on_sigma();
