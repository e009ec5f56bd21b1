// Tests of the learner's installation folder: made from the shipped files,
// kept in step with their pages without touching the learner's bank, renewed
// with a new edition of the bank while the learner's data is carried over,
// and left alone when that cannot be done.
#include "storage/clsInstallation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/clsPlatformFile.h"
#include "platform/clsPlatformLock.h"
#include "platform/clsPlatformProcess.h"
#include "shell/clsEncryptDataBase.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "storage/clsLanDb_SQLite.h"
#include "storage/clsLanDataSet.h"
#include "support/FixtureBank.h"
#include "support/TestHelpers.h"
#include "support/TestProcess.h"

namespace fs = std::filesystem;

namespace {

const char* const kOneQuestion = "== 1\nQ: 一加一等于\nA: 1\nB: 2\nAnswer: B\n";
const char* const kTwoQuestions =
    "== 1\nQ: 一加一等于\nA: 1\nB: 2\nAnswer: B\n\n== 1\nQ: 二加二等于\nA: 4\nB: 5\nAnswer: A\n";

std::string ReadAll(const std::string& File) {
  std::ifstream in(PlatformPath(File), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const std::string& File, const std::string& Text) {
  fs::create_directories(PlatformPath(File).parent_path());
  std::ofstream(PlatformPath(File), std::ios::binary) << Text;
}

// A shipped folder below Root: Menu/ of the sources, a bank built from the
// chapter text, locked as shipped, and its edition.
std::string MakeShipped(const std::string& Root, const std::string& Chapter, const std::string& Edition) {
  const std::string dir = Root;
  {
    TFixtureBank bank({{"chapters/c1.txt", Chapter}});
    fs::create_directories(PlatformPath(dir + "Data"));
    CopyFolderOver(bank.MenuPath(), dir + "Menu");
    if (!PlatformCopyFile(bank.DbFileName(), dir + "Data/Maindb.db", true))
      throw std::runtime_error("cannot copy the bank");
  }
  LockDbHeader(dir + "Data/Maindb.db");
  Write(dir + "Data/Maindb.edition", Edition + "\n");
  return dir;
}

// Runs SQL on a (locked) bank of the learner, as a running program would.
void LearnerExec(const std::string& Db, const std::string& Sql) {
  UnlockDbHeader(Db);
  ExecOnFile(Db, Sql);
  LockDbHeader(Db);
}

std::string LearnerValue(const std::string& Db, const std::string& Sql) {
  UnlockDbHeader(Db);
  std::string v;
  {
    TLanDb_SQLite db(Db);
    auto ds = db.GetDataSet(Sql);
    ds->First();
    if (!ds->Eof()) v = ds->Fields(0).AsString();
  }
  LockDbHeader(Db);
  return v;
}

const char* const kLearnerData =
    "INSERT INTO History VALUES (1,'第1章',1,1,'2026-12-01 08:00:00','2026-12-01 08:05:00',-1,1,1,1,1,'2026-12-01');"
    "INSERT INTO ReplyLog VALUES (1,1,1,'NoChildTable',0,'B','B',1,1,'TRUE');"
    "UPDATE AllTest SET IsFav='TRUE', Star=3, TestedNum=1 WHERE AllTestID=1;";

class Installation : public ::testing::Test {
 protected:
  // A preparation leaves the folder's lock file open for the run that
  // follows; closed here, so the test's folder can be removed.
  void TearDown() override {
    if (TPlatformLockFile* lock = BankFolderLock(Home() + "Data/")) lock->Close();
  }
  TFixtureDir dir;
  std::string Home() const { return dir.Path() + "learner/"; }
  std::string Bank() const { return Home() + "Data/Maindb.db"; }
};

}  // namespace

TEST_F(Installation, AFreshFolderGetsTheShippedFilesAndLaterKeepsTheLearnersOwn) {
  const std::string shipped = MakeShipped(dir.Path() + "share/", kOneQuestion, "v1");
  TPrepareResult r = PrepareLearnerHome(Home(), shipped);
  EXPECT_TRUE(r.Created);
  EXPECT_EQ(ReadAll(Bank()), ReadAll(shipped + "Data/Maindb.db"));
  EXPECT_EQ(ReadAll(Home() + "Data/Maindb.edition"), "v1\n");
  EXPECT_EQ(ReadAll(Home() + "Menu/Model/Main.html"), ReadAll(shipped + "Menu/Model/Main.html"));

  // The learner works and changes the look; the shipped pages change.
  LearnerExec(Bank(), kLearnerData);
  const std::string learnerBank = ReadAll(Bank());
  Write(Home() + "Menu/css/main.css", ".TestBody { font-size: 20px; }");
  Write(shipped + "Menu/Model/Main.html", "<p>新的主页</p>");
  Write(shipped + "Menu/css/main.css", ".TestBody { font-size: 9px; }");

  r = PrepareLearnerHome(Home(), shipped);
  EXPECT_FALSE(r.Created);
  EXPECT_FALSE(r.Upgraded);
  EXPECT_TRUE(r.Messages.empty());
  EXPECT_EQ(ReadAll(Bank()), learnerBank);
  EXPECT_EQ(ReadAll(Home() + "Menu/css/main.css"), ".TestBody { font-size: 20px; }");
  EXPECT_EQ(ReadAll(Home() + "Menu/Model/Main.html"), "<p>新的主页</p>");
}

TEST_F(Installation, ANewEditionGetsTheLearnersDataThroughABackup) {
  const std::string shipped = MakeShipped(dir.Path() + "share/", kOneQuestion, "v1");
  PrepareLearnerHome(Home(), shipped);
  LearnerExec(Bank(), kLearnerData);
  const std::string before = ReadAll(Bank());

  MakeShipped(dir.Path() + "share/", kTwoQuestions, "v2");
  TPrepareResult r = PrepareLearnerHome(Home(), shipped);
  ASSERT_TRUE(r.Upgraded) << (r.Messages.empty() ? "" : r.Messages[0]);
  ASSERT_EQ(r.Messages.size(), 1u);
  EXPECT_NE(r.Messages[0].find(r.BackupFile), std::string::npos);
  EXPECT_EQ(ExtractFilePath(r.BackupFile), Home() + "Data/");
  EXPECT_TRUE(FileExists(r.BackupFile));
  EXPECT_EQ(ReadAll(Home() + "Data/Maindb.previous.db"), before);
  EXPECT_EQ(ReadAll(Home() + "Data/Maindb.edition"), "v2\n");
  EXPECT_FALSE(FileExists(Home() + "Data/Maindb.next.db"));

  // The new bank: its own questions, the learner's history and marks, and
  // locked like any bank while the program is not running.
  EXPECT_EQ(ReadAll(Bank()).substr(0, 16), std::string(reinterpret_cast<const char*>(LockedDbHeader), 16));
  EXPECT_EQ(LearnerValue(Bank(), "SELECT COUNT(*) FROM AllTest"), "2");
  EXPECT_EQ(LearnerValue(Bank(), "SELECT Caption FROM History"), "第1章");
  EXPECT_EQ(LearnerValue(Bank(), "SELECT COUNT(*) FROM ReplyLog"), "1");
  EXPECT_EQ(LearnerValue(Bank(), "SELECT IsFav||Star FROM AllTest WHERE AllTestID=1"), "TRUE3");

  // Started again with the same edition: nothing more happens.
  r = PrepareLearnerHome(Home(), shipped);
  EXPECT_FALSE(r.Upgraded);
}

TEST_F(Installation, ABankThatCannotBeCarriedOverOrIsTheLearnersOwnStays) {
  const std::string shipped = MakeShipped(dir.Path() + "share/", kOneQuestion, "v1");
  PrepareLearnerHome(Home(), shipped);
  MakeShipped(dir.Path() + "share/", kTwoQuestions, "v2");

  // No History table: its data cannot be backed up, so the bank stays.
  LearnerExec(Bank(), "DROP TABLE History;");
  const std::string broken = ReadAll(Bank());
  TPrepareResult r = PrepareLearnerHome(Home(), shipped);
  EXPECT_FALSE(r.Upgraded);
  ASSERT_EQ(r.Messages.size(), 1u);
  EXPECT_EQ(r.Messages[0].rfind("题库的新版本未能安装，继续使用原来的题库。", 0), 0u) << r.Messages[0];
  EXPECT_EQ(ReadAll(Bank()), broken);
  EXPECT_EQ(ReadAll(Home() + "Data/Maindb.edition"), "v1\n");
  for (const char* left : {"Data/Maindb.next.db", "Data/Maindb.next.db.new", "Data/Maindb.previous.db"})
    EXPECT_FALSE(FileExists(Home() + left)) << left;

  // Without an edition file the bank was put there by the learner.
  fs::remove(Home() + "Data/Maindb.edition");
  r = PrepareLearnerHome(Home(), shipped);
  EXPECT_FALSE(r.Upgraded);
  EXPECT_TRUE(r.Messages.empty());
  EXPECT_EQ(ReadAll(Bank()), broken);
}

TEST_F(Installation, AFolderThatCannotBeMadeIsNamedWithItsCause) {
  const std::string shipped = MakeShipped(dir.Path() + "share/", kOneQuestion, "v1");
  Write(dir.Path() + "afile", "x");
  try {
    PrepareLearnerHome(dir.Path() + "afile/lorvane/", shipped);
    FAIL() << "no error";
  } catch (const EInstallError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find(dir.Path() + "afile/lorvane/Data"), std::string::npos) << m;
    EXPECT_NE(m.find("不是文件夹"), std::string::npos) << m;
  }
}

