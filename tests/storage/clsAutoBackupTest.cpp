// Tests of the automatic backups: names and moments, what a backup holds,
// the order of the list, thinning out, two backups in one second, leftovers
// of a killed run, and a backup that fails halfway leaving nothing behind.
#include "storage/clsAutoBackup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/clsPlatformFile.h"
#include "shell/prg.h"
#include "storage/clsLanBs_DbBackUp.h"
#include "storage/clsLanDb_SQLite.h"
#include "support/TempBank.h"
#include "support/TestHelpers.h"
#include "support/TestProcess.h"

namespace {

// Overwrites the file with Text; the content matters only where a test says so.
void Touch(const std::string& File, const std::string& Text = "x") { std::ofstream(PlatformPath(File)) << Text; }

// File names without their folder, in list order, which is newest first.
std::vector<std::string> Names(const std::vector<TAutoBackupInfo>& List) {
  std::vector<std::string> names;
  for (const auto& b : List) names.push_back(ExtractFileName(b.FileName));
  return names;
}

class AutoBackupTest : public ::testing::Test {
 protected:
  // The UserNote text is read back later to prove that a backup and a restore carry the learner's
  // data.
  void SetUp() override {
    Bank.AddStyle(1, "单选题", "ATEST");
    Bank.Exec(
        "INSERT INTO History VALUES (1,'第一章',2,1,'2024-03-01 08:00:00','2024-03-01 08:10:00',-1,1,1,3,1,"
        "'2024-03-01');"
        "INSERT INTO UserNote VALUES (1,'记住：呼吸12～20次');");
  }
  // No trailing slash; callers add "/".
  std::string Dir() const { return AutoBackupDir(Bank.DbFileName()); }

  TTempBank Bank;
};

}  // namespace

// Names are auto-YYYYMMDD-HHMMSS.bib, with milliseconds dropped (9.999 seconds gives 09), and
// "-import" may follow. AutoBackupMoment gives "YYYY-MM-DD HH:MM:SS" only for an exact lowercase
// name with a real date and time: 2024-02-29 passes, but 2023-02-29, hour 24 and minute 60 give
// "". Only such a name can be marked as made before an import.
TEST(AutoBackupNameTest, NamesAndMomentsGoBothWays) {
  EXPECT_EQ(AutoBackupDir("/home/学生/题库/Data/Maindb.db"), "/home/学生/题库/Data/Backups");
  EXPECT_EQ(AutoBackupName(EncodeDateTime(2026, 12, 3, 7, 8, 9, 999)), "auto-20261203-070809.bib");
  EXPECT_EQ(AutoBackupName(EncodeDateTime(2026, 12, 3, 7, 8, 9, 0), true), "auto-20261203-070809-import.bib");
  const struct {
    const char* Name;
    const char* Moment;
    // Defaults to false, so most cases leave the field out.
    bool BeforeImport = false;
  } Cases[] = {
      {"auto-20261214-071000-import.bib", "2026-12-14 07:10:00", true},
      {"auto-20230229-120000-import.bib", ""},
      {"auto-20261214-071000-Import.bib", ""},
      {"auto-20261214-071000import.bib", ""},
      {"auto-20261214-071000-import.bib.part", ""},
      {"auto-20261214-071000-import-import.bib", ""},
      {"auto-20261203-070809.bib", "2026-12-03 07:08:09"},
      {"auto-20240229-235959.bib", "2024-02-29 23:59:59"},
      {"auto-20230229-120000.bib", ""},  // no such day
      {"auto-20261203-240000.bib", ""},
      {"auto-20261203-076009.bib", ""},
      {"auto-2026120a-070809.bib", ""},
      {"auto-20261203-070809.bib.part", ""},
      {"auto-20261203_070809.bib", ""},
      {"Auto-20261203-070809.bib", ""},
      {"auto-20261203-070809.BIB", ""},
      {"2026年12月03日数据备份.bib", ""},
  };
  for (const auto& c : Cases) {
    EXPECT_EQ(AutoBackupMoment(c.Name), c.Moment) << c.Name;
    EXPECT_EQ(AutoBackupBeforeImport(c.Name), c.BeforeImport) << c.Name;
  }
}

