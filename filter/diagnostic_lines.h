// Reports and warnings in the form that compilers use and editors parse:
// FILE:LINE:COL: error: MESSAGE, FILE:LINE:COL: warning: MESSAGE [name], and
// FILE:LINE:COL: note: MESSAGE after the line that it says more about. The
// column is that of the character the line names.
#pragma once

#include <cstdint>
#include <string>

#include "engine/polytag.h"

// One line, with its line end; the message as shown_message words it. The
// column is in bytes, or `column` where the caller counts another unit.
std::string diagnostic_line(const polytag::Note& note);
std::string diagnostic_line(const polytag::Note& note, std::int64_t column);