TEST(LearnerDataHome, FollowsTheDesktopsDataFolder) {
  SKIP_WITHOUT_POSIX();
  struct Case {
    const char* Xdg;
    const char* Home;
    const char* Expected;
  };
  const Case cases[] = {
      {"/data/x", "/home/a", "/data/x/lorvane/"},
      {"", "/home/a", "/home/a/.local/share/lorvane/"},
      {"relative/x", "/home/a/", "/home/a/.local/share/lorvane/"},
      {"", "", ""},
  };
  const std::string oldXdg = PlatformEnv("XDG_DATA_HOME");
  const std::string oldHome = PlatformEnv("HOME");
  for (const Case& c : cases) {
    PlatformSetEnv("XDG_DATA_HOME", c.Xdg);
    PlatformSetEnv("HOME", c.Home);
    EXPECT_EQ(LearnerDataHome(), c.Expected) << c.Xdg << " " << c.Home;
  }
  PlatformSetEnv("XDG_DATA_HOME", oldXdg);
  PlatformSetEnv("HOME", oldHome);
}

TEST_F(Installation, ShippedFilesAreFoundBesideAnInstalledOrABuiltProgram) {
  PlatformSetEnv("LORVANE_SHARE", "");
  const std::string root = dir.Path();
  fs::create_directories(root + "prefix/bin");
  EXPECT_EQ(FindShippedFolder(root + "prefix/bin"), "");
  MakeShipped(root + "prefix/share/lorvane/", kOneQuestion, "v1");
  EXPECT_EQ(FindShippedFolder(root + "prefix/bin/"), root + "prefix/share/lorvane/");

  fs::create_directories(root + "build");
  MakeShipped(root + "build/home/", kOneQuestion, "v1");
  EXPECT_EQ(FindShippedFolder(root + "build"), root + "build/home/");

  // One folder holding the program and its files (the installed or portable
  // program on a learner's PC) comes first.
  MakeShipped(root + "备考 资料/知行题苑/", kOneQuestion, "v1");
  EXPECT_EQ(FindShippedFolder(root + "备考 资料/知行题苑"), root + "备考 资料/知行题苑/");

  PlatformSetEnv("LORVANE_SHARE", root + "build/home");
  EXPECT_EQ(FindShippedFolder(root + "prefix/bin"), root + "build/home/");
  PlatformSetEnv("LORVANE_SHARE", "");
}

