// Tests of the file calls beyond std::filesystem: names with Chinese letters
// and spaces, writes made durable, replacement in one step, the identity and
// facts of a file, and the errno each failure leaves.
#include "platform/clsPlatformFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "support/FixtureBank.h"
#include "support/TestProcess.h"

namespace {

std::string Read(const std::string& File) {
  std::FILE* f = PlatformOpenFile(File, "rb");
  if (!f) return "<none>";
  std::string text;
  char buf[256];
  // Reads in 256-byte chunks until fread returns 0, which covers both the end of the file and a
  // read error.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return text;
}

// The ASSERTs in this void helper leave only the helper on failure, and the calling test goes on.
// The file is synced before it is closed, so each write is durable as well as complete.
void Write(const std::string& File, const std::string& Text) {
  TPlatformFile f;
  ASSERT_TRUE(f.Open(File, TPlatformOpen::Create)) << File;
  ASSERT_TRUE(f.Write(Text.data(), Text.size()));
  ASSERT_TRUE(f.Sync());
  ASSERT_TRUE(f.Close());
}

// A folder of the learner's own naming, inside a fresh fixture folder.
class PlatformFileTest : public ::testing::Test {
 protected:
  // Declared before folder, which must stay so: members are built in declaration order, and
  // folder's initializer calls dir.Path().
  TFixtureDir dir;
  std::string folder = dir.Path() + "备考 资料/";
  // Each test starts with the folder already made. FailuresSayWhy relies on this to get EEXIST
  // from making it a second time.
  void SetUp() override { ASSERT_TRUE(PlatformMakePrivateFolder(folder)); }
};

}  // namespace

TEST(PlatformPath, UTF8NamesGoThroughUnchanged) {
  // The last name ends in '/', so its filename() is empty. The rfind of '/' plus one is then the
  // string's size, and substr gives "" as well. For "a/b c/d" the last '/' is at 5, and substr(6)
  // is "d".
  for (const std::string name : {"备考 资料/题库.db", "a/b c/d", "C:/Users/张三/AppData/Roaming/Lorvane/"}) {
    EXPECT_EQ(PlatformPathText(PlatformPath(name)), name);
    EXPECT_EQ(PlatformPathText(PlatformPath(name).filename()), name.substr(name.rfind('/') + 1));
  }
}

TEST_F(PlatformFileTest, AFileIsWrittenReadReplacedAndRemovedUnderAChineseName) {
  const std::string bank = folder + "题库 一.db", next = folder + "题库 一.db.new";
  Write(bank, "旧的内容");
  Write(next, "新的内容");
  EXPECT_EQ(Read(bank), "旧的内容");
  EXPECT_TRUE(PlatformSyncFile(bank));
  EXPECT_TRUE(PlatformSyncFolder(folder));
  EXPECT_TRUE(PlatformCanWrite(bank));
  EXPECT_TRUE(PlatformCanWrite(folder));

  const TPlatformFileFacts facts = PlatformFileFacts(bank);
  EXPECT_TRUE(facts.Exists);
  EXPECT_TRUE(facts.Regular);
  EXPECT_FALSE(facts.Folder);
  EXPECT_FALSE(facts.WriteProtected);
  // Four Chinese letters at three bytes each in UTF-8 make 12 bytes.
  EXPECT_EQ(facts.Size, 12);
  EXPECT_GT(facts.Modified, 1700000000);
  EXPECT_TRUE(PlatformFileFacts(folder).Folder);

  // The replacement carries next's content over bank and leaves no file under next's name.
  ASSERT_TRUE(PlatformReplaceFile(next, bank));
  EXPECT_EQ(Read(bank), "新的内容");
  EXPECT_FALSE(PlatformFileFacts(next).Exists);

  EXPECT_TRUE(PlatformSameFile(bank, folder + "../备考 资料/题库 一.db"));
  // The ".." is resolved to the same folder. The real path of a folder comes back without a
  // trailing slash, since the expected value adds "/" itself.
  EXPECT_EQ(PlatformRealPath(folder + "../备考 资料/题库 一.db"), PlatformRealPath(folder) + "/题库 一.db");

  ASSERT_TRUE(PlatformRemoveFile(bank));
  EXPECT_FALSE(PlatformFileFacts(bank).Exists);
  // A facts query on a missing file leaves ENOENT in errno, so a caller can tell why Exists is
  // false.
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(PlatformRemoveFolder(folder));
}

