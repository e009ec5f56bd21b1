// clsLeftoverCopies: claimed temporary copies and the removal of abandoned ones.
#include "storage/clsLeftoverCopies.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/clsPlatformFile.h"
#include "platform/clsPlatformLock.h"

namespace {

const char* const CopyMark = ".tmp-";
constexpr size_t CopyTagLength = 6;  // six letters or digits
const char* const SideFiles[] = {"-journal", "-wal", "-shm"};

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

bool IsRegularFile(const std::string& Path) { return PlatformFileFacts(Path, false).Regular; }

void RemoveSideFiles(const std::string& Copy, TLeftoverCopies& Out) {
  for (const char* side : SideFiles) {
    const std::string path = Copy + side;
    if (!IsRegularFile(path)) continue;
    if (PlatformRemoveFile(path)) Out.Removed.push_back(path);
    else if (errno != ENOENT)
      Out.Failed.push_back(path + ": " + std::strerror(errno));
  }
}

// One copy: removed only while this call holds its claim and the name still
// names the file claimed (another cleaner may have removed it and a writer
// made a new one of the same name meanwhile).
void RemoveIfAbandoned(const std::string& Copy, TLeftoverCopies& Out) {
  TPlatformLockFile claim;
  if (!claim.OpenExisting(Copy)) return;  // gone meanwhile, a link or no plain file: not ours
  const TLockTry got = claim.TryLock(TLockMode::Exclusive);
  if (got != TLockTry::Taken) {
    if (got == TLockTry::Held) Out.InWork.push_back(Copy);
    else
      Out.Failed.push_back(Copy + ": " + std::strerror(errno));
    return;
  }
  if (!claim.IsNamedBy(Copy)) return;
  if (PlatformRemoveFile(Copy)) {
    Out.Removed.push_back(Copy);
    RemoveSideFiles(Copy, Out);
  } else {
    Out.Failed.push_back(Copy + ": " + std::strerror(errno));
  }
}

}  // namespace

TClaimedCopy::TClaimedCopy(const std::string& Target) {
  // A cleaner may claim a copy in the moment between its creation and our
  // claim and remove it as abandoned; then the name no longer names our file
  // and we start again with a new one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = Target + CopyMark;
    auto claim = std::make_unique<TPlatformLockFile>();
    if (!claim->CreateUnique(name))
      throw std::system_error(errno, std::generic_category(), "cannot create a file next to " + Target);
    if (claim->TryLock(TLockMode::Exclusive) == TLockTry::Taken && claim->IsNamedBy(name)) {
      claim_ = std::move(claim);
      path_ = name;
      // The name was free, so side files of that name are a killed writer's;
      // SQLite would take a journal among them for this copy's own.
      for (const char* side : SideFiles) PlatformRemoveFile(path_ + side);
      return;
    }
  }
  throw std::system_error(EAGAIN, std::generic_category(), "cannot claim a file next to " + Target);
}

TClaimedCopy::~TClaimedCopy() = default;

TLeftoverCopies RemoveLeftoverCopies(const std::string& File) {
  TLeftoverCopies out;
  std::string dir, name;
  SplitPath(File, dir, name);
  const std::string prefix = name + CopyMark;
  std::vector<std::string> copies, sides;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(PlatformPath(dir.empty() ? "." : dir), ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string entry = PlatformPathText(it->path().filename());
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
  for (const std::string& copy : copies) RemoveIfAbandoned(copy, out);
  // A side file outlives its copy only when a writer was killed while
  // removing both; a writer at work always has its copy first.
  for (const std::string& side : sides) {
    const std::string copy = side.substr(0, side.rfind('-'));  // the tag holds no '-'
    if (PlatformFileFacts(copy, false).Exists || errno != ENOENT || !IsRegularFile(side)) continue;
    if (PlatformRemoveFile(side)) out.Removed.push_back(side);
    else if (errno != ENOENT)
      out.Failed.push_back(side + ": " + std::strerror(errno));
  }
  return out;
}
