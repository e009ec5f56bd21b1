// clsLeftoverCopies: claimed temporary copies and the removal of abandoned ones.
#include "storage/clsLeftoverCopies.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace {

const char* const CopyMark = ".tmp-";
constexpr size_t CopyTagLength = 6;  // mkstemp's XXXXXX
const char* const SideFiles[] = {"-journal", "-wal", "-shm"};

bool SameFile(const struct stat& A, const struct stat& B) { return A.st_dev == B.st_dev && A.st_ino == B.st_ino; }

bool IsCopyTag(const std::string& Tag) {
  if (Tag.size() != CopyTagLength) return false;
  for (char c : Tag)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// The folder and the name of File, the folder ending in '/' (empty: here).
void SplitPath(const std::string& File, std::string& Dir, std::string& Name) {
  const size_t slash = File.rfind('/');
  Dir = slash == std::string::npos ? std::string() : File.substr(0, slash + 1);
  Name = slash == std::string::npos ? File : File.substr(slash + 1);
}

bool IsRegularFile(const std::string& Path) {
  struct stat st {};
  return ::lstat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void RemoveSideFiles(const std::string& Copy, TLeftoverCopies& Out) {
  for (const char* side : SideFiles) {
    const std::string path = Copy + side;
    if (!IsRegularFile(path)) continue;
    if (::unlink(path.c_str()) == 0) Out.Removed.push_back(path);
    else if (errno != ENOENT)
      Out.Failed.push_back(path + ": " + std::strerror(errno));
  }
}

// One copy: removed only while this call holds its claim and the name still
// names the file claimed (another cleaner may have removed it and a writer
// made a new one of the same name meanwhile).
void RemoveIfAbandoned(const std::string& Copy, TLeftoverCopies& Out) {
  const int fd = ::open(Copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;  // gone meanwhile, or a link: not ours
  struct stat held {
  }, named{};
  if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
    ::close(fd);
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) Out.InWork.push_back(Copy);
    else
      Out.Failed.push_back(Copy + ": " + std::strerror(errno));
    ::close(fd);
    return;
  }
  if (::lstat(Copy.c_str(), &named) == 0 && SameFile(held, named)) {
    if (::unlink(Copy.c_str()) == 0) {
      Out.Removed.push_back(Copy);
      RemoveSideFiles(Copy, Out);
    } else {
      Out.Failed.push_back(Copy + ": " + std::strerror(errno));
    }
  }
  ::close(fd);
}

}  // namespace

TClaimedCopy::TClaimedCopy(const std::string& Target) {
  // A cleaner may claim a copy in the moment between its creation and our
  // claim and remove it as abandoned; then the name no longer names our file
  // and we start again with a new one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = Target + CopyMark + "XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create a file next to " + Target);
    struct stat held {
    }, named{};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::lstat(name.c_str(), &named) == 0 &&
        SameFile(held, named)) {
      ::fchmod(fd, 0644);
      fd_ = fd;
      path_ = name;
      // The name was free, so side files of that name are a killed writer's;
      // SQLite would take a journal among them for this copy's own.
      for (const char* side : SideFiles) ::unlink((path_ + side).c_str());
      return;
    }
    ::close(fd);
  }
  throw std::system_error(EAGAIN, std::generic_category(), "cannot claim a file next to " + Target);
}

TClaimedCopy::~TClaimedCopy() {
  if (fd_ >= 0) ::close(fd_);
}

TLeftoverCopies RemoveLeftoverCopies(const std::string& File) {
  TLeftoverCopies out;
  std::string dir, name;
  SplitPath(File, dir, name);
  const std::string prefix = name + CopyMark;
  std::vector<std::string> copies, sides;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    const std::string entry = e->d_name;
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = entry.substr(prefix.size());
    if (IsCopyTag(rest)) {
      copies.push_back(dir + entry);
      continue;
    }
    for (const char* side : SideFiles)
      if (rest.size() == CopyTagLength + std::strlen(side) && IsCopyTag(rest.substr(0, CopyTagLength)) &&
          rest.compare(CopyTagLength, std::string::npos, side) == 0)
        sides.push_back(dir + entry);
  }
  ::closedir(d);
  for (const std::string& copy : copies) RemoveIfAbandoned(copy, out);
  // A side file outlives its copy only when a writer was killed while
  // removing both; a writer at work always has its copy first.
  for (const std::string& side : sides) {
    const std::string copy = side.substr(0, side.rfind('-'));  // the tag holds no '-'
    struct stat st {};
    if (::lstat(copy.c_str(), &st) == 0 || errno != ENOENT || !IsRegularFile(side)) continue;
    if (::unlink(side.c_str()) == 0) out.Removed.push_back(side);
    else if (errno != ENOENT)
      out.Failed.push_back(side + ": " + std::strerror(errno));
  }
  return out;
}
