// One file of the batch that main.cpp runs: its output's name and its
// conversion, with a report that ends the run; and the prompt that ends every run.
#pragma once

#include <string>

#include "engine/polytag.h"

// The name of the file that converting `input_path` writes: the argument cut
// at its last '.', then ".html".
void output_name(const char* input_path, std::string& name);

// Converts the file `input_path` into `output_path` with the run's
// converter, and closes both; does not return after a report.
void convert_file(polytag::Converter& converter, const char* input_path, const char* output_path);

// Shows the closing prompt and waits for one line on standard input.
void exit_prompt();
