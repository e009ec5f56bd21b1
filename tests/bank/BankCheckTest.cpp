// Tests of `check`: each kind of damage to a sound bank is reported, and the
// file checked is never changed.
#include "bank/clsBankCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bank/clsBankStmt.h"
#include "bank/clsBankWriter.h"
#include "platform/clsPlatformFile.h"
#include "shell/clsEncryptDataBase.h"
#include "shell/uEncrypt.h"
#include "storage/clsLanDb_SQLite.h"
#include "support/FixtureBank.h"

namespace fs = std::filesystem;

// Chapter 1: question 1 ATEST, question 2 A3TEST group, question 3 BTEST
// group; Chapter 2: question 4 ATEST with a picture.
static const TFixtureBank::TFiles SoundSource = {{"chapters/c1.txt",
                                                  "== 1\nQ: 题干\nA: 甲\nB: 乙\nAnswer: B\n\n"
                                                  "== 2\nCase: 病例\n--\nQ: 问\nA: 甲\nB: 乙\nAnswer: A\n\n"
                                                  "== 3\nA: 甲\nB: 乙\n--\nQ: 问\nAnswer: B\n"},
                                                 {"chapters/c2.txt", "== 1\nQ: 见图[p.gif]\nA: 甲\nB: 乙\nAnswer: A\n"},
                                                 {"images/p.gif", "GIF89a"}};

