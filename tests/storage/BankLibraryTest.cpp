// Tests of the bank library: the names a bank may have, a new bank, the
// switch of the running program between banks (each keeping its own learner
// data, each header locked again at the end), rename, remove and restore
// with the backups following, and a damaged or stale Data/Library.json.
#include "storage/clsBankLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/clsPlatformFile.h"
#include "shell/clsEncryptDataBase.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "shell/uEncrypt.h"
#include "storage/clsAppInfo.h"
#include "storage/clsAutoBackup.h"
#include "storage/clsBankHealth.h"
#include "storage/clsLanBs_Main.h"
#include "storage/clsLanDb_SQLite.h"
#include "storage/clsStartup.h"
#include "support/TempBank.h"

namespace fs = std::filesystem;

namespace {

// Joins N copies of Text. "题" is one character but three UTF-8 bytes, so 60 against 61 copies
// shows that the limit counts characters.
std::string Repeat(const std::string& Text, int N) {
  std::string out;
  for (int i = 0; i < N; ++i) out += Text;
  return out;
}

// Opens the file directly rather than through Globe, and returns the first column of the first
// row, which is the count for a COUNT(*) query.
int Count(const std::string& Db, const std::string& Sql) {
  TLanDb_SQLite db(Db);
  auto rows = db.GetDataSet(Sql);
  rows->First();
  return rows->Fields(0).AsInteger();
}

std::vector<std::string> Names(const std::vector<TBankEntry>& Banks) {
  std::vector<std::string> out;
  for (const TBankEntry& b : Banks) out.push_back(b.Name);
  return out;
}

// A running program (InitGlobe) on the demo bank of a throw-away installation.
class BankLibraryTest : public ::testing::Test {
 protected:
  // The demo bank gets an encoded AppInfo row, two subjects and one History row before InitGlobe
  // opens it. The tests later check that the name, the subjects and that single row belong to the
  // demo bank alone.
  void SetUp() override {
    Bank.Exec("INSERT INTO AppInfo (AppName,AppEName,AppVersion) VALUES ('" + EncodeAppText("示例题库") + "','" +
              EncodeAppText("LibraryTest") + "','" + EncodeAppText("1") +
              "');"
              "INSERT INTO Subject (SbjID,Subject,SortID) VALUES (1,'生理学',1),(2,'病理学',2);"
              "INSERT INTO History VALUES (1,'第一章',2,1,'2024-03-01 08:00:00','2024-03-01 08:10:00',-1,1,1,3,1,"
              "'2024-03-01');");
    Home = Bank.Home();
    Demo = Bank.DbFileName();
    // Without a running program no test here means anything, so a failed start stops the test at
    // once.
    ASSERT_TRUE(InitGlobe(Home, ReadAppInfo));
  }
  // DoneGlobe ends the run, which locks the header of every bank used during it.
  void TearDown() override { DoneGlobe(); }

  TTempBank Bank;
  std::string Home, Demo;
};

}  // namespace

// BankNameFault returns "" for an acceptable name, otherwise a message containing the quoted part.
// Surrounding spaces are trimmed, and device names are reserved in any case and even with an
// extension. COM0 is allowed while COM3 and LPT9 are not, and bytes that cannot be decoded are
// refused.
TEST(BankNameTest, ANameIsCheckedAsTheLearnerTypesIt) {
  const struct {
    std::string Name;
    const char* Fault;  // a part of the message, "" when the name will do
  } Cases[] = {
      {"生理学", ""},
      {"  内科 2024  ", ""},
      {"R&D 题库（第2版）", ""},
      {Repeat("题", 60), ""},
      {"", "请输入"},
      {"   ", "请输入"},
      {Repeat("题", 61), "最多60个字"},
      {"a/b", "/"},
      {"a\\b", "\\"},
      {"a:b", ":"},
      {"a*b", "*"},
      {"a?b", "?"},
      {"a\"b", "\""},
      {"a<b", "<"},
      {"a>b", ">"},
      {"a|b", "|"},
      {"a\tb", "控制字符"},
      {"a\nb", "控制字符"},
      {std::string("a\x7f"
                   "b"),
       "控制字符"},
      {"题库.", "结尾"},
      {".题库", "开头"},
      {"CON", "保留"},
      {"nul.txt", "保留"},
      {"com3", "保留"},
      {"COM0", ""},
      {"LPT9", "保留"},
      {"\xff\xfe", "无法识别"},
  };
  for (const auto& c : Cases) {
    const std::string fault = BankNameFault(c.Name);
    // An empty expected part means the name must pass with no message at all.
    if (*c.Fault == 0) EXPECT_EQ(fault, "") << c.Name;
    else
      EXPECT_NE(fault.find(c.Fault), std::string::npos) << c.Name << " → " << fault;
  }
}

