// clsPlatformWide: the Windows side's own helpers — UTF-8 names to UTF-16 and
// back, and the system's error codes as errno values. Included only by the
// files of this folder.
#pragma once

#include <windows.h>

#include <cerrno>
#include <string>

namespace platform_win32 {

inline std::wstring Wide(const std::string& Text) {
  if (Text.empty()) return std::wstring();
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), out.data(), n);
  return out;
}

inline std::string Utf8(const std::wstring& Text) {
  if (Text.empty()) return std::string();
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// "\" as "/", the separator every name inside the program uses.
inline std::string Slashed(std::string Name) {
  for (char& c : Name)
    if (c == '\\') c = '/';
  return Name;
}

inline std::string WithSlash(std::string Folder) {
  if (Folder.empty() || Folder.back() != '/') Folder += '/';
  return Folder;
}

// The errno value for a Windows error code, so callers word failures alike.
inline int ErrnoOf(DWORD Error) {
  switch (Error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY: return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    default: return EIO;
  }
}

// Sets errno from GetLastError(); returns false, for "return Fail();".
inline bool Fail() {
  errno = ErrnoOf(::GetLastError());
  return false;
}

// Six letters or digits, for names nobody else has taken yet.
inline std::string UniqueTag(unsigned long long Seed) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    tag += kChars[Seed % 62];
    Seed /= 62;
  }
  return tag;
}

// A seed that differs between calls and processes.
inline unsigned long long NextSeed() {
  static volatile LONG64 counter = 0;
  LARGE_INTEGER t;
  ::QueryPerformanceCounter(&t);
  unsigned long long x = static_cast<unsigned long long>(t.QuadPart) ^
                         (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32) ^
                         static_cast<unsigned long long>(::InterlockedIncrement64(&counter)) * 0x9E3779B97F4A7C15ull;
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  return x;
}

}  // namespace platform_win32
