// Tests of the database header lock.
#include "shell/clsEncryptDataBase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/clsPlatformFile.h"
#include "platform/clsPlatformFolders.h"
#include "platform/clsPlatformProcess.h"
#include "shell/prg.h"

namespace {
// Reads at most 16 bytes in binary mode and cuts the result to gcount(), so a short or missing
// file gives fewer bytes rather than trailing NULs, and comparing it with a 16-byte header then
// fails plainly.
std::string Head(const std::string& file) {
  std::ifstream f(PlatformPath(file), std::ios::binary);
  std::string h(16, '\0');
  f.read(h.data(), 16);
  return h.substr(0, static_cast<size_t>(f.gcount()));
}
// The explicit length of 16 keeps the NUL that ends the standard header, which a plain C-string
// copy would drop.
const std::string kStandard(reinterpret_cast<const char*>(StandardDbHeader), 16);
const std::string kLocked(reinterpret_cast<const char*>(LockedDbHeader), 16);
}  // namespace

class HeaderLockTest : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes that run at the same time from sharing one
  // file.
  std::string file = PlatformTempFolder() + "hdrtest_" + std::to_string(PlatformProcessId()) + ".db";
  void SetUp() override { SaveTextFile(kStandard + "rest of the file", file); }
  // Owner read and write are restored first because the second test leaves the file read-only; the
  // error_code overload keeps a missing file from throwing here.
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(PlatformPath(file),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
    PlatformRemoveFile(file);
  }
};

TEST_F(HeaderLockTest, LockAndUnlockRewriteOnlyTheFirst16Bytes) {
  EXPECT_EQ(kStandard, std::string("SQLite format 3\0", 16));
  // The locked header differs from the standard one within its first 15 bytes, so a locked file no
  // longer starts with the SQLite signature.
  EXPECT_NE(kLocked.compare(0, 15, "SQLite format 3"), 0);

  ASSERT_TRUE(LockDbHeader(file));
  EXPECT_EQ(Head(file), kLocked);
  EXPECT_EQ(LoadTextFile(file).substr(16), "rest of the file\r\n");
  ASSERT_TRUE(UnlockDbHeader(file));
  // Unlocking a header that is already standard still succeeds.
  ASSERT_TRUE(UnlockDbHeader(file));  // idempotent
  EXPECT_EQ(Head(file), kStandard);
  // The file stays at 16 header bytes plus the 16 bytes of "rest of the file", so lock and unlock
  // neither add nor remove bytes.
  EXPECT_EQ(std::filesystem::file_size(PlatformPath(file)), 16u + 16u);
}

TEST_F(HeaderLockTest, UnwritableOrMissingFileGivesFalse) {
  // Replaces all permissions with read-only ones; both calls must then fail and leave the header
  // unchanged.
  std::filesystem::permissions(PlatformPath(file), std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);
  EXPECT_FALSE(UnlockDbHeader(file));
  EXPECT_FALSE(LockDbHeader(file));
  EXPECT_EQ(Head(file), kStandard);

  std::string missing = file + ".missing";
  EXPECT_FALSE(UnlockDbHeader(missing));
  // Unlocking a missing path must fail without creating the file.
  EXPECT_FALSE(std::filesystem::exists(PlatformPath(missing)));  // never created
}
