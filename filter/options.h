// polytag-filter's command line, in the GNU style.
#pragma once

#include <string>
#include <vector>

#include "engine/polytag.h"

struct Options {
  bool check = false;
  bool reverse = false;
  bool silences = false;          // a -Wno-NAME was given
  bool strict = false;             // warnings fail the run as errors do
  bool character_columns = false;  // report lines count characters, not bytes
  bool help = false;
  bool version = false;
  polytag::Options engine;         // the options of the engine's table
  std::vector<const char*> files;  // "-" is standard input; none is standard input
  std::string error;               // a usage error, empty when the line is good
};

Options parse_options(int argc, char** argv);

extern const char usage_text[];
