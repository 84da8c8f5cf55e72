// Questions about files that only the operating system can answer.
#pragma once

#include <cstdio>

bool is_directory(std::FILE* file);

// Opens `path` for writing in text mode and empties it, unless it is the
// open `input` itself, by whatever name: the same name, a symbolic link or a
// hard link. The identities are compared on the two open files before
// anything is emptied, so no other name can slip in between. Returns null
// when the output cannot be opened, when either identity cannot be learnt, or
// (with `is_input` set) when it is the input; a file this call created is
// then removed again. Only a regular file that was there before is emptied:
// one created here is empty, and a FIFO or a device is written as it is.
std::FILE* open_output(std::FILE* input, const char* path, bool& is_input);
