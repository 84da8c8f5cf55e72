#include "platform/process.h"

#include <fcntl.h>

#include <cerrno>
#include <csignal>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#ifdef _WIN32

// The C runtime hands out its lowest free descriptor, as POSIX does. Windows
// has no SIGPIPE or SIGXFSZ: a write to a pipe without reader, or beyond a
// quota, simply fails.
void prepare_process() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) == -1) _open("NUL", _O_RDWR);
  }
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
