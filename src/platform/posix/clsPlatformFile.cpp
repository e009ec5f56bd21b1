// clsPlatformFile (POSIX): file calls on descriptors — fsync, rename,
// stat and the permission bits.
#include "platform/clsPlatformFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

std::filesystem::path PlatformPath(const std::string& Name) { return std::filesystem::path(Name); }

std::string PlatformPathText(const std::filesystem::path& Path) { return Path.string(); }

std::FILE* PlatformOpenFile(const std::string& Name, const char* Mode) { return std::fopen(Name.c_str(), Mode); }

namespace {

// Opens Name read-only, with the extra Flags (O_DIRECTORY for folders), only to get a descriptor
// for fsync. fsync's errno is restored after close, so the caller sees why the sync failed and not
// close's result. If the open itself fails, errno comes from open.
bool SyncPath(const std::string& Name, int Flags) {
  const int fd = ::open(Name.c_str(), Flags | O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  errno = err;
  return ok;
}

// WriteProtected is true only when no write bit is set for owner, group or others: 0444 gives
// true, 0644 gives false. Mode keeps the permission bits plus setuid, setgid and sticky (07777).
// Modified is in whole seconds. Link can only be true when the facts came from lstat, because stat
// follows links.
TPlatformFileFacts FactsOf(const struct stat& St) {
  TPlatformFileFacts f;
  f.Exists = true;
  f.Regular = S_ISREG(St.st_mode);
  f.Folder = S_ISDIR(St.st_mode);
  f.Link = S_ISLNK(St.st_mode);
  f.WriteProtected = (St.st_mode & 0222) == 0;
  f.Size = static_cast<long long>(St.st_size);
  f.Modified = static_cast<long long>(St.st_mtim.tv_sec);
  f.Mode = static_cast<unsigned>(St.st_mode & 07777);
  return f;
}

}  // namespace

bool PlatformSyncFile(const std::string& Name) { return SyncPath(Name, 0); }

// An empty Folder means the current folder. O_DIRECTORY makes the open fail when the name is not a
// folder.
bool PlatformSyncFolder(const std::string& Folder) { return SyncPath(Folder.empty() ? "." : Folder, O_DIRECTORY); }

// rename replaces an existing To in a single step. It fails when From and To are on different
// filesystems.
bool PlatformReplaceFile(const std::string& From, const std::string& To) {
  return ::rename(From.c_str(), To.c_str()) == 0;
}

std::string PlatformTypedPath(const std::string& Typed) { return Typed; }

bool PlatformCopyFile(const std::string& From, const std::string& To, bool Overwrite) {
  std::error_code ec;
  const auto how = Overwrite ? std::filesystem::copy_options::overwrite_existing : std::filesystem::copy_options::none;
  // With copy_options::none an existing To is an error. The error code's value goes to errno so
  // callers read it like the other calls here, and a false result without any error code is
  // reported as EEXIST.
  if (std::filesystem::copy_file(From, To, how, ec)) return true;
  errno = ec ? ec.value() : EEXIST;
  return false;
}

bool PlatformRemoveFile(const std::string& Name) { return ::unlink(Name.c_str()) == 0; }

bool PlatformRemoveFolder(const std::string& Name) { return ::rmdir(Name.c_str()) == 0; }

// The mode 0700 is further reduced by the umask. The call fails (EEXIST) when Name already exists.
bool PlatformMakePrivateFolder(const std::string& Name) { return ::mkdir(Name.c_str(), 0700) == 0; }

// Compares device and inode after following links, so hard links, symlinks or different spellings
// of one file all match. False when either name cannot be stat'd.
bool PlatformSameFile(const std::string& A, const std::string& B) {
  struct stat a {
  }, b{};
  return ::stat(A.c_str(), &a) == 0 && ::stat(B.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// realpath with a null buffer allocates the result with malloc, so it is copied and then freed.
// The result is "" when any part of Name does not exist.
std::string PlatformRealPath(const std::string& Name) {
  char* real = ::realpath(Name.c_str(), nullptr);
  if (!real) return std::string();
  std::string out = real;
  ::free(real);
  return out;
}

// access checks with the process's real user and group ids, not the effective ones.
bool PlatformCanWrite(const std::string& Name) { return ::access(Name.c_str(), W_OK) == 0; }

// mkostemp replaces the six X's, creates the file exclusively with mode 0600 and returns its
// descriptor. The descriptor is closed at once, so the caller gets only the name of an empty file
// that now exists.
std::string PlatformMakeUniqueFile(const std::string& Prefix) {
  std::string name = Prefix + "XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return std::string();
  ::close(fd);
  return name;
}

// EDQUOT (the user's quota is used up) counts as full, just like ENOSPC.
bool PlatformDiskFull(int Err) { return Err == ENOSPC || Err == EDQUOT; }

TPlatformFileFacts PlatformFileFacts(const std::string& Name, bool FollowLinks) {
  struct stat st {};
  // With FollowLinks false, lstat describes a symlink itself rather than its target. On any
  // failure a default-constructed TPlatformFileFacts is returned.
  if ((FollowLinks ? ::stat(Name.c_str(), &st) : ::lstat(Name.c_str(), &st)) != 0) return TPlatformFileFacts();
  return FactsOf(st);
}

TPlatformFile::~TPlatformFile() {
  if (IsOpen()) ::close(static_cast<int>(handle_));
}

// Any earlier descriptor is closed first. Mode is used only when the file is created. Write and
// WriteTruncate fail on a missing file. Create empties an existing file, and O_NOFOLLOW makes it
// fail when Name is a symlink instead of writing through the link.
bool TPlatformFile::Open(const std::string& Name, TPlatformOpen How, unsigned Mode) {
  Close();
  int flags = O_CLOEXEC | O_NOCTTY;
  switch (How) {
    case TPlatformOpen::Read: flags |= O_RDONLY; break;
    case TPlatformOpen::Write: flags |= O_WRONLY; break;
    case TPlatformOpen::WriteTruncate: flags |= O_WRONLY | O_TRUNC; break;
    case TPlatformOpen::Create: flags |= O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW; break;
  }
  const int fd = ::open(Name.c_str(), flags, static_cast<mode_t>(Mode));
  if (fd < 0) return false;
  handle_ = fd;
  return true;
}

// write may take fewer bytes than asked, so this loops. For 10000 bytes, if the first write takes
// 4096, the next one starts at offset 4096 with 5904 left. EINTR is retried. A zero-byte write is
// turned into EIO so errno still means something to the caller.
bool TPlatformFile::Write(const void* Data, size_t Size) {
  const char* p = static_cast<const char*>(Data);
  for (size_t done = 0; done < Size;) {
    const ssize_t n = ::write(static_cast<int>(handle_), p + done, Size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool TPlatformFile::WriteAt(long long Offset, const void* Data, size_t Size) {
  const char* p = static_cast<const char*>(Data);
  for (size_t done = 0; done < Size;) {
    // pwrite writes at Offset + done and leaves the descriptor's file offset unmoved.
    const ssize_t n = ::pwrite(static_cast<int>(handle_), p + done, Size - done, static_cast<off_t>(Offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool TPlatformFile::Sync() { return IsOpen() && ::fsync(static_cast<int>(handle_)) == 0; }

TPlatformFileFacts TPlatformFile::Facts() const {
  struct stat st {};
  if (!IsOpen() || ::fstat(static_cast<int>(handle_), &st) != 0) return TPlatformFileFacts();
  return FactsOf(st);
}

bool TPlatformFile::Close() {
  if (!IsOpen()) return true;
  const int fd = static_cast<int>(handle_);
  // The handle is reset before close so the object counts as closed even when close reports an
  // error.
  handle_ = -1;
  return ::close(fd) == 0;
}