// The main bank's backups go to Data/Backups. A library bank gets a folder named after its file
// stem, a removed bank keeps its Removed/ subpath, and a file outside an installation gets Backups
// beside it.
TEST(BankLibraryBackupsTest, EachLibraryBankKeepsItsBackupsInAFolderOfItsOwn) {
  EXPECT_EQ(AutoBackupDir("/h/Data/Maindb.db"), "/h/Data/Backups");
  EXPECT_EQ(AutoBackupDir("/h/Data/Banks/生理学.db"), "/h/Data/Backups/生理学");
  EXPECT_EQ(AutoBackupDir("/h/Data/Banks/Removed/生理学-20260101-080000.db"),
            "/h/Data/Backups/Removed/生理学-20260101-080000");
  EXPECT_EQ(AutoBackupDir("/elsewhere/my.db"), "/elsewhere/Backups") << "a bank named on the command line";
}

// Create trims the name, makes Data/Banks/<name>.db empty but with an application name, and leaves
// its header locked. Banks lists the demo bank first, marked as demo and in use.
TEST_F(BankLibraryTest, ANewBankIsEmptyLockedAndListedAfterTheDemoBank) {
  TBankLibrary library(Home);
  const std::string file = library.Create("  内科学 ");
  EXPECT_EQ(file, Home + "Data/Banks/内科学.db");
  EXPECT_TRUE(BankHeaderLocked(file)) << "a bank no program works on";
  const TBankFacts facts = ReadBankFacts(file);
  EXPECT_EQ(facts.Fault, "");
  EXPECT_EQ(facts.Questions, 0);
  EXPECT_TRUE(facts.Subjects.empty());
  EXPECT_FALSE(facts.AppName.empty());
  library.Create("外科学");

  const auto banks = library.Banks(Globe->DbFileName);
  ASSERT_EQ(Names(banks), (std::vector<std::string>{"示例题库", "内科学", "外科学"}));
  EXPECT_TRUE(banks[0].Demo);
  EXPECT_TRUE(banks[0].InUse);
  EXPECT_EQ(banks[0].Subjects, (std::vector<std::string>{"生理学", "病理学"}));
  EXPECT_FALSE(banks[1].InUse);

  // A name already taken, the demo bank's included, is refused, and so is a name with a separator.
  // No subfolder is made, and no temporary file is left behind.
  for (const char* taken : {"内科学", "外科学", "示例题库"}) EXPECT_THROW(library.Create(taken), EBankLibrary) << taken;
  EXPECT_THROW(library.Create("a/b"), EBankLibrary);
  EXPECT_FALSE(FileExists(Home + "Data/Banks/a/b.db"));
  for (const auto& e : fs::directory_iterator(PlatformPath(Home + "Data/Banks")))
    EXPECT_EQ(e.path().extension(), ".db") << "no temporary file is left: " << e.path();
}

