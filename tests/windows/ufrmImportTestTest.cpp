// Tests of the import window's preview: which files are taken, questions
// kept with their faults, mending and leaving out, duplicates of the bank,
// what stops the import, and the writing into the bank in use.
#include "windows/ufrmImportTest.h"

#include <gtest/gtest.h>

#include <string>

#include "bank/ZipTestHelpers.h"
#include "platform/clsPlatformFile.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "storage/clsAutoBackup.h"
#include "storage/clsBankLibrary.h"
#include "storage/clsLanBs_DbBackUp.h"
#include "support/TempBank.h"
#include "windows/ufrmBackData.h"

namespace {

const char* const TwoGood =
    "Which is a prime?\nA. 4\nB. 7\nC. 9\nANSWER: B\n\n"
    "Pick the even one.\nA. 3\nB. 5\nC. 8\nANSWER: C\n";

// The first question lacks its answer line, the second is sound.
const char* const OneFaulty =
    "Which is a prime?\nA. 4\nB. 7\nC. 9\n\n"
    "Pick the even one.\nA. 3\nB. 5\nC. 8\nANSWER: C\n";

}  // namespace

TEST(ImportFormatOfTest, ChoosesByNameAndContent) {
  struct Case {
    const char* Name;
    std::string Bytes;
    const char* Format;
  } cases[] = {
      {"题库.docx", std::string("PK\x03\x04rest", 8), "docx"},
      {"题库.XLSX", std::string("PK\x03\x04rest", 8), "xlsx"},
      {"题库.docx", "not a zip", ""},  // renamed, or an old .doc
      {"题库.zip", std::string("PK\x03\x04rest", 8), ""},
      {"题库.doc", "\xD0\xCF\x11\xE0", ""},
      {"a.csv", "题型,科目", "csv"},
      {"a.tsv", "x", "tsv"},
      {"quiz.txt", "Q? {=yes ~no}", "gift"},
      {"quiz.txt", "Q?\nA. x\nB. y\nANSWER: A", "aiken"},
      {"第一章.txt", "1．题干\nA．甲\n", "text"},
      {"notes.pdf", "%PDF", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ImportFormatOf(c.Name, c.Bytes), c.Format) << c.Name;
}

TEST(ImportTestFormTest, RefusesFilesItCannotRead) {
  TfrmImportTest form;
  EXPECT_THROW(form.AddFile("讲义.pdf", "%PDF-1.4"), EInfoAbort);
  EXPECT_THROW(form.AddFile("big.txt", std::string((TfrmImportTest::MaxFileMB << 20) + 1, 'x')), EInfoAbort);
  EXPECT_TRUE(form.Files.empty());
  EXPECT_EQ(form.ImportRefusal(), TfrmImportTest::NoFileMessage);
}

TEST(ImportTestFormTest, KeepsFaultyQuestionsUntilMendedOrLeftOut) {
  TfrmImportTest form;
  form.AddFile("/somewhere/网络.aiken", OneFaulty);
  ASSERT_EQ(form.Rows.size(), 2u);
  EXPECT_EQ(form.Rows[0].Q.File, "网络.aiken");  // the learner's name, not the saved copy's
  EXPECT_EQ(form.Rows[0].Q.Chapter, "网络");
  EXPECT_EQ(form.Rows[0].Q.Subject, TfrmImportTest::DefaultSubject);
  EXPECT_FALSE(form.Rows[0].Q.Faults.empty());
  EXPECT_TRUE(form.Rows[1].Q.Faults.empty());
  EXPECT_EQ(form.OpenFaults(), 1);
  EXPECT_EQ(form.ImportRefusal(), Format(TfrmImportTest::OpenFaultsMessage, 1));

  // Left out: the sound one alone is imported.
  form.LeaveOut(0, true);
  EXPECT_EQ(form.ImportRefusal(), "");
  EXPECT_EQ(form.ImportSet().Questions.size(), 1u);

  // Mended: both are; a mend that is still wrong keeps a fault.
  form.LeaveOut(0, false);
  TImportQuestion q = form.Rows[0].Q;
  q.Q.Answer = "D";  // no option D
  form.Mend(0, q);
  EXPECT_FALSE(form.Rows[0].Q.Faults.empty());
  q.Q.Answer = "B";
  form.Mend(0, q);
  EXPECT_TRUE(form.Rows[0].Q.Faults.empty());
  EXPECT_TRUE(form.Rows[0].Edited);
  EXPECT_EQ(form.ImportSet().Questions.size(), 2u);

  // Everything left out: nothing to import.
  form.LeaveOut(0, true);
  form.LeaveOut(1, true);
  EXPECT_EQ(form.ImportRefusal(), TfrmImportTest::NothingChosenMessage);
  EXPECT_THROW(form.LeaveOut(2, true), std::out_of_range);
}

TEST(ImportTestFormTest, LeavesOutDuplicatesOfTheBankAndOfTheFiles) {
  TfrmImportTest form;
  form.BankStems = {TfrmImportTest::StemKey([] {
    TImportQuestion q;
    q.Q.Q = "Pick the  even one.";  // blanks do not make another question
    return q;
  }())};
  form.AddFile("a.aiken", TwoGood);
  form.AddFile("b.aiken", TwoGood);
  ASSERT_EQ(form.Rows.size(), 4u);
  EXPECT_EQ(form.Rows[0].Duplicate, "");
  EXPECT_EQ(form.Rows[1].Duplicate, TfrmImportTest::DuplicateFault);
  EXPECT_EQ(form.Rows[2].Duplicate, Format(TfrmImportTest::RepeatedFault, 1));
  EXPECT_FALSE(form.Rows[0].LeftOut);
  EXPECT_TRUE(form.Rows[1].LeftOut && form.Rows[2].LeftOut && form.Rows[3].LeftOut);
  // The learner may take a duplicate all the same.
  form.LeaveOut(1, false);
  EXPECT_EQ(form.ToImport(), 2);
  // Removing the second file brings the first back as it was read.
  form.RemoveFile(1);
  EXPECT_EQ(form.Rows.size(), 2u);
}

TEST(ImportTestFormTest, ImportsIntoTheBankInUse) {
  TTempBank bank;
  bank.AddStyle(1, "单选题", "ATEST");
  TfrmImportTest form;
  form.Subject = "计算机";
  form.Chapter = "网络基础";
  form.AddFile("x.aiken", TwoGood);
  form.LoadBankStems(bank.DbFileName());
  const std::string report = form.Import(bank.DbFileName(), true);
  EXPECT_NE(report.find(Format(TfrmImportTest::DoneMessage, 2)), std::string::npos) << report;
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM ATEST"), "2");
  EXPECT_EQ(bank.Value("SELECT Chapter FROM Chapter WHERE Chapter='网络基础'"), "网络基础");
  // Offered to choose from in the next import.
  std::vector<std::string> subjects, chapters;
  TfrmImportTest::BankPlaces(bank.DbFileName(), subjects, chapters);
  EXPECT_EQ(subjects, std::vector<std::string>{"计算机"});
  EXPECT_EQ(chapters, std::vector<std::string>{"网络基础"});

  // Read again against the bank: both are now duplicates.
  form.LoadBankStems(bank.DbFileName());
  EXPECT_EQ(form.ToImport(), 0);
  EXPECT_THROW(form.Import(bank.DbFileName(), true), EInfoAbort);
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM ATEST"), "2");
}

// 导入题目 into the bank in use first makes the automatic backup that
// 数据还原 offers as the one before the import, and restoring it takes the
// questions and the new chapter out again; the restore keeps the imported
// questions in a backup of its own, so it can be undone in turn.
TEST(ImportTestFormTest, TheBackupBeforeAnImportIntoTheBankInUseUndoesIt) {
  TTempBank bank;
  bank.AddStyle(1, "单选题", "ATEST");
  bank.Exec("INSERT INTO UserNote VALUES (1,'导入之前的笔记')");
  TBankLibrary library(bank.Home());
  TfrmImportTest form;
  form.Subject = "计算机";
  form.Chapter = "网络基础";
  form.AddFile("x.aiken", TwoGood);
  form.LoadBankStems(bank.DbFileName());
  std::string file;
  form.ImportToTarget(library, file);
  EXPECT_EQ(file, "");
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM AllTest"), "2");

  auto backups = ListAutoBackups(bank.DbFileName());
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_TRUE(backups[0].BeforeImport);
  EXPECT_TRUE(BackUpHoldsQuestions(backups[0].FileName));
  EXPECT_EQ(TfrmBackData::AutoBackupLine(backups[0]), backups[0].Moment + "（导入题目之前）");
  EXPECT_NE(TfrmBackData::AutoBackupQuestion(backups[0]).find("导入题目之前"), std::string::npos);

  bank.Exec("DELETE FROM UserNote");
  EXPECT_EQ(RunBackDataCommand(bdRestore, backups[0].FileName), TfrmBackData::RestoreQuestionsDoneMessage);
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM AllTest"), "0");
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM ATEST"), "0");
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM Chapter WHERE Chapter='网络基础'"), "0");
  EXPECT_EQ(bank.Value("SELECT UserNote FROM UserNote"), "导入之前的笔记");

  backups = ListAutoBackups(bank.DbFileName());
  ASSERT_EQ(backups.size(), 2u);
  EXPECT_FALSE(backups[0].BeforeImport);
  EXPECT_EQ(TfrmBackData::AutoBackupLine(backups[0]), backups[0].Moment);
  EXPECT_TRUE(BackUpHoldsQuestions(backups[0].FileName));
  RunBackDataCommand(bdRestore, backups[0].FileName);
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM AllTest"), "2");
}

TEST(ImportTestFormTest, ImportsIntoANewBankOfTheLibrary) {
  TTempBank bank;
  TBankLibrary library(bank.Home());
  TfrmImportTest form;
  form.NewBank = true;
  form.AddFile("x.aiken", TwoGood);
  std::string file;
  for (const char* bad : {"", "a/b", "网络:基础"}) {
    form.NewBankName = bad;
    EXPECT_THROW(form.ImportToTarget(library, file), EInfoAbort) << bad;
  }
  form.NewBankName = " 网络基础 ";
  const std::string report = form.ImportToTarget(library, file);
  EXPECT_EQ(file, bank.Home() + "Data/Banks/网络基础.db");
  EXPECT_NE(report.find(Format(TfrmImportTest::NewBankDoneMessage, "网络基础", 2)), std::string::npos) << report;
  EXPECT_EQ(ReadBankFacts(file).Questions, 2);
  EXPECT_EQ(library.FileOf("网络基础"), file);
  // The bank in use was not touched, and the name is taken now.
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM AllTest"), "0");
  EXPECT_THROW(form.ImportToTarget(library, file), EInfoAbort);
}

TEST(ImportTestFormTest, AnotherPlaceMovesTheQuestionsThatTookTheOldOneAndKeepsMends) {
  TfrmImportTest form;
  form.AddFile("网络.aiken", OneFaulty);
  form.AddFile("b.gift", "$CATEGORY: 计算机/协议\n\nTCP面向连接 {T}\n");
  ASSERT_EQ(form.Rows.size(), 3u);
  TImportQuestion q = form.Rows[0].Q;
  q.Q.Answer = "B";
  form.Mend(0, q);
  form.LeaveOut(1, true);
  form.SetPlace("计算机", "");
  EXPECT_EQ(form.Rows[0].Q.Subject + "/" + form.Rows[0].Q.Chapter, "计算机/网络");
  form.SetPlace(" ", "第一章");
  EXPECT_EQ(form.Rows[0].Q.Subject + "/" + form.Rows[0].Q.Chapter,
            std::string(TfrmImportTest::DefaultSubject) + "/第一章");
  // The file's own place stays; the mend and the choice too.
  EXPECT_EQ(form.Rows[2].Q.Subject + "/" + form.Rows[2].Q.Chapter, "计算机/协议");
  EXPECT_TRUE(form.Rows[0].Edited && form.Rows[0].Q.Faults.empty());
  EXPECT_TRUE(form.Rows[1].LeftOut);
}

TEST(ImportTestFormTest, AWordPictureGoesBesideThePagesOnlyWhenImported) {
  TTempBank bank;
  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "png-body";
  const auto p = [](const std::string& Inside) { return "<w:p>" + Inside + "</w:p>"; };
  const auto r = [](const std::string& Text) { return "<w:r><w:t xml:space=\"preserve\">" + Text + "</w:t></w:r>"; };
  const std::string blip =
      "<w:r><w:drawing><wp:inline><a:graphic><a:graphicData><a:blip r:embed=\"rPic\"/></a:graphicData>"
      "</a:graphic></wp:inline></w:drawing></w:r>";
  const std::string docx = MakeDocx(
      p(r("1.图中的设备是")) + p(blip) + p(r("A.路由器")) + p(r("B.交换机")) + p(r("答案：A")), "",
      "<Relationship Id=\"rPic\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
      "Target=\"media/image1.png\"/>",
      {{"word/media/image1.png", png}});
  TfrmImportTest form;
  form.AddFile("设备.docx", docx);
  ASSERT_EQ(form.Rows.size(), 1u);
  ASSERT_EQ(form.Rows[0].Q.Pictures.size(), 1u);
  const std::string name = form.Rows[0].Q.Pictures[0];
  EXPECT_NE(form.Rows[0].Q.Q.Q.find("[" + name + "]"), std::string::npos) << form.Rows[0].Q.Q.Q;
  EXPECT_TRUE(form.Rows[0].Q.Faults.empty());
  EXPECT_FALSE(FileExists(Globe->ImagePath + name));  // a preview writes nothing beside the pages
  form.Import(bank.DbFileName(), true);
  EXPECT_EQ(LoadFileBytes(Globe->ImagePath + name), png);
}
