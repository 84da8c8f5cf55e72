// Documents read and written as bytes, the same on every platform.
#pragma once

#include <cstdio>

// Opens `path` for reading in binary mode: every byte is data, a CR-LF is
// two bytes and a Ctrl-Z byte is a byte like any other. Null, with errno
// set, when it cannot be opened.
std::FILE* open_binary(const char* path);

// Puts standard input, output and error in binary mode. On Windows text mode
// would end the input at a Ctrl-Z byte and write every line end as CR-LF;
// elsewhere there is no difference.
void binary_standard_streams();