// A copy over an existing file is what installing and checking a bank rest on.
TEST_F(PlatformFileTest, ACopyReplacesAFileOnlyWhenAskedTo) {
  const std::string from = folder + "题库 一.db", to = folder + "副本 一.db";
  Write(from, "原来的");
  // false means no overwrite, which succeeds here only because the target does not exist yet.
  ASSERT_TRUE(PlatformCopyFile(from, to, false));
  EXPECT_EQ(Read(to), "原来的");
  Write(from, "改过的");
  // With the target present, the copy fails with EEXIST and leaves the old content in place.
  EXPECT_FALSE(PlatformCopyFile(from, to, false));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(Read(to), "原来的");
  ASSERT_TRUE(PlatformCopyFile(from, to, true));
  EXPECT_EQ(Read(to), "改过的");
  EXPECT_EQ(Read(from), "改过的");
  // A missing source fails with ENOENT even when overwriting is allowed.
  EXPECT_FALSE(PlatformCopyFile(folder + "没有.db", to, true));
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(PlatformFileTest, WriteAtChangesOnlyItsBytes) {
  const std::string file = folder + "头.db";
  Write(file, "SQLite format 3 and the rest");
  TPlatformFile f;
  ASSERT_TRUE(f.Open(file, TPlatformOpen::Write));
  EXPECT_TRUE(f.Facts().Regular);
  // "LOCKED" is six bytes, the same length as "SQLite", so only the header word changes. Write
  // mode does not truncate, so the rest of the file is kept.
  ASSERT_TRUE(f.WriteAt(0, "LOCKED", 6));
  ASSERT_TRUE(f.Close());
  EXPECT_EQ(Read(file), "LOCKED format 3 and the rest");

  // WriteTruncate empties the file first, so the three UTF-8 bytes of "短" are all that remain.
  ASSERT_TRUE(f.Open(file, TPlatformOpen::WriteTruncate));
  ASSERT_TRUE(f.Write("短", 3));
  ASSERT_TRUE(f.Close());
  EXPECT_EQ(Read(file), "短");
}

TEST_F(PlatformFileTest, UniqueFilesGetNewNames) {
  const std::string a = PlatformMakeUniqueFile(folder + ".备份-"), b = PlatformMakeUniqueFile(folder + ".备份-");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  // Each unique name is the prefix with six characters appended, and a call creates the file
  // empty.
  EXPECT_EQ(a.size(), (folder + ".备份-").size() + 6);
  EXPECT_EQ(PlatformFileFacts(a).Size, 0);
  if (TestHasPosix()) {
    EXPECT_EQ(TestModeOf(a), 0600u) << "nobody else reads the learner's data";
  }
}

// Each failure leaves errno as the callers word it.
TEST_F(PlatformFileTest, FailuresSayWhy) {
  const std::string missing = folder + "没有.db";
  TPlatformFile f;
  EXPECT_FALSE(f.Open(missing, TPlatformOpen::Read));
  EXPECT_EQ(errno, ENOENT);
  // Write mode opens only an existing file, unlike Create, so a missing name fails with ENOENT.
  EXPECT_FALSE(f.Open(missing, TPlatformOpen::Write));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_FALSE(PlatformReplaceFile(missing, folder + "别处.db"));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(PlatformSyncFile(missing));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(PlatformCanWrite(missing));
  EXPECT_FALSE(PlatformSameFile(missing, missing));
  EXPECT_EQ(PlatformRealPath(missing), "");
  EXPECT_EQ(PlatformOpenFile(missing, "rb"), nullptr);
  EXPECT_FALSE(PlatformMakePrivateFolder(folder));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(PlatformMakeUniqueFile(folder + "没有/x-"), "");
  EXPECT_TRUE(PlatformDiskFull(ENOSPC));
  EXPECT_FALSE(PlatformDiskFull(EACCES));
}

// A link of the name a file is created under would send the write elsewhere.
TEST_F(PlatformFileTest, CreateRefusesALinkAndFactsSeeIt) {
  const std::string target = folder + "真的.txt", link = folder + "链接.txt";
  Write(target, "x");
  if (!TestSymlink(target, link)) GTEST_SKIP() << "no links here";
  TPlatformFile f;
  // Create refuses a name that is a link, and the target keeps its "x". The second argument of
  // PlatformFileFacts picks the link itself (false) or what it points to (true).
  EXPECT_FALSE(f.Open(link, TPlatformOpen::Create));
  EXPECT_EQ(Read(target), "x");
  EXPECT_TRUE(PlatformFileFacts(link, false).Link);
  EXPECT_TRUE(PlatformFileFacts(link, true).Regular);
  EXPECT_TRUE(PlatformSameFile(link, target));
  EXPECT_EQ(PlatformRealPath(link), PlatformRealPath(target));
}
