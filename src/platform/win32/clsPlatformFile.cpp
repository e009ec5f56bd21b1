// clsPlatformFile (Windows): file calls on UTF-16 names and file handles —
// FlushFileBuffers, MoveFileExW and the file index as a file's identity.
// Every file is opened with all three sharing modes, so another program's
// rename or removal is never refused because this one has the file open.
#include "platform/clsPlatformFile.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "platform/win32/clsPlatformWide.h"

using namespace platform_win32;

namespace {

// Every open in this file passes all three sharing modes, so this program's handles never block
// another program from reading, writing, renaming or deleting the same file.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Asks only for attributes. Backup semantics let it open folders too. Without FollowLinks a link
// is opened itself, so the facts read through it are the link's, not its target's.
HANDLE OpenForFacts(const std::string& Name, bool FollowLinks) {
  return ::CreateFileW(Wide(Name).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | (FollowLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

// FILETIME holds a count of 100-nanosecond ticks in two 32-bit halves. Dividing by 10^7 gives
// seconds, and the constant moves them to the Unix epoch: 116444736000000000 ticks become
// 11644473600 seconds, then 0.
long long UnixSeconds(const FILETIME& Time) {
  const unsigned long long ticks = (static_cast<unsigned long long>(Time.dwHighDateTime) << 32) | Time.dwLowDateTime;
  return static_cast<long long>(ticks / 10000000ull) - 11644473600ll;
}

// A link counts as neither folder nor regular file, even when it points at a folder, and only
// non-folders can be write-protected. Mode comes from the read-only attribute alone: 0444 or 0666.
// Size joins the halves, so high 1 and low 5 give 4294967301.
TPlatformFileFacts FactsOf(const BY_HANDLE_FILE_INFORMATION& Info) {
  TPlatformFileFacts f;
  f.Exists = true;
  f.Link = (Info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  f.Folder = !f.Link && (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  f.Regular = !f.Link && !f.Folder;
  f.WriteProtected = !f.Folder && (Info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  f.Size = static_cast<long long>((static_cast<unsigned long long>(Info.nFileSizeHigh) << 32) | Info.nFileSizeLow);
  f.Modified = UnixSeconds(Info.ftLastWriteTime);
  f.Mode = f.WriteProtected ? 0444 : 0666;
  return f;
}

// Reads the attributes of the name itself; a missing name is not a link.
bool IsLink(const std::string& Name) {
  const DWORD a = ::GetFileAttributesW(Wide(Name).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

// The bytes of Name are taken as UTF-8 through u8string, so non-ASCII names do not pass through
// the current code page.
std::filesystem::path PlatformPath(const std::string& Name) {
  return std::filesystem::path(std::u8string(Name.begin(), Name.end()));
}

// The generic form uses '/' as its separator, and its UTF-8 bytes are copied unchanged into a
// plain string.
std::string PlatformPathText(const std::filesystem::path& Path) {
  const std::u8string text = Path.generic_u8string();
  return std::string(text.begin(), text.end());
}

std::FILE* PlatformOpenFile(const std::string& Name, const char* Mode) {
  return ::_wfopen(Wide(Name).c_str(), Wide(Mode).c_str());
}

// The file must exist and be openable for writing. The handle is closed whether or not the flush
// worked, and the flush's result is returned.
bool PlatformSyncFile(const std::string& Name) {
  HANDLE h = ::CreateFileW(Wide(Name).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail();
  const bool ok = ::FlushFileBuffers(h) != 0;
  if (!ok) Fail();
  ::CloseHandle(h);
  return ok;
}

// Succeeds only when the name is an existing folder, with an empty name standing for the current
// one; a file gives ENOTDIR.
bool PlatformSyncFolder(const std::string& Folder) {
  // Folders have no flush here; the rename wrote through (MOVEFILE_WRITE_THROUGH).
  const DWORD a = ::GetFileAttributesW(Wide(Folder.empty() ? "." : Folder).c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return Fail();
  if ((a & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

// Overwrites To if it exists, and returns only after the move has been written through to disk.
bool PlatformReplaceFile(const std::string& From, const std::string& To) {
  if (::MoveFileExW(Wide(From).c_str(), Wide(To).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  return Fail();
}

std::string PlatformTypedPath(const std::string& Typed) { return Slashed(Typed); }

// CopyFileW's third argument means "fail if the target exists", hence the inversion of Overwrite.
bool PlatformCopyFile(const std::string& From, const std::string& To, bool Overwrite) {
  return ::CopyFileW(Wide(From).c_str(), Wide(To).c_str(), Overwrite ? FALSE : TRUE) ? true : Fail();
}

bool PlatformRemoveFile(const std::string& Name) { return ::DeleteFileW(Wide(Name).c_str()) ? true : Fail(); }

bool PlatformRemoveFolder(const std::string& Name) { return ::RemoveDirectoryW(Wide(Name).c_str()) ? true : Fail(); }

bool PlatformMakePrivateFolder(const std::string& Name) {
  // A folder inherits the permissions of the user's own folder it is made in.
  return ::CreateDirectoryW(Wide(Name).c_str(), nullptr) ? true : Fail();
}

// Two names are one file when the volume serial number and the file index agree, after following
// links on both. A name that fails to open gives false without a Fail() call.
bool PlatformSameFile(const std::string& A, const std::string& B) {
  HANDLE a = OpenForFacts(A, true);
  if (a == INVALID_HANDLE_VALUE) return false;
  HANDLE b = OpenForFacts(B, true);
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  const bool same = b != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(a, &ia) &&
                    ::GetFileInformationByHandle(b, &ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
                    ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
  if (b != INVALID_HANDLE_VALUE) ::CloseHandle(b);
  ::CloseHandle(a);
  return same;
}

// Resolves the name through an open handle, so links are followed and the result is the final,
// normalized path. An empty name means the current folder, and any failure gives an empty string.
std::string PlatformRealPath(const std::string& Name) {
  HANDLE h = OpenForFacts(Name.empty() ? "." : Name, true);
  if (h == INVALID_HANDLE_VALUE) {
    Fail();
    return std::string();
  }
  std::wstring buf(MAX_PATH, L'\0');
  DWORD n = ::GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  // When the buffer is too small the call returns the size it needs, so one retry with that size
  // plus one is enough unless the path changes in between.
  if (n >= buf.size()) {
    buf.resize(n + 1);
    n = ::GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  }
  // Fail() runs before CloseHandle, so it sees the error of the lookup rather than of the close.
  if (n == 0 || n >= buf.size()) Fail();
  ::CloseHandle(h);
  if (n == 0 || n >= buf.size()) return std::string();
  buf.resize(n);
  // "\\?\C:\..." and "\\?\UNC\server\..." as the names users know.
  if (buf.rfind(L"\\\\?\\UNC\\", 0) == 0) buf = L"\\\\" + buf.substr(8);
  else if (buf.rfind(L"\\\\?\\", 0) == 0)
    buf = buf.substr(4);
  std::string out = Slashed(Utf8(buf));
  // Drops a trailing slash, except on a three-character root such as "C:/".
  if (out.size() > 3 && out.back() == '/') out.pop_back();
  return out;
}

// A read-only file gives EACCES without being opened. Anything else is tested by really opening
// it: a file for writing, a folder for adding files. An empty name checks the current folder.
bool PlatformCanWrite(const std::string& Name) {
  const std::wstring name = Wide(Name.empty() ? "." : Name);
  const DWORD a = ::GetFileAttributesW(name.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return Fail();
  const bool folder = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (!folder && (a & FILE_ATTRIBUTE_READONLY)) {
    errno = EACCES;
    return false;
  }
  HANDLE h = ::CreateFileW(name.c_str(), folder ? FILE_ADD_FILE : GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                           folder ? FILE_FLAG_BACKUP_SEMANTICS : 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Open elsewhere without sharing: writable once that program lets go.
    if (::GetLastError() == ERROR_SHARING_VIOLATION) return true;
    return Fail();
  }
  ::CloseHandle(h);
  return true;
}

// CREATE_NEW makes each try exclusive. A clash gives ERROR_FILE_EXISTS and a new tag, any other
// error stops at once, and 100 clashes give an empty result with EEXIST. On success the new empty
// file stays on disk and its name is returned.
std::string PlatformMakeUniqueFile(const std::string& Prefix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = Prefix + UniqueTag(NextSeed());
    HANDLE h = ::CreateFileW(Wide(name).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      ::CloseHandle(h);
      return name;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) {
      Fail();
      return std::string();
    }
  }
  errno = EEXIST;
  return std::string();
}

bool PlatformDiskFull(int Err) { return Err == ENOSPC; }  // quotas report ERROR_DISK_FULL too

// Returns default-constructed facts both when the name cannot be opened and when the handle's
// information cannot be read.
TPlatformFileFacts PlatformFileFacts(const std::string& Name, bool FollowLinks) {
  HANDLE h = OpenForFacts(Name, FollowLinks);
  if (h == INVALID_HANDLE_VALUE) {
    Fail();
    return TPlatformFileFacts();
  }
  BY_HANDLE_FILE_INFORMATION info{};
  TPlatformFileFacts f;
  if (::GetFileInformationByHandle(h, &info)) f = FactsOf(info);
  else
    Fail();
  ::CloseHandle(h);
  return f;
}

TPlatformFile::~TPlatformFile() { Close(); }

// Any open handle is closed first, and Mode is ignored. Only Create can make a file: it refuses a
// link at Name with ELOOP, then creates the file or empties an existing one. Write opens an
// existing file as it is, and WriteTruncate empties an existing file.
bool TPlatformFile::Open(const std::string& Name, TPlatformOpen How, unsigned /*Mode*/) {
  Close();
  DWORD access = GENERIC_WRITE, disposition = OPEN_EXISTING;
  switch (How) {
    case TPlatformOpen::Read: access = GENERIC_READ; break;
    case TPlatformOpen::Write: break;
    case TPlatformOpen::WriteTruncate: disposition = TRUNCATE_EXISTING; break;
    case TPlatformOpen::Create:
      if (IsLink(Name)) {
        errno = ELOOP;
        return false;
      }
      disposition = CREATE_ALWAYS;
      break;
  }
  HANDLE h = ::CreateFileW(Wide(Name).c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail();
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

// Writes in chunks of at most 0x40000000 bytes, because WriteFile takes a 32-bit count, and loops
// over short writes, so 3 GiB goes out as three 1 GiB writes. A write of zero bytes ends with EIO
// rather than looping forever.
bool TPlatformFile::Write(const void* Data, size_t Size) {
  const char* p = static_cast<const char*>(Data);
  for (size_t done = 0; done < Size;) {
    const DWORD chunk = static_cast<DWORD>(Size - done > 0x40000000 ? 0x40000000 : Size - done);
    DWORD n = 0;
    if (!::WriteFile(reinterpret_cast<HANDLE>(handle_), p + done, chunk, &n, nullptr)) return Fail();
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += n;
  }
  return true;
}

// Each chunk's offset goes in the OVERLAPPED structure, so the write lands at a given position.
// Offset 4294967301 splits into Offset 5 and OffsetHigh 1.
bool TPlatformFile::WriteAt(long long Offset, const void* Data, size_t Size) {
  const char* p = static_cast<const char*>(Data);
  for (size_t done = 0; done < Size;) {
    const DWORD chunk = static_cast<DWORD>(Size - done > 0x40000000 ? 0x40000000 : Size - done);
    const unsigned long long at = static_cast<unsigned long long>(Offset) + done;
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(at & 0xffffffffull);
    ov.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD n = 0;
    if (!::WriteFile(reinterpret_cast<HANDLE>(handle_), p + done, chunk, &n, &ov)) return Fail();
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += n;
  }
  return true;
}

// A closed object gives EBADF instead of a flush.
bool TPlatformFile::Sync() {
  if (!IsOpen()) {
    errno = EBADF;
    return false;
  }
  return ::FlushFileBuffers(reinterpret_cast<HANDLE>(handle_)) ? true : Fail();
}

TPlatformFileFacts TPlatformFile::Facts() const {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!IsOpen() || !::GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle_), &info)) return TPlatformFileFacts();
  return FactsOf(info);
}

// handle_ is set to -1 before CloseHandle, so it is cleared even when closing fails. Closing an
// object that is not open succeeds.
bool TPlatformFile::Close() {
  if (!IsOpen()) return true;
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  handle_ = -1;
  return ::CloseHandle(h) ? true : Fail();
}
