// Tests of the temporary copies a bank is written through: a copy in work is
// claimed, one a killed writer left is removed with its side files, and
// nothing else beside the bank is ever touched.
#include "storage/clsLeftoverCopies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/clsPlatformFile.h"
#include "support/FixtureBank.h"
#include "support/TestHelpers.h"
#include "support/TestProcess.h"

namespace {

void Touch(const std::string& File) { std::ofstream(PlatformPath(File)) << "x"; }

bool Exists(const std::string& Path) { return PlatformFileFacts(Path, false).Exists; }

std::vector<std::string> Sorted(std::vector<std::string> V) {
  std::sort(V.begin(), V.end());
  return V;
}

}  // namespace

// Every name beside the bank, and whether a cleanup removes it.
TEST(LeftoverCopies, OnlyUnclaimedCopiesOfTheBankAndTheirSideFilesGo) {
  TFixtureDir dir;
  const std::string bank = dir.Path() + "Maindb.db";
  struct Case {
    const char* Name;
    bool Removed;
  };
  const Case cases[] = {
      {"Maindb.db", false},
      {"Maindb.db-journal", false},            // the bank's own journal
      {"Maindb.db.tmp-Ab3xY9", true},          // a killed import's copy
      {"Maindb.db.tmp-Ab3xY9-journal", true},  // ... with its side files
      {"Maindb.db.tmp-Ab3xY9-wal", true},
      {"Maindb.db.tmp-Q1w2E3-journal", true},  // a side file whose copy is gone
      {"Maindb.db.tmp-Ab3xY", false},          // not the copies' name
      {"Maindb.db.tmp-Ab3xY9Z", false},
      {"Maindb.db.tmp-Ab_xY9", false},
      {"Maindb.db.tmp-Ab3xY9-part", false},
      {"Maindb.db.tmp-print", false},
      {"Other.db.tmp-Ab3xY9", false},  // another file's copy
      {"xMaindb.db.tmp-Ab3xY9", false},
  };
  for (const Case& c : cases) Touch(dir.Path() + c.Name);
  // A folder and a link of a copy's name are not copies (links only where
  // the system makes them for anyone).
  ASSERT_TRUE(std::filesystem::create_directory(PlatformPath(dir.Path() + "Maindb.db.tmp-Dir123")));
  const bool link = TestSymlink(dir.Path() + "Other.db.tmp-Ab3xY9", dir.Path() + "Maindb.db.tmp-Lnk123");

  const TLeftoverCopies r = RemoveLeftoverCopies(bank);
  std::vector<std::string> removed;
  for (const Case& c : cases) {
    EXPECT_EQ(Exists(dir.Path() + c.Name), !c.Removed) << c.Name;
    if (c.Removed) removed.push_back(dir.Path() + c.Name);
  }
  EXPECT_TRUE(Exists(dir.Path() + "Maindb.db.tmp-Dir123"));
  EXPECT_EQ(Exists(dir.Path() + "Maindb.db.tmp-Lnk123"), link);
  EXPECT_EQ(Sorted(r.Removed), Sorted(removed));
  EXPECT_TRUE(r.InWork.empty());
  EXPECT_TRUE(r.Failed.empty());
}

TEST(LeftoverCopies, ACopyInWorkIsKeptAndGoesOnceItsWriterGaveItUp) {
  TFixtureDir dir;
  const std::string bank = dir.Path() + "Maindb.db";
  std::string path;
  {
    TClaimedCopy live(bank);
    path = live.Path();
    EXPECT_EQ(path.rfind(bank + ".tmp-", 0), 0u) << path;
    EXPECT_EQ(path.size(), bank.size() + 11);
    if (TestHasPosix()) {
      EXPECT_EQ(TestModeOf(path), 0644u);
    }
    Touch(path + "-journal");
    const TLeftoverCopies r = RemoveLeftoverCopies(bank);
    EXPECT_EQ(r.InWork, std::vector<std::string>{path});
    EXPECT_TRUE(r.Removed.empty());
    EXPECT_TRUE(Exists(path));
    EXPECT_TRUE(Exists(path + "-journal")) << "a copy at work keeps its journal";
  }
  RemoveLeftoverCopies(bank);
  EXPECT_EQ(FolderFiles(dir.Path()), std::vector<std::string>{});
}

// The case of the field: an import killed at work. Its copy stays claimed
// while the process lives, and is abandoned the moment it is killed.
TEST(LeftoverCopies, TheCopyOfAKilledWriterIsRemovedOnlyAfterItsDeath) {
  SKIP_WITHOUT_POSIX();
  TFixtureDir dir;
  const std::string bank = dir.Path() + "Maindb.db";
  Touch(bank);
  std::string path;
  const long child = TestStartChild(
      [&] {
        // Left open on purpose: the claim lives until the kill.
        auto* copy = new TClaimedCopy(bank);
        Touch(copy->Path() + "-journal");
        return copy->Path();
      },
      path);
  ASSERT_GT(child, 0);
  ASSERT_FALSE(path.empty());

  EXPECT_EQ(RemoveLeftoverCopies(bank).InWork, std::vector<std::string>{path});
  EXPECT_TRUE(Exists(path));

  TestKillChild(child);
  const TLeftoverCopies r = RemoveLeftoverCopies(bank);
  EXPECT_EQ(Sorted(r.Removed), Sorted({path, path + "-journal"}));
  EXPECT_EQ(FolderFiles(dir.Path()), std::vector<std::string>{"Maindb.db"});
}

TEST(LeftoverCopies, AFolderThatCannotBeWrittenIsAnError) {
  EXPECT_THROW(TClaimedCopy("/nonexistent-folder/Maindb.db"), std::system_error);
  EXPECT_TRUE(RemoveLeftoverCopies("/nonexistent-folder/Maindb.db").Removed.empty());
}
