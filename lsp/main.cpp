// polytag-lsp: the check of polytag's notation as a language server, over
// standard input and output, for editors.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/polytag.h"
#include "lsp/server.h"
#include "platform/file_identity.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

constexpr char program[] = "polytag-lsp";

const char usage_text[] =
    "Usage: polytag-lsp [--stdio]\n"
    "       polytag-lsp --help | --version\n"
    "\n"
    "A language server (Language Server Protocol 3.17) for polytag's notation,\n"
    "over standard input and output: an editor starts it and shows the check's\n"
    "errors and warnings as you type, its quick fixes, and the Greek of a section\n"
    "under the cursor.\n"
    "\n"
    "  --stdio     talk over standard input and output (the default)\n"
    "  --help      show this and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 after the client's shutdown and exit, 1 for an exit without\n"
    "shutdown or a client that went away, 2 a usage error.\n"
    "See polytag-lsp(1).\n";

bool write_out(void*, const std::string& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
         std::fflush(stdout) == 0;
}

bool read_file(void*, const std::string& path, std::string& text, std::string& problem) {
  errno = 0;
  std::FILE* file = open_binary(path.c_str());
  if (!file) {
    if (errno != ENOENT) problem = std::strerror(errno);
    return false;
  }
  if (is_directory(file)) {
    std::fclose(file);
    problem = std::strerror(EISDIR);
    return false;
  }
  char block[65536];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0)
    text.append(block, n);
  bool failed = std::ferror(file);
  std::fclose(file);
  if (failed) problem = "read error";
  return !failed;
}

long read_some(char* block, unsigned size) {
#ifdef _WIN32
  return _read(0, block, size);
#else
  return static_cast<long>(read(0, block, size));
#endif
}

int usage_error(const std::string& error) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, error.c_str(), program);
  return 2;
}

int say(const char* text) {
  std::fputs(text, stdout);
  return std::fflush(stdout) == 0 ? 0 : 2;
}

}  // namespace

// glibc raises its threshold for mapping a block of its own each time such a
// block is freed, so a server that reads a large document again and again
// would keep ever more of them in its heap; with the threshold fixed, its
// memory stays that of its documents and their notes.
static void fix_the_heap() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

int main(int argc, char** argv) {
  fix_the_heap();
  prepare_process();
  binary_standard_streams();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help") return say(usage_text);
    if (arg == "--version") return say("polytag-lsp " POLYTAG_VERSION "\n");
    // The option that VS Code's client adds, for a server that watches its parent.
    if (arg == "--stdio" || arg.rfind("--clientProcessId", 0) == 0) continue;
    return usage_error("unknown option '" + arg + "'");
  }
  Server server({write_out, read_file, nullptr});
  static char block[65536];
  while (!server.finished()) {
    long n = read_some(block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      server.end_of_input();
      break;
    }
    server.feed(block, static_cast<std::size_t>(n));
  }
  return server.exit_status();
}
