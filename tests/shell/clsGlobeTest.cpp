// Tests of start-up: the application information, the header lock around a
// run and the instance lock.
#include "shell/clsGlobe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/clsPlatformFile.h"
#include "platform/clsPlatformFolders.h"
#include "platform/clsPlatformLock.h"
#include "platform/clsPlatformProcess.h"
#include "storage/clsAppInfo.h"
#include "shell/clsEncryptDataBase.h"
#include "shell/prg.h"
#include "shell/uEncrypt.h"
#include "storage/clsBankSchema.h"
#include "storage/clsLanDb_SQLite.h"

namespace fs = std::filesystem;

namespace {
std::string Head(const std::string& file) {
  std::ifstream f(PlatformPath(file), std::ios::binary);
  std::string h(16, '\0');
  f.read(h.data(), 16);
  return h;
}
const std::string kStandard(reinterpret_cast<const char*>(StandardDbHeader), 16);
const std::string kLocked(reinterpret_cast<const char*>(LockedDbHeader), 16);
}  // namespace

// A throw-away installation folder with a bank of the real schema, locked
// the way it is shipped, and a private runtime folder for the instance lock.
class StartUpTest : public ::testing::Test {
 protected:
  std::string home, runtime, db;
  std::string infoSeen;

  void SetUp() override {
    std::string base = PlatformTempFolder() + "globetest_" + std::to_string(PlatformProcessId());
    home = base + "/home/";
    runtime = base + "/run";
    fs::create_directories(home + "Data");
    fs::create_directories(runtime);
    PlatformSetEnv("XDG_RUNTIME_DIR", runtime);
    db = home + "Data/Maindb.db";
    CreateBankFile(db);
    SetInfoSink([this](const std::string& m) { infoSeen = m; });
  }
  void TearDown() override {
    DoneGlobe();
    SetInfoSink(nullptr);
    PlatformSetEnv("XDG_RUNTIME_DIR", "");
    BankFolderWait() = std::chrono::seconds(5);
    std::error_code ec;
    fs::permissions(db, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(fs::path(home).parent_path().parent_path());
  }

  void AddAppInfoRow(const std::string& name, const std::string& version) {
    TLanDb_SQLite c(db);
    c.ExecSQLParams(
        "INSERT INTO [AppInfo] ([AppName],[AppEName],[AppVersion],[DbVersion],[ErrInfoUrl],[Email],"
        "[HomePage]) VALUES (?,?,?,?,?,?,?)",
        {EncodeAppText(name), EncodeAppText("GlobeTest"), EncodeAppText(version), EncodeAppText("7"),
         EncodeAppText("http://report.example/err"), EncodeAppText("a@example.org"),
         EncodeAppText("http://example.org/")});
  }
};

TEST_F(StartUpTest, ReadAppInfoDecodesTheOneRow) {
  AddAppInfoRow("知行题苑", "v2.1");
  SetGlobeForHome(home);
  TAppInfoRec r;
  ReadAppInfo(r);
  EXPECT_EQ(r.AppName, "知行题苑");
  EXPECT_EQ(r.AppEName, "GlobeTest");
  EXPECT_EQ(r.AppVersion, "v2.1");
  EXPECT_EQ(r.DbVersion, "7");
  EXPECT_EQ(r.ErrInfoUrl, "http://report.example/err");
  EXPECT_EQ(r.Email, "a@example.org");
  EXPECT_EQ(r.HomePage, "http://example.org/");
  EXPECT_TRUE(infoSeen.empty());
}

TEST_F(StartUpTest, ReadAppInfoWithoutRowTellsAndEmptiesTheRecord) {
  SetGlobeForHome(home);
  TAppInfoRec r;
  r.AppName = "old";
  ReadAppInfo(r);
  EXPECT_EQ(infoSeen, "软件发生错误：软件信息的记录为0");
  EXPECT_EQ(r.AppName, "");
}

TEST_F(StartUpTest, ReadAppInfoWithTwoRowsAborts) {
  AddAppInfoRow("a", "1");
  AddAppInfoRow("b", "1");
  SetGlobeForHome(home);
  TAppInfoRec r;
  try {
    ReadAppInfo(r);
    FAIL() << "no abort";
  } catch (const EInfoAbort& e) {
    EXPECT_EQ(e.Message(), "软件发生错误：软件信息的记录为2，正确情况下应该为1条记录");
  }
}

TEST_F(StartUpTest, RunUnlocksTheBankAndCloseLocksItAgain) {
  AddAppInfoRow("知行题苑", "v2.1");
  ASSERT_TRUE(LockDbHeader(db));

  ASSERT_TRUE(InitGlobe(home, ReadAppInfo));
  EXPECT_EQ(Head(db), kStandard);
  EXPECT_EQ(Globe->AppPath, home);
  EXPECT_EQ(Globe->DbFileName, home + "Data/Maindb.db");
  EXPECT_EQ(Globe->MenuPath, home + "Menu/");
  EXPECT_EQ(Globe->ImagePath, home + "Menu/TestImages/");
  EXPECT_EQ(Globe->HelpFile, home + "Menu/help/html/主界面.html");
  EXPECT_EQ(Globe->Title(), "知行题苑v2.1");
  EXPECT_FALSE(Globe->AlreadyRunning);
  TPlatformInstanceLock second;
  EXPECT_EQ(second.Take(InstanceLockName("GlobeTest", "v2.1")), TInstanceTry::HeldElsewhere) << "held while it runs";

  DoneGlobe();
  EXPECT_EQ(Globe, nullptr);
  EXPECT_EQ(Head(db), kLocked);
}

// Whichever started first, the header is locked by the last program to end:
// locked under a program that still runs, its bank could not be read.
TEST_F(StartUpTest, TheLastProgramOnTheBankLocksTheHeader) {
  AddAppInfoRow("知行题苑", "v2.1");
  // Another program works on the bank: the folder's shared lock, and the
  // instance lock when it started first.
  TPlatformLockFile otherFolder;
  ASSERT_TRUE(otherFolder.Open(home + "Data/.lorvane.lock"));
  ASSERT_EQ(otherFolder.TryLock(TLockMode::Shared), TLockTry::Taken);
  TPlatformInstanceLock otherInstance;
  ASSERT_EQ(otherInstance.Take(InstanceLockName("GlobeTest", "v2.1")), TInstanceTry::Taken);

  ASSERT_TRUE(InitGlobe(home, ReadAppInfo));
  EXPECT_TRUE(Globe->AlreadyRunning);
  DoneGlobe();
  EXPECT_EQ(Head(db), kStandard) << "started second, ended first";

  otherInstance.Release();
  ASSERT_TRUE(InitGlobe(home, ReadAppInfo));
  EXPECT_FALSE(Globe->AlreadyRunning);
  DoneGlobe();
  EXPECT_EQ(Head(db), kStandard) << "started first, ended first";

  otherFolder.Close();  // the other program ends
  ASSERT_TRUE(InitGlobe(home, ReadAppInfo));
  DoneGlobe();
  EXPECT_EQ(Head(db), kLocked) << "alone";
}

TEST_F(StartUpTest, ReadOnlyOrMissingBankStopsStartUp) {
  AddAppInfoRow("知行题苑", "v2.1");
  ASSERT_TRUE(LockDbHeader(db));
  fs::permissions(db, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  try {
    InitGlobe(home, ReadAppInfo);
    FAIL() << "no abort";
  } catch (const EInfoAbort& e) {
    EXPECT_EQ(e.Message(), "数据库被锁定，软件运行失败，请重启电脑或重新安装软件。");
  }
  DoneGlobe();
  EXPECT_EQ(Head(db), kLocked);

  fs::permissions(db, fs::perms::owner_all, fs::perm_options::add);
  fs::remove(db);
  EXPECT_THROW(InitGlobe(home, ReadAppInfo), EInfoAbort);
  DoneGlobe();
  EXPECT_FALSE(fs::exists(db));
}

TEST_F(StartUpTest, TwoAppInfoRowsStopStartUpButTheBankIsLockedAtExit) {
  AddAppInfoRow("a", "1");
  AddAppInfoRow("b", "1");
  ASSERT_TRUE(LockDbHeader(db));
  try {
    InitGlobe(home, ReadAppInfo);
    FAIL() << "no abort";
  } catch (const EInfoAbort& e) {
    EXPECT_NE(e.Message().find("记录为2"), std::string::npos);
  }
  EXPECT_EQ(Head(db), kStandard);
  DoneGlobe();
  EXPECT_EQ(Head(db), kLocked);
}

// Another program holds the bank folder exclusively (renewing the bank, or
// locking its header as it ends) for longer than a start waits: the start
// stops with the folder named, and leaves the bank as it found it.
TEST_F(StartUpTest, AFolderHeldExclusivelyStopsTheStartAfterABoundedWait) {
  AddAppInfoRow("知行题苑", "v2.1");
  ASSERT_TRUE(LockDbHeader(db));
  TPlatformLockFile other;
  ASSERT_TRUE(other.Open(home + "Data/.lorvane.lock"));
  ASSERT_EQ(other.TryLock(TLockMode::Exclusive), TLockTry::Taken);
  BankFolderWait() = std::chrono::milliseconds(0);
  try {
    InitGlobe(home, ReadAppInfo);
    FAIL() << "the start went on";
  } catch (const EBankFolderBusy& e) {
    EXPECT_EQ(e.Message(), BankFolderBusyMessage(home + "Data/"));
    EXPECT_NE(e.Message().find("题库文件夹 " + home + "Data/ 正被另一个知行题苑程序占用"), std::string::npos)
        << e.Message();
  }
  DoneGlobe();
  EXPECT_EQ(Head(db), kLocked) << "nothing written while another held the folder";

  other.Close();  // the other program ends: the next start goes on
  ASSERT_TRUE(InitGlobe(home, ReadAppInfo));
  EXPECT_EQ(Head(db), kStandard);
}

// A folder shared by other programs is no reason to wait.
TEST_F(StartUpTest, WaitForBankFolderTakesASharedFolderAtOnce) {
  TPlatformLockFile other;
  ASSERT_TRUE(other.Open(home + "Data/.lorvane.lock"));
  ASSERT_EQ(other.TryLock(TLockMode::Shared), TLockTry::Taken);
  BankFolderWait() = std::chrono::milliseconds(0);
  TPlatformLockFile* lock = BankFolderLock(home + "Data/");
  ASSERT_NE(lock, nullptr);
  EXPECT_NO_THROW(WaitForBankFolder(lock, home + "Data/"));
  EXPECT_FALSE(LockBankFolder(lock, TBankFolderLock::Exclusive)) << "the other still shares it";
  LockBankFolder(lock, TBankFolderLock::Unlock);
  lock->Close();  // an open lock file would keep the folder from being removed
  EXPECT_NO_THROW(WaitForBankFolder(nullptr, home + "Data/")) << "no lock file: nothing to wait for";
}

TEST(FindAppPath, OverrideThenEnvironmentThenExecutableFolder) {
  const auto absolute = [](const std::string& p) {
    return PlatformPathText(fs::absolute(PlatformPath(p)).lexically_normal());
  };
  EXPECT_EQ(FindAppPath("/opt/lorvane"), absolute("/opt/lorvane") + "/");
  PlatformSetEnv("LORVANE_HOME", "/srv/x/");
  EXPECT_EQ(FindAppPath(""), absolute("/srv/x/"));
  PlatformSetEnv("LORVANE_HOME", "");
  EXPECT_EQ(FindAppPath(""), PlatformExecutableFolder());
}
