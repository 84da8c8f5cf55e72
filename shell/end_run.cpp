/*
 * Ends the process through std::exit, so atexit handlers run and open streams are flushed.
 */
#include <cstdlib>

#include "shell/diagnostics.h"

void end_run(int status) { std::exit(status); }
