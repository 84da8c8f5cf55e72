/*
 * Sets binary mode in fopen for named files, and on Windows through the descriptor for standard
 * streams, which are already open.
 */
#include "platform/files.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <initializer_list>
#endif

std::FILE* open_binary(const char* path) { return std::fopen(path, "rb"); }

void binary_standard_streams() {
#ifdef _WIN32
  for (std::FILE* stream : {stdin, stdout, stderr})
    _setmode(_fileno(stream), _O_BINARY);
#endif
}