// With no backup folder yet, the list is empty and a backup is due.
TEST_F(AutoBackupTest, MakesACheckedBackupOfTheLearnersDataInBackups) {
  EXPECT_TRUE(ListAutoBackups(Bank.DbFileName()).empty());  // no folder yet
  EXPECT_TRUE(AutoBackupDue(Bank.DbFileName()));
  const std::string file = AutoBackupAtStart(Bank.DbFileName());
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(ExtractFilePath(file), Dir() + "/");

  const auto list = ListAutoBackups(Bank.DbFileName());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].FileName, file);
  EXPECT_EQ(list[0].Moment, AutoBackupMoment(ExtractFileName(file)));
  // The moment is the day of the run, and Size is the file's size in bytes.
  EXPECT_EQ(list[0].Moment.substr(0, 10), FormatDateText(Date()));
  EXPECT_EQ(list[0].Size, static_cast<long long>(std::filesystem::file_size(PlatformPath(file))));
  EXPECT_TRUE(BackUpFileIntact(file));
  {
    TLanDb_SQLite db(file);
    EXPECT_EQ(db.GetDataSet("SELECT UserNote FROM UserNote")->Fields(0).AsString(), "记住：呼吸12～20次");
  }
  // Once a day: the next start of the same day makes none.
  EXPECT_FALSE(AutoBackupDue(Bank.DbFileName()));
  EXPECT_EQ(AutoBackupAtStart(Bank.DbFileName()), "");
  EXPECT_EQ(ListAutoBackups(Bank.DbFileName()).size(), 1u);

  // It restores like any backup.
  Bank.Exec("DELETE FROM History; DELETE FROM UserNote");
  // Restoring brings back the History row deleted just above.
  RestoreLearnerData(file);
  EXPECT_EQ(Bank.Value("SELECT COUNT(*) FROM History"), "1");
}

// There are 11 old backups plus the new one, and the oldest is spared. The ten newest are the new
// one and days 11 to 3, and day 1 stays as the spared file, 11 in all; day 2 goes.
TEST_F(AutoBackupTest, KeepsTheNewestTenAndSparesTheFileAboutToBeRestored) {
  ASSERT_TRUE(PlatformMakePrivateFolder(Dir()));
  // Eleven older backups (bytes do not matter for the list), and files that
  // are not automatic backups.
  for (int day = 1; day <= 11; ++day) Touch(Dir() + "/" + AutoBackupName(EncodeDateTime(2020, 1, day, 12, 0, 0)));
  Touch(Dir() + "/我的备份.bib");
  Touch(Dir() + "/auto-2020.bib");
  const std::string oldest = Dir() + "/auto-20200101-120000.bib";

  const std::string made = MakeAutoBackup(Bank.DbFileName(), oldest);
  auto names = Names(ListAutoBackups(Bank.DbFileName()));
  ASSERT_EQ(names.size(), 11u);  // the ten newest, and the spared one
  EXPECT_EQ(names.front(), ExtractFileName(made));
  EXPECT_EQ(names[1], "auto-20200111-120000.bib");
  EXPECT_EQ(names.back(), "auto-20200101-120000.bib");

  // No file is spared this time. The ten kept are the two new ones and days 11 to 4, so the last
  // is day 4. Files whose names do not parse are never thinned.
  MakeAutoBackup(Bank.DbFileName());
  names = Names(ListAutoBackups(Bank.DbFileName()));
  ASSERT_EQ(names.size(), AutoBackupKeep);
  EXPECT_EQ(names.back(), "auto-20200104-120000.bib");
  EXPECT_TRUE(FileExists(Dir() + "/我的备份.bib"));
  EXPECT_TRUE(FileExists(Dir() + "/auto-2020.bib"));
}

// The backup before an import also holds the bank's questions and says so in
// its name; the list marks it, and it is kept and thinned out like any other.
TEST_F(AutoBackupTest, ABackupBeforeAnImportHoldsTheQuestionsAndIsListedMarked) {
  // BeforeImport and WithQuestions backups both hold the questions, but only BeforeImport is
  // marked in its name. A plain backup holds no questions.
  const std::string import = MakeAutoBackup(Bank.DbFileName(), "", TAutoBackupKind::BeforeImport);
  const std::string plain = MakeAutoBackup(Bank.DbFileName());
  const std::string questions = MakeAutoBackup(Bank.DbFileName(), "", TAutoBackupKind::WithQuestions);
  EXPECT_TRUE(AutoBackupBeforeImport(ExtractFileName(import))) << import;
  EXPECT_TRUE(BackUpHoldsQuestions(import));
  EXPECT_FALSE(BackUpHoldsQuestions(plain));
  EXPECT_TRUE(BackUpHoldsQuestions(questions));
  EXPECT_FALSE(AutoBackupBeforeImport(ExtractFileName(questions)));

  // Made within a second or two, yet each has a moment of its own.
  const auto list = ListAutoBackups(Bank.DbFileName());
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2].FileName, import);
  EXPECT_TRUE(list[2].BeforeImport);
  EXPECT_FALSE(list[0].BeforeImport || list[1].BeforeImport);
  // The moments increase strictly from the oldest to the newest, so the three got distinct names.
  EXPECT_LT(list[2].Moment, list[1].Moment);
  EXPECT_LT(list[1].Moment, list[0].Moment);

  // Days 1 to 9 are added, with the odd days marked as before an import. One more backup makes 13;
  // the ten kept are the four recent ones and days 9 to 4. The import backup is fourth, and the
  // day-3 import backup is thinned out like any other.
  for (int day = 1; day <= 9; ++day)
    Touch(Dir() + "/" + AutoBackupName(EncodeDateTime(2020, 1, day, 12, 0, 0), day % 2 == 1));
  MakeAutoBackup(Bank.DbFileName());
  const auto names = Names(ListAutoBackups(Bank.DbFileName()));
  ASSERT_EQ(names.size(), AutoBackupKeep);
  EXPECT_EQ(names[3], ExtractFileName(import));
  EXPECT_EQ(names.back(), "auto-20200104-120000.bib");
  EXPECT_FALSE(FileExists(Dir() + "/auto-20200103-120000-import.bib"));
}

