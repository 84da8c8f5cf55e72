#include "shell/file_identity.h"

#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

bool is_directory(std::FILE* file) {
  struct stat info;
  return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

#ifdef _WIN32

// Windows has no inode numbers in stat; a volume serial number and a file
// index name a file uniquely, also when case is ignored in its name.
static bool identify(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info);
}

bool names_same_file(std::FILE* file, const char* path) {
  BY_HANDLE_FILE_INFORMATION opened, named;
  if (!identify(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))), opened)) return false;
  HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  bool known = identify(handle, named);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return known && opened.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
         opened.nFileIndexHigh == named.nFileIndexHigh &&
         opened.nFileIndexLow == named.nFileIndexLow;
}

#else

bool names_same_file(std::FILE* file, const char* path) {
  struct stat opened, named;
  return fstat(fileno(file), &opened) == 0 && stat(path, &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

#endif