// OpenLibraryBank points Globe at the other bank and unlocks it. It loads that bank's AppInfo,
// makes the day's backup and records the bank as chosen.
TEST_F(BankLibraryTest, SwitchingKeepsEachBanksLearnerDataApart) {
  TBankLibrary library(Home);
  const std::string other = library.Create("内科学");
  std::string note;
  OpenLibraryBank(library, other, note);
  EXPECT_EQ(Globe->DbFileName, other);
  EXPECT_FALSE(BankHeaderLocked(other)) << "unlocked while the program works on it";
  EXPECT_EQ(Globe->AppInfo.AppName, "知行题苑·自编题库");
  EXPECT_EQ(ListAutoBackups(other).size(), 1u) << "the day's backup of the bank just opened";
  {
    // The scope closes this connection before Count opens the same file.
    TLanBs_Main main;  // what every table class writes through
    main.ExecSQL(
        "INSERT INTO History VALUES (1,'内科第一章',2,1,'2024-03-02 08:00:00','2024-03-02 08:10:00',-1,1,1,3,1,"
        "'2024-03-02')");
  }
  EXPECT_EQ(Count(other, "SELECT COUNT(*) FROM History"), 1);
  EXPECT_EQ(Count(Demo, "SELECT COUNT(*) FROM History WHERE Caption='内科第一章'"), 0);

  std::string chosen;
  EXPECT_EQ(library.ChosenFile(chosen), other) << "the next start opens it";
  // Entry 1 is the bank just opened; its LastUsed is filled once it has been chosen.
  EXPECT_FALSE(library.Banks(Globe->DbFileName)[1].LastUsed.empty());

  OpenLibraryBank(library, Demo, note);
  EXPECT_EQ(Globe->DbFileName, Demo);
  EXPECT_EQ(Count(Demo, "SELECT COUNT(*) FROM History"), 1);
  EXPECT_EQ(Globe->AppInfo.AppName, "示例题库");
  EXPECT_EQ(library.ChosenFile(chosen), Demo);

  // Ending the run relocks both the bank in use and the bank that was left earlier.
  DoneGlobe();
  EXPECT_TRUE(BankHeaderLocked(Demo));
  EXPECT_TRUE(BankHeaderLocked(other)) << "a bank left during the run is locked at its end too";
}

TEST_F(BankLibraryTest, ABankThatFailsItsChecksIsNotOpened) {
  TBankLibrary library(Home);
  fs::create_directories(PlatformPath(Home + "Data/Banks"));
  const std::string bad = Home + "Data/Banks/坏的.db";
  // The content is not SQLite but is longer than a 16-byte header, so the check gets past the
  // file's size.
  std::ofstream(PlatformPath(bad)) << "this is no bank at all, but long enough to have a header of sixteen";
  std::string note;
  try {
    OpenLibraryBank(library, bad, note);
    FAIL() << "opened";
  } catch (const EBankLibrary& e) {
    // The message names the file that failed.
    EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
  }
  EXPECT_EQ(Globe->DbFileName, Demo);
  const auto banks = library.Banks(Globe->DbFileName);
  ASSERT_EQ(banks.size(), 2u);
  // The listing still shows the bad bank, with -1 questions and a fault text.
  EXPECT_EQ(banks[1].Questions, -1);
  EXPECT_FALSE(banks[1].Fault.empty());
}

TEST_F(BankLibraryTest, RenameTakesTheBackupsAndTheChoiceAlong) {
  TBankLibrary library(Home);
  const std::string file = library.Create("内科");
  std::string note;
  OpenLibraryBank(library, file, note);
  ASSERT_TRUE(DirectoryExists(Home + "Data/Backups/内科"));

  // The demo bank cannot be renamed, and neither can a bank be renamed to a taken or invalid name.
  EXPECT_THROW(library.Rename(Demo, "别的"), EBankLibrary);
  library.Create("外科");
  EXPECT_THROW(library.Rename(file, "外科"), EBankLibrary);
  EXPECT_THROW(library.Rename(file, "a|b"), EBankLibrary);

  // Rename moves the file, its backup folder and the recorded choice to the new name.
  const std::string renamed = library.Rename(file, "内科学（2026）");
  EXPECT_EQ(renamed, Home + "Data/Banks/内科学（2026）.db");
  EXPECT_FALSE(FileExists(file));
  EXPECT_TRUE(DirectoryExists(Home + "Data/Backups/内科学（2026）"));
  EXPECT_FALSE(DirectoryExists(Home + "Data/Backups/内科"));
  std::string chosen;
  EXPECT_EQ(library.ChosenFile(chosen), renamed);
  // The bank in use was renamed under Globe, so it is pointed at the new file before TearDown's
  // DoneGlobe locks it.
  Globe->DbFileName = renamed;  // as the window does for the bank in use
}

