#include "platform/process.h"

#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#ifdef _WIN32

// The console that the run shares with its shell, and the code page in which
// it showed bytes before the run.
static UINT console_code_page;

static void restore_console() { SetConsoleOutputCP(console_code_page); }

// Reports name files in the process's code page, which the manifest makes
// UTF-8: the console is told to show bytes in that code page, so that Greek
// names show as Greek. It is the shell's console too, and outlives the run:
// its own code page is set back at the end.
static void show_names_on_the_console() {
  console_code_page = GetConsoleOutputCP();  // 0 without a console
  if (console_code_page == 0 || console_code_page == GetACP()) return;
  if (SetConsoleOutputCP(GetACP())) std::atexit(restore_console);
}

// The C runtime hands out its lowest free descriptor, as POSIX does. Windows
// has no SIGPIPE or SIGXFSZ: a write to a pipe without reader, or beyond a
// quota, simply fails.
StandardStreams prepare_process() {
  StandardStreams found{};
  for (int fd = 0; fd <= 2; ++fd) {
    found.usable[fd] = _get_osfhandle(fd) != -1;
    if (!found.usable[fd]) _open("NUL", _O_RDWR);
  }
  show_names_on_the_console();
  return found;
}

#else

static bool writable(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
}

StandardStreams prepare_process() {
  StandardStreams found{};
  // open() takes the lowest free descriptor: the closed one being filled.
  for (int fd = 0; fd <= 2; ++fd) {
    bool closed = fcntl(fd, F_GETFD) == -1 && errno == EBADF;
    found.usable[fd] = !closed && (fd == 0 || writable(fd));
    if (closed) open("/dev/null", O_RDWR);
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  return found;
}

#endif
