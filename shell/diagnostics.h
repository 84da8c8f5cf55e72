// The one way a run of polytag fails: a report on standard error, then the
// end of the process with status 1, through the ordinary exit path so that
// the exit prompt still runs and the open streams are flushed and closed.
#pragma once

#include <string>

#include "engine/polytag.h"

// "path:line:column " and the message with its value, byte for byte, NUL
// bytes and '%' included; no line end.
std::string report_text(const polytag::Report& report);

// When `failed`, writes the report to standard error and ends the run with
// status 1; otherwise returns at once.
void fatal_if(bool failed, const polytag::Report& report);
