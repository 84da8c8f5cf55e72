// What the environment hands a process, made safe before any file is opened.
#pragma once

// The standard descriptors as the process found them: true for one that
// was open, and for 1 and 2 also open for writing.
struct StandardStreams {
  bool usable[3];
};

// Gives every closed standard descriptor (0, 1, 2) a null device, so that
// no document the program opens takes its number and receives what is meant
// for a standard stream; and makes a write that a signal would end (a pipe
// without reader, a file size limit) an ordinary failed write instead. On
// Windows the console shows the program's UTF-8 (restored at exit).
// Says which of them were usable before, for a program that must not take
// a null device for its output.
StandardStreams prepare_process();
