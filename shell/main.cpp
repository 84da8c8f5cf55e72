// polytag: writes HTML pages in which the Greek typed between '$' signs in a
// Latin transliteration becomes HTML character references.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/process.h"
#include "shell/driver.h"

int main(int argc, char** argv) {
  std::atexit(exit_prompt);  // first, so that every way out of the run shows it
  prepare_process();
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  polytag::Converter converter;  // one run, all its files
  std::string name;
  for (int i = 1; i < argc; ++i) {
    output_name(argv[i], name);
    convert_file(converter, argv[i], name.c_str());
  }
  return 0;
}
