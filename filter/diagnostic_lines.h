// Reports and warnings in the form that compilers use and editors parse:
// FILE:LINE:COL: error: MESSAGE, or FILE:LINE:COL: warning: MESSAGE [name].
#pragma once

#include <string>

#include "engine/converter_state.h"

// One line, with its line end. The character a diacritic report describes
// is shown as itself when it is printable ASCII, as \xNN otherwise.
std::string diagnostic_line(const Report& report);