TEST_F(Installation, ANewEditionWaitsWhileAnotherProgramWorksInTheFolder) {
  const std::string shipped = MakeShipped(dir.Path() + "share/", kOneQuestion, "v1");
  PrepareLearnerHome(Home(), shipped);
  const std::string before = ReadAll(Bank());
  MakeShipped(dir.Path() + "share/", kTwoQuestions, "v2");

  // Another program's hold on the folder.
  TPlatformLockFile other;
  ASSERT_TRUE(other.Open(Home() + "Data/.lorvane.lock"));
  ASSERT_EQ(other.TryLock(TLockMode::Shared), TLockTry::Taken);
  TPrepareResult r = PrepareLearnerHome(Home(), shipped);
  EXPECT_FALSE(r.Upgraded);
  ASSERT_EQ(r.Messages.size(), 1u);
  EXPECT_NE(r.Messages[0].find("另一个知行题苑正在使用这个题库"), std::string::npos);
  EXPECT_EQ(ReadAll(Bank()), before);
  other.Close();

  r = PrepareLearnerHome(Home(), shipped);
  EXPECT_TRUE(r.Upgraded);
}

// A program that keeps the folder locked exclusively (renewing the bank) is
// waited for a few seconds at most; then the start stops and says which
// folder is held, and nothing of the folder changed.
TEST_F(Installation, AFolderHeldExclusivelyStopsThePreparationWithItsName) {
  const std::string shipped = MakeShipped(dir.Path() + "share/", kOneQuestion, "v1");
  PrepareLearnerHome(Home(), shipped);
  const std::string before = ReadAll(Bank());
  MakeShipped(dir.Path() + "share/", kTwoQuestions, "v2");
  TPlatformLockFile other;
  ASSERT_TRUE(other.Open(Home() + "Data/.lorvane.lock"));
  LockBankFolder(BankFolderLock(Home() + "Data/"), TBankFolderLock::Unlock);  // this process's own hold ends
  ASSERT_EQ(other.TryLock(TLockMode::Exclusive), TLockTry::Taken);
  BankFolderWait() = std::chrono::milliseconds(0);
  try {
    PrepareLearnerHome(Home(), shipped);
    ADD_FAILURE() << "the preparation went on";
  } catch (const EBankFolderBusy& e) {
    EXPECT_EQ(e.Message(), BankFolderBusyMessage(Home() + "Data/"));
  }
  BankFolderWait() = std::chrono::seconds(5);
  EXPECT_EQ(ReadAll(Bank()), before);
}