// The three backups share at most a second or two yet get distinct names. The first still holds
// the note deleted after it was made.
TEST_F(AutoBackupTest, TwoBackupsInOneSecondBothStay) {
  const std::string first = MakeAutoBackup(Bank.DbFileName());
  Bank.Exec("DELETE FROM UserNote");
  const std::string second = MakeAutoBackup(Bank.DbFileName());
  const std::string third = MakeAutoBackup(Bank.DbFileName());
  EXPECT_NE(first, second);
  EXPECT_NE(second, third);
  EXPECT_EQ(ListAutoBackups(Bank.DbFileName()).size(), 3u);
  TLanDb_SQLite db(first);
  EXPECT_EQ(db.GetDataSet("SELECT COUNT(*) FROM UserNote")->Fields(0).AsString(), "1");
}

// Working files are named .auto-<process id>.part. Those of a process that has exited, journals
// included, are removed, and those of a running process stay. A working file never counts as a
// backup.
TEST_F(AutoBackupTest, LeftoversOfAKilledRunGoButThoseOfALiveOneStay) {
  SKIP_WITHOUT_POSIX();
  ASSERT_TRUE(PlatformMakePrivateFolder(Dir()));
  const long gone = TestGoneProcessId();
  ASSERT_GT(gone, 0);
  const std::string dead = Dir() + "/.auto-" + std::to_string(gone) + ".part";
  const std::string live = Dir() + "/.auto-" + std::to_string(TestOtherLiveProcessId()) + ".part";
  Touch(dead);
  Touch(dead + "-journal");
  Touch(live);

  MakeAutoBackup(Bank.DbFileName());
  EXPECT_FALSE(FileExists(dead));
  EXPECT_FALSE(FileExists(dead + "-journal"));
  EXPECT_TRUE(FileExists(live));
  EXPECT_EQ(ListAutoBackups(Bank.DbFileName()).size(), 1u);
}

// A backup that fails halfway (the last table copied is missing) or that
// cannot even start leaves no file, under its name or any other.
TEST_F(AutoBackupTest, FailedBackUpLeavesNothingBehind) {
  // Without ReportError the copy fails partway and throws. No file is left in the folder, and a
  // backup is still due.
  Bank.Exec("DROP TABLE ReportError");
  EXPECT_THROW(MakeAutoBackup(Bank.DbFileName()), ESQLiteException);
  EXPECT_TRUE(ListAutoBackups(Bank.DbFileName()).empty());
  EXPECT_EQ(FolderFiles(Dir()), std::vector<std::string>{});
  EXPECT_TRUE(AutoBackupDue(Bank.DbFileName()));

  TTempBank other;
  // A plain file where the backup folder should be makes the backup fail with EInOutError.
  Touch(AutoBackupDir(other.DbFileName()), "a file where the folder belongs");
  EXPECT_THROW(MakeAutoBackup(other.DbFileName()), EInOutError);
}

TEST(AutoBackupIntactTest, OnlyASoundDatabasePasses) {
  TTempBank bank;
  const std::string dir = bank.Home();
  const std::string good = dir + "good.bib";
  BackUpLearnerData(good);
  std::string bytes;
  {
    std::ifstream in(PlatformPath(good), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The second page (a table's root) overwritten with noise: the header
  // still says SQLite.
  ASSERT_GE(bytes.size(), 3 * 4096u);
  std::string broken = bytes;
  for (size_t i = 4096; i < 2 * 4096; ++i) broken[i] = static_cast<char>(i * 7 + 3);
  std::ofstream(PlatformPath(dir + "broken.bib"), std::ios::binary) << broken;
  std::ofstream(PlatformPath(dir + "half.bib"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  Touch(dir + "text.bib", "这不是数据库");

  EXPECT_TRUE(BackUpFileIntact(good));
  // A noisy second page, a truncated copy, plain text and a missing file all fail the check, and
  // checking a missing file does not create it.
  for (const char* name : {"broken.bib", "half.bib", "text.bib", "missing.bib"})
    EXPECT_FALSE(BackUpFileIntact(dir + name)) << name;
  EXPECT_FALSE(FileExists(dir + "missing.bib"));
}
