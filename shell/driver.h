// The batch of files named on the command line, and the prompt that ends every run.
#pragma once

#include <string>

// The name of the file that converting `input_path` writes: the argument cut
// at its last '.', then ".html".
void output_name(const char* input_path, std::string& name);

// Shows the closing prompt and waits for one line on standard input.
void exit_prompt();
