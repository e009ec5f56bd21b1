// Tests of the temporary copies a bank is written through: a copy in work is
// claimed, one a killed writer left is removed with its side files, and
// nothing else beside the bank is ever touched.
#include "storage/clsLeftoverCopies.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "support/FixtureBank.h"
#include "support/TestHelpers.h"

namespace {

void Touch(const std::string& File) { std::ofstream(File) << "x"; }

bool Exists(const std::string& Path) {
  struct stat st {};
  return ::lstat(Path.c_str(), &st) == 0;
}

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
  // A folder and a link of a copy's name are not copies.
  ASSERT_EQ(::mkdir((dir.Path() + "Maindb.db.tmp-Dir123").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((dir.Path() + "Other.db.tmp-Ab3xY9").c_str(), (dir.Path() + "Maindb.db.tmp-Lnk123").c_str()), 0);

  const TLeftoverCopies r = RemoveLeftoverCopies(bank);
  std::vector<std::string> removed;
  for (const Case& c : cases) {
    EXPECT_EQ(Exists(dir.Path() + c.Name), !c.Removed) << c.Name;
    if (c.Removed) removed.push_back(dir.Path() + c.Name);
  }
  EXPECT_TRUE(Exists(dir.Path() + "Maindb.db.tmp-Dir123"));
  EXPECT_TRUE(Exists(dir.Path() + "Maindb.db.tmp-Lnk123"));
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
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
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
  TFixtureDir dir;
  const std::string bank = dir.Path() + "Maindb.db";
  Touch(bank);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TClaimedCopy copy(bank);
    Touch(copy.Path() + "-journal");
    const std::string path = copy.Path() + "\n";
    if (::write(pipeFds[1], path.data(), path.size()) < 0) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(pipeFds[1]);
  std::string path;
  char c;
  while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') path += c;
  ::close(pipeFds[0]);
  ASSERT_FALSE(path.empty());

  EXPECT_EQ(RemoveLeftoverCopies(bank).InWork, std::vector<std::string>{path});
  EXPECT_TRUE(Exists(path));

  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  const TLeftoverCopies r = RemoveLeftoverCopies(bank);
  EXPECT_EQ(Sorted(r.Removed), Sorted({path, path + "-journal"}));
  EXPECT_EQ(FolderFiles(dir.Path()), std::vector<std::string>{"Maindb.db"});
}

TEST(LeftoverCopies, AFolderThatCannotBeWrittenIsAnError) {
  EXPECT_THROW(TClaimedCopy("/nonexistent-folder/Maindb.db"), std::system_error);
  EXPECT_TRUE(RemoveLeftoverCopies("/nonexistent-folder/Maindb.db").Removed.empty());
}
