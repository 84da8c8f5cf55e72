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
void prepare_process() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) == -1) _open("NUL", _O_RDWR);
  }
  show_names_on_the_console();
}

#else

void prepare_process() {
  // open() takes the lowest free descriptor: the closed one being filled.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", O_RDWR);
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

#endif