TEST_F(BankLibraryTest, ARemovedBankIsKeptWithItsBackupsAndComesBack) {
  TBankLibrary library(Home);
  const std::string file = library.Create("内科");
  EXPECT_THROW(library.Remove(Demo), EBankLibrary);

  // BackUpBankNotInUse backs up a bank without opening it in the program, and relocks it
  // afterwards.
  const std::string backup = BackUpBankNotInUse(file);
  EXPECT_EQ(ExtractFilePath(backup), Home + "Data/Backups/内科/");
  EXPECT_EQ(Globe->DbFileName, Demo) << "the program stays on its bank";
  EXPECT_TRUE(BankHeaderLocked(file)) << "locked again after the backup";

  // Remove moves the file to Data/Banks/Removed and its backups with it. The bank then leaves
  // Banks and appears in Removed with a 19-character moment.
  const std::string kept = library.Remove(file);
  EXPECT_FALSE(FileExists(file));
  EXPECT_TRUE(FileExists(kept));
  EXPECT_EQ(ExtractFilePath(kept), Home + "Data/Banks/Removed/");
  EXPECT_EQ(ListAutoBackups(kept).size(), 1u) << "its backups moved with it";
  EXPECT_EQ(Names(library.Banks(Globe->DbFileName)), (std::vector<std::string>{"示例题库"}));
  const auto removed = library.Removed();
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].Name, "内科");
  EXPECT_EQ(removed[0].Moment.size(), 19u);

  // Its name taken meanwhile: the new one must be renamed first.
  const std::string again = library.Create("内科");
  // Restore refuses while a bank of the same name exists, and succeeds once that bank is renamed.
  // It returns the original path, and a second Restore of the same file fails.
  EXPECT_THROW(library.Restore(kept), EBankLibrary);
  library.Rename(again, "内科（新）");

  EXPECT_EQ(library.Restore(kept), file);
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(ListAutoBackups(file).size(), 1u);
  EXPECT_TRUE(library.Removed().empty());
  EXPECT_THROW(library.Restore(kept), EBankLibrary) << "restored already";
}

// A file that does not parse, is not an object or is empty is reported as damaged, and the demo
// bank is chosen. A current path that is missing or leads outside the library is reported as gone.
// Every case still lists both banks.
TEST_F(BankLibraryTest, ADamagedOrStaleLibraryFileFallsBackToTheDemoBank) {
  TBankLibrary library(Home);
  const std::string other = library.Create("内科");
  const struct {
    const char* Text;
    const char* Note;  // a part of the note
  } Cases[] = {
      {"{not json", "已损坏"},
      {"[1,2,3]", "已损坏"},
      {"", "已损坏"},
      {R"({"current": "Banks/不在了.db"})", "已经不在了"},
      {R"({"current": "../../etc/passwd"})", "已经不在了"},
      {R"({"current": 7, "banks": []})", ""},
      {R"({"current": "Banks/内科.db"})", ""},
  };
  for (const auto& c : Cases) {
    SaveTextFile(c.Text, library.LibraryFile());
    std::string note;
    const std::string chosen = library.ChosenFile(note);
    // For cases with an empty expected part this check passes for any note, since "" is found at
    // position 0.
    EXPECT_NE(note.find(c.Note), std::string::npos) << c.Text << " → " << note;
    if (*c.Note) EXPECT_EQ(chosen, Demo) << c.Text;
    EXPECT_EQ(library.Banks(Globe->DbFileName).size(), 2u) << c.Text;
  }
  std::string none;
  // The last case recorded Banks/内科.db, so that bank is chosen.
  EXPECT_EQ(library.ChosenFile(none), other);

  SaveTextFile("{not json", library.LibraryFile());
  // RecordUse replaces a damaged library file with a new one and keeps the old one in Data as
  // Library-damaged-*.
  library.RecordUse(other);
  std::string note;
  EXPECT_EQ(library.ChosenFile(note), other) << "written afresh";
  EXPECT_EQ(note, "");
  int kept = 0;
  for (const auto& e : fs::directory_iterator(PlatformPath(Home + "Data")))
    if (PlatformPathText(e.path().filename()).rfind("Library-damaged-", 0) == 0) ++kept;
  EXPECT_EQ(kept, 1) << "the damaged file is kept aside";
}

// ChooseStartBank takes "" as the recorded choice, a library name or the demo name as that bank,
// and a path as itself. An unknown name gives "" with a note naming it.
TEST_F(BankLibraryTest, TheStartTakesANameOfTheLibraryOrAFile) {
  TBankLibrary library(Home);
  const std::string other = library.Create("内科");
  std::string note;
  EXPECT_EQ(ChooseStartBank(Home, "", note), Demo);
  EXPECT_EQ(ChooseStartBank(Home, "内科", note), other);
  EXPECT_EQ(ChooseStartBank(Home, "示例题库", note), Demo);
  EXPECT_EQ(ChooseStartBank(Home, other, note), other);
  EXPECT_EQ(ChooseStartBank(Home, "外科", note), "");
  EXPECT_NE(note.find("外科"), std::string::npos);
}
