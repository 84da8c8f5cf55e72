// Questions about files that only the operating system can answer.
#pragma once

#include <cstdio>

bool is_directory(std::FILE* file);

// True when `path` names an existing file that is the open `file` itself,
// by whatever name: the same name, a symbolic link or a hard link.
bool names_same_file(std::FILE* file, const char* path);
