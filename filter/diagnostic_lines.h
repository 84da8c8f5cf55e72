// Reports and warnings in the form that compilers use and editors parse:
// FILE:LINE:COL: error: MESSAGE, or FILE:LINE:COL: warning: MESSAGE [name].
#pragma once

#include <string>

#include "engine/polytag.h"

// One line, with its line end; the message as shown_message words it.
std::string diagnostic_line(const polytag::Note& note);
