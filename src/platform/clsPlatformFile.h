// clsPlatformFile: what the program does with files beyond std::filesystem —
// names converted for the system, durable writes, atomic replacement, the
// identity and facts of a file. Every name is UTF-8. A function that fails
// leaves errno telling why (on every system, so callers word it alike).
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <string>

/// The std::filesystem path of a UTF-8 name (never the system's 8-bit code page).
std::filesystem::path PlatformPath(const std::string& Name);
/// A std::filesystem path as UTF-8 text, "/" between its parts.
std::string PlatformPathText(const std::filesystem::path& Path);

/// A file name as the learner typed or pasted it, in the program's form:
/// on Windows "\\" between its parts becomes "/"; elsewhere it is unchanged.
std::string PlatformTypedPath(const std::string& Typed);

/// fopen of a UTF-8 name (Mode as fopen's, "b" recommended). nullptr and errno on failure.
std::FILE* PlatformOpenFile(const std::string& Name, const char* Mode);

/// Flushes the file's bytes to the disk. False (errno) when it cannot be
/// opened or flushed.
bool PlatformSyncFile(const std::string& Name);
/// Flushes the folder's list of names, so a rename or new file in it
/// survives a crash. True where the system has no such flush (the rename
/// then writes through itself). False (errno) when the folder cannot be opened.
bool PlatformSyncFolder(const std::string& Folder);

/// Renames From to To in one step, replacing a file To (never half of
/// either), written through to the disk where the system can. Both in one
/// folder or file system. False (errno) on failure; nothing changed then.
bool PlatformReplaceFile(const std::string& From, const std::string& To);

/// Copies the bytes of the file From to To; a file To is replaced only when
/// Overwrite (EEXIST otherwise). To may be left half written on failure.
/// False (errno) on failure.
bool PlatformCopyFile(const std::string& From, const std::string& To, bool Overwrite);

/// Removes the file Name (a link itself, never its target). False (errno;
/// ENOENT when there was none).
bool PlatformRemoveFile(const std::string& Name);

/// Removes the empty folder Name. False (errno).
bool PlatformRemoveFolder(const std::string& Name);

/// Makes the folder Name (one level) that only this user may enter. False
/// (errno; EEXIST when it exists already).
bool PlatformMakePrivateFolder(const std::string& Name);

/// Whether both names lead to one existing file (links and ".." followed).
bool PlatformSameFile(const std::string& A, const std::string& B);

/// The absolute name of an existing file or folder with every link and ".."
/// resolved, "/" between its parts; empty (errno) when it does not exist.
std::string PlatformRealPath(const std::string& Name);

/// Whether this user may write the file or folder Name now (an existing
/// one). False (errno) also when it does not exist.
bool PlatformCanWrite(const std::string& Name);

/// Creates a new empty file named Prefix + six letters or digits, readable
/// and writable only by this user, and returns its name; empty (errno) when
/// it cannot be made.
std::string PlatformMakeUniqueFile(const std::string& Prefix);

/// Whether errno Err means the disk, or this user's share of it, is full.
bool PlatformDiskFull(int Err);

/// What the system says about a file.
struct TPlatformFileFacts {
  bool Exists = false;          // anything of that name (a dangling link too, when links are not followed)
  bool Regular = false;         // a plain file
  bool Folder = false;          // a folder
  bool Link = false;            // a symbolic link (only seen when links are not followed)
  bool WriteProtected = false;  // nobody may write it by its permissions (read-only attribute)
  long long Size = 0;           // bytes
  long long Modified = 0;       // last change, seconds since 1970-01-01 UTC
  unsigned Mode = 0;            // permission bits (0666/0444 where the system has none)
};

/// The facts of Name, following links or not. Exists false (errno) when the
/// name leads nowhere.
TPlatformFileFacts PlatformFileFacts(const std::string& Name, bool FollowLinks = true);

/// How TPlatformFile::Open opens a file.
enum class TPlatformOpen {
  Read,           // an existing file, to read
  Write,          // an existing file, to write in place
  WriteTruncate,  // an existing file, emptied first
  Create,         // created or emptied; a link of that name is refused (ELOOP)
};

/// One open file, closed when the object ends.
class TPlatformFile {
 public:
  TPlatformFile() = default;
  ~TPlatformFile();
  TPlatformFile(const TPlatformFile&) = delete;
  TPlatformFile& operator=(const TPlatformFile&) = delete;

  /// Opens Name; Mode gives the permission bits of a file Create makes
  /// (ignored where the system has none). False (errno) on failure.
  bool Open(const std::string& Name, TPlatformOpen How, unsigned Mode = 0644);
  bool IsOpen() const { return handle_ != -1; }
  /// Writes all Size bytes at the current position. False (errno).
  bool Write(const void* Data, size_t Size);
  /// Writes all Size bytes at Offset. False (errno).
  bool WriteAt(long long Offset, const void* Data, size_t Size);
  /// Flushes what was written to the disk. False (errno).
  bool Sync();
  /// The facts of the open file (links never involved).
  TPlatformFileFacts Facts() const;
  /// Closes the file; false (errno) when the system reports a failed write then.
  bool Close();

 private:
  std::intptr_t handle_ = -1;
};