// Reads in binary so that byte comparisons catch any change to the file, its header included; a
// file that cannot be opened gives an empty string.
static std::string ReadAll(const std::string& file) {
  std::ifstream in(PlatformPath(file), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A sound bank in an installation folder (Data/Maindb.db beside Menu/TestImages).
class BankCheckTest : public ::testing::Test {
 protected:
  // Each test gets a new bank built from SoundSource. The assertion checks that the undamaged bank
  // has no faults, so every fault a test expects comes from its own damage alone. The message runs
  // CheckBank a second time, but only when the assertion fails.
  void SetUp() override {
    bank_ = std::make_unique<TFixtureBank>(SoundSource);
    ASSERT_TRUE(Faults().empty()) << FormatBankFault(Faults().front());
  }
  // The connection is closed when Exec returns, so the change is on disk before CheckBank reads
  // the file.
  void Exec(const std::string& sql) {
    TLanDb_SQLite db(bank_->DbFileName());
    BankExec(db.Handle(), sql);
  }
  // An empty ImagesDir leaves the picture lookup to CheckBank's default.
  // PicturesAreLookedUpBesideTheDataFolderOrInTheGivenOne shows that the default is the folder
  // beside the data folder.
  TBankFaults Faults(const std::string& images = "") {
    TBankCheckOptions o;
    o.ImagesDir = images;
    return CheckBank(bank_->DbFileName(), o);
  }
  // "entry: fault" of every fault.
  std::vector<std::string> Found() {
    std::vector<std::string> out;
    for (const auto& f : Faults()) out.push_back(f.Entry + ": " + f.Fault);
    return out;
  }

  std::unique_ptr<TFixtureBank> bank_;
};

TEST_F(BankCheckTest, ReportsEachKindOfDamage) {
  // Each entry pairs one damaging statement with the exact faults it must cause. For example, the
  // recursive insert adds 8 styles, IDs 11 to 18, to the 7 already in the bank, which gives the 15
  // in its message.
  struct TDamage {
    const char* SQL;
    std::vector<std::string> Faults;
  } damages[] = {
      {"DELETE FROM ATEST WHERE ATestID=1", {"AllTest 1: TableID 1 names no ATEST row"}},
      {"UPDATE AllTest SET StyleID=99 WHERE AllTestID=1", {"AllTest 1: StyleID 99 names no Style row"}},
      {"UPDATE AllTest SET CptID=99 WHERE AllTestID=1", {"AllTest 1: CptID 99 names no Chapter row"}},
      {"UPDATE AllTest SET SbjID=5 WHERE AllTestID=1",
       {"AllTest 1: SrcID/SbjID 1/5 differ from those of its chapter (1/1)",
        "AllTest 1: SbjID 5 names no Subject row"}},
      {"UPDATE Chapter SET SrcID=8 WHERE CptID=2",
       {"Chapter 2: SrcID 8 names no Source row", "AllTest 4: SrcID/SbjID 1/1 differ from those of its chapter (8/1)"}},
      {"UPDATE Style SET Type='CTEST' WHERE StyleID=5",
       {"Style 5: Type \"CTEST\" is none of ATEST A3TEST BTEST XTEST JDTEST TKTEST PDTEST"}},
      {"DELETE FROM A3TestItem", {"AllTest 2: A3TEST group 1 has no items"}},
      {"UPDATE BTESTItem SET BTESTID=7",
       {"AllTest 3: BTEST group 1 has no items", "BTESTItem 1: BTESTID 7 names no BTEST row"}},
      {"UPDATE BTESTItem SET Answer='C'", {"AllTest 3 (BTESTItem 1): answer letter C names an empty shared option"}},
      {"UPDATE ATEST SET Answer='BA' WHERE ATestID=1", {"AllTest 1: answer \"BA\" must be one letter A to F"}},
      {"INSERT INTO AppInfo SELECT * FROM AppInfo", {"AppInfo: has 2 rows; the program needs exactly 1"}},
      {"DELETE FROM AppInfo", {"AppInfo: has 0 rows; the program needs exactly 1"}},
      {"WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v+1 FROM n WHERE v<8) "
       "INSERT INTO Style (StyleID,Style,Type) SELECT 10+v,'多','ATEST' FROM n",
       {"Style: 15 styles; the score and exam dialogs hold at most 14"}},
      {"INSERT INTO TestInfo VALUES ('01','短','')", {"TestInfo 01: InfoID \"01\" is shorter than 3 characters"}},
      {"UPDATE ATEST SET MainTitle='见图[q.jpg]' WHERE ATestID=1",
       {"AllTest 1: image mark [q.jpg] with ImgID 0: the page shows the mark as text"}},
      {"UPDATE ATEST SET MainTitle='见图[q.png]' WHERE ATestID=1",
       {"AllTest 1: image mark [q.png] with ImgID 0: the page shows the mark as text"}},
      {"DELETE FROM UserSetting", {"UserSetting: has 0 rows; 1 expected"}},
      {"DROP TABLE XTEST", {"XTEST: missing table"}},
  };
  // The undamaged bank is kept outside the fixture folder, so each case can start again from it.
  TFixtureDir keep;
  const std::string sound = keep.Path() + "sound.db";
  fs::copy_file(bank_->DbFileName(), sound);
  for (const auto& d : damages) {
    // Copying the sound bank back over the file, with overwrite on, undoes the previous case, so
    // damage never adds up: after the ATEST row is deleted, the next case still finds it there.
    ASSERT_TRUE(PlatformCopyFile(sound, bank_->DbFileName(), true));
    // A statement that fails is reported together with its SQL, and its case is skipped; the
    // remaining cases still run.
    try {
      Exec(d.SQL);
    } catch (const std::exception& e) {
      ADD_FAILURE() << d.SQL << ": " << e.what();
      continue;
    }
    // One change can cause several faults. SbjID=5 both differs from the chapter's subject and
    // names no Subject row.
    EXPECT_EQ(Found(), d.Faults) << d.SQL;
  }
}

// XOR with any nonzero constant changes the key, so the name is stored encoded with settings that
// differ from the bank's own.
TEST_F(BankCheckTest, AppInfoEncodedWithAnotherKeyIsReported) {
  TTextCodecSettings codec = TextCodecSettings();
  std::string foreign = EncodeText("知行题苑·另一个题库的名称", static_cast<uint16_t>(codec.Key ^ 0x5A5A), codec);
  {
    // The inner scope closes the statement and the connection before Found reads the bank.
    TLanDb_SQLite db(bank_->DbFileName());
    TBankStmt s(db.Handle(), "UPDATE AppInfo SET AppName=?");
    s.Bind(1, foreign).Exec();
  }
  EXPECT_EQ(Found(),
            std::vector<std::string>{"AppInfo: AppName does not decode to text (encoded with other codec settings?)"});
}

TEST_F(BankCheckTest, PicturesAreLookedUpBesideTheDataFolderOrInTheGivenOne) {
  // With p.gif in place, the sound bank has no faults. With it removed, only question 4, the one
  // with the picture mark, is reported.
  EXPECT_TRUE(Faults().empty());
  fs::remove(bank_->ImagePath() + "p.gif");
  auto faults = Faults();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].Entry, "AllTest 4");
  // Only the start of the message is compared, because the folder named after it depends on where
  // the fixture lives.
  EXPECT_EQ(faults[0].Fault.rfind("picture p.gif not found in ", 0), 0u) << faults[0].Fault;

  TFixtureDir other;
  // A folder given as ImagesDir that holds p.gif clears the fault, even though the default folder
  // no longer has the picture.
  std::ofstream(PlatformPath(other.Path() + "p.gif")) << "GIF89a";
  EXPECT_TRUE(Faults(other.Path()).empty());
}

TEST_F(BankCheckTest, ReadsALockedBankWithoutChangingIt) {
  // The damage is made while the bank can still be written. Locking comes after it, so the check
  // must read through the lock and still find the damage.
  Exec("DELETE FROM A3TestItem");
  ASSERT_TRUE(LockDbHeader(bank_->DbFileName()));
  const std::string before = ReadAll(bank_->DbFileName());
  EXPECT_EQ(Found(), std::vector<std::string>{"AllTest 2: A3TEST group 1 has no items"});
  // Reading a locked bank must leave every byte of the file as it was.
  EXPECT_EQ(ReadAll(bank_->DbFileName()), before);
}

TEST(BankCheckFileTest, AFileThatIsNoBankGivesOneFault) {
  TFixtureDir dir;
  std::ofstream(PlatformPath(dir.Path() + "x.db")) << "this is not a database at all";
  // A file that is not a database gives exactly one fault, formatted with the file's own path. A
  // missing file also gives one fault, but its text is not compared.
  auto faults = CheckBank(dir.Path() + "x.db", {});
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(FormatBankFault(faults[0]), dir.Path() + "x.db: neither an SQLite database nor a locked bank");
  EXPECT_EQ(CheckBank(dir.Path() + "missing.db", {}).size(), 1u);
}
