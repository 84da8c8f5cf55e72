#include "platform/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

bool is_directory(std::FILE* file) {
  struct stat info;
  return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

#ifdef _WIN32

// Windows has no inode numbers in stat; a volume serial number and a file
// index name a file uniquely, also when case is ignored in its name.
using FileIdentity = BY_HANDLE_FILE_INFORMATION;

static bool identify(int fd, FileIdentity& info) {
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info);
}

static bool same_file(const FileIdentity& a, const FileIdentity& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

static bool is_regular(int fd) {
  return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_DISK;
}

static int open_for_writing(const char* path, bool exclusive) {
  int flags = _O_WRONLY | _O_CREAT | _O_TEXT | _O_NOINHERIT | (exclusive ? _O_EXCL : 0);
  return _open(path, flags, _S_IREAD | _S_IWRITE);
}

static bool empty_file(int fd) { return _chsize_s(fd, 0) == 0; }
static void close_file(int fd) { _close(fd); }
static void remove_file(const char* path) { _unlink(path); }

#else

using FileIdentity = struct stat;

static bool identify(int fd, FileIdentity& info) { return fstat(fd, &info) == 0; }

static bool same_file(const FileIdentity& a, const FileIdentity& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

static bool is_regular(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

static int open_for_writing(const char* path, bool exclusive) {
  return open(path, O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : 0), 0666);
}

static bool empty_file(int fd) { return ftruncate(fd, 0) == 0; }
static void close_file(int fd) { close(fd); }
static void remove_file(const char* path) { unlink(path); }

#endif

std::FILE* open_output(std::FILE* input, const char* path, bool& is_input) {
  is_input = false;
  // Created here, or there already: only a file this call made is removed.
  bool created = true;
  int fd = open_for_writing(path, true);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = open_for_writing(path, false);
  }
  if (fd < 0) return nullptr;
  FileIdentity in, out;
  bool known = identify(fileno(input), in) && identify(fd, out);
  is_input = known && same_file(in, out);
  // A file made here is empty already. Emptying it anyway costs more than a
  // call: on ext4 a truncate to zero marks the file as replaced, and its
  // close then waits for the whole output to be written back to the disk.
  bool ready = known && !is_input && (created || !is_regular(fd) || empty_file(fd));
  std::FILE* file = ready ? fdopen(fd, "w") : nullptr;
  if (!file) {
    close_file(fd);
    if (created) remove_file(path);
  }
  return file;
}
