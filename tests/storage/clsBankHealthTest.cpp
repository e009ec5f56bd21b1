// Tests of the start-up diagnosis of a bank file and of rebuilding a
// damaged bank from the shipped one and an automatic backup.
#include "storage/clsBankHealth.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/clsEncryptDataBase.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "storage/clsInstallation.h"
#include "storage/clsLanBs_DbBackUp.h"
#include "storage/clsLanDb_SQLite.h"
#include "storage/clsAutoBackup.h"
#include "support/FixtureBank.h"
#include "support/TestHelpers.h"

namespace fs = std::filesystem;

namespace {

const char* const kChapter = "== 1\nQ: 一加一等于\nA: 1\nB: 2\nAnswer: B\n";

std::string ReadAll(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const std::string& File, const std::string& Bytes) {
  fs::create_directories(fs::path(File).parent_path());
  std::ofstream(File, std::ios::binary) << Bytes;
}

bool StartsWith(const std::string& S, const std::string& P) { return S.rfind(P, 0) == 0; }

}  // namespace

TEST(DescribeBankDamage, NamesWhatIsWrongWithTheFile) {
  TFixtureBank bank({{"chapters/c1.txt", kChapter}});
  TFixtureDir d;
  const std::string good = ReadAll(bank.DbFileName());
  std::string locked = good;
  locked.replace(0, 16, reinterpret_cast<const char*>(LockedDbHeader), 16);
  struct Case {
    const char* Name;
    std::string Bytes;     // the file's content; "-" for no file
    const char* Expected;  // start of the description ("" = nothing wrong)
  };
  std::string noAppInfo;
  {
    Write(d.Path() + "x.db", good);
    ExecOnFile(d.Path() + "x.db", "DROP TABLE AppInfo;");
    noAppInfo = ReadAll(d.Path() + "x.db");
  }
  const Case cases[] = {
      {"sound", good, ""},
      {"sound and locked", locked, ""},
      {"missing", "-", "题库文件不存在"},
      {"empty", "", "题库文件是空的"},
      {"random bytes", std::string(4096, '\x5a'), "题库文件不是本软件的题库"},
      {"cut off", good.substr(0, 3000), "题库文件不完整：应有"},
      {"cut off and locked", locked.substr(0, 3000), "题库文件不完整：应有"},
      {"without AppInfo", noAppInfo, "题库中缺少软件信息表（AppInfo）"},
      {"pages overwritten", good.substr(0, 100) + std::string(good.size() - 100, '\x01'), "题库文件"},
  };
  for (const Case& c : cases) {
    const std::string file = d.Path() + "case.db";
    fs::remove(file);
    if (c.Bytes != "-") Write(file, c.Bytes);
    const std::string got = DescribeBankDamage(file);
    if (*c.Expected == '\0') {
      EXPECT_EQ(got, "") << c.Name;
    } else {
      EXPECT_TRUE(StartsWith(got, c.Expected)) << c.Name << ": " << got;
    }
    if (c.Bytes != "-") {
      EXPECT_EQ(ReadAll(file), c.Bytes) << c.Name << ": the file is only read";
    }
  }
}

TEST(RecoverBank, AFreshBankGetsTheBackupAndTheDamagedFileIsKept) {
  TFixtureBank bank({{"chapters/c1.txt", kChapter}});
  TFixtureDir d;
  const std::string shipped = d.Path() + "shipped.db";
  fs::copy_file(bank.DbFileName(), shipped);
  ExecOnFile(
      bank.DbFileName(),
      "INSERT INTO History VALUES (7,'第1章',1,1,'2026-12-01 08:00:00','2026-12-01 08:05:00',-1,1,1,1,1,'2026-12-01');"
      "UPDATE AllTest SET Star=5 WHERE AllTestID=1;");
  const std::string backups = bank.Home() + "Data/Backups/";
  fs::create_directories(backups);
  BackUpLearnerData(backups + "auto-20261201-090000.bib");
  Write(backups + "auto-20261130-090000.bib", "older");
  Write(backups + "notes.bib", "not an automatic one");
  DoneGlobe();

  const std::vector<TAutoBackupInfo> list = ListAutoBackups(bank.DbFileName());
  ASSERT_FALSE(list.empty());
  const TAutoBackupInfo newest = list.front();
  EXPECT_EQ(newest.FileName, backups + "auto-20261201-090000.bib");

  const std::string damaged = std::string(5000, '\x33');
  Write(bank.DbFileName(), damaged);
  const std::string aside = RecoverBank(bank.DbFileName(), shipped, newest.FileName);
  EXPECT_EQ(ExtractFilePath(aside), bank.Home() + "Data/");
  EXPECT_TRUE(StartsWith(ExtractFileName(aside), "Maindb-damaged-")) << aside;
  EXPECT_EQ(ReadAll(aside), damaged);

  EXPECT_EQ(DescribeBankDamage(bank.DbFileName()), "");
  UnlockDbHeader(bank.DbFileName());
  TLanDb_SQLite db(bank.DbFileName());
  auto ds =
      db.GetDataSet("SELECT (SELECT Caption FROM History WHERE HistoryID=7)||'/'||Star FROM AllTest WHERE AllTestID=1");
  ds->First();
  EXPECT_EQ(ds->Fields(0).AsString(), "第1章/5");
}

TEST(RecoverBank, ABackupThatCannotBeRestoredPutsTheDamagedFileBack) {
  TFixtureBank bank({{"chapters/c1.txt", kChapter}});
  TFixtureDir d;
  const std::string shipped = d.Path() + "shipped.db";
  fs::copy_file(bank.DbFileName(), shipped);
  DoneGlobe();
  Write(d.Path() + "broken.bib", "not a backup at all, just text");
  Write(bank.DbFileName(), "damaged");
  EXPECT_ANY_THROW(RecoverBank(bank.DbFileName(), shipped, d.Path() + "broken.bib"));
  EXPECT_EQ(ReadAll(bank.DbFileName()), "damaged");
  for (const auto& e : fs::directory_iterator(bank.Home() + "Data"))
    EXPECT_FALSE(StartsWith(e.path().filename().string(), "Maindb-damaged-")) << e.path();
}
