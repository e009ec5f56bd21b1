// Tests of the error report list: its rows (the question named by its stem),
// the checks of its buttons, edit and delete in the list and the store, and
// the export file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "feedback/clsReportError.h"
#include "feedback/ufrmReportTestError.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "support/FixtureBank.h"
#include "support/TempBank.h"
#include "support/TestHelpers.h"
#include "platform/clsPlatformFile.h"

namespace {

// Reads the whole file as bytes through PlatformPath, so GBK content reaches the test unchanged.
std::string ReadFile(const std::string& Name) {
  std::ifstream in(PlatformPath(Name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Stores reports with keys 1..n for the questions given.
void AddReports(TTempBank& Bank, const std::vector<int>& AllTestIDs, bool IsReport = false) {
  // Every report gets answer "A" and right answer "B", and all share the one sent flag.
  for (int id : AllTestIDs) SaveErrorReport(id, "A", "B", true, IsReport, "");
}

// Each test gets a fresh bank, collects every info box text in boxes instead of showing it, and
// sets the application details that the export writes; TearDown removes the sink so no later test
// writes into a destroyed fixture.
class ReportList : public ::testing::Test {
 protected:
  TTempBank bank;
  std::vector<std::string> boxes;
  void SetUp() override {
    SetInfoSink([this](const std::string& m) { boxes.push_back(m); });
    Globe->AppInfo.AppEName = "LorvaneT";
    Globe->AppInfo.AppVersion = "2027版";
    Globe->AppInfo.DbVersion = "1.0";
    Globe->AppInfo.Email = "support@lorvane.example";
  }
  void TearDown() override { SetInfoSink(nullptr); }
};

}  // namespace

// Rows give key, question, answer, right answer, other error and the sent flag as 是 or 否; a
// question missing from the bank reads 第N题（试题已删除）.
TEST_F(ReportList, RowsAndTheChecksOfAnEmptySelection) {
  bank.Exec(
      "INSERT INTO [ReportError] VALUES (3, 101, 'A', '', '选项重复', 'TRUE', 'FALSE');"
      "INSERT INTO [ReportError] VALUES (7, 102, 'C', 'D', '', 'FALSE', 'FALSE');");
  TfrmReportTestError form;
  form.FormCreate();
  EXPECT_EQ(form.Caption, "错误反馈");
  EXPECT_EQ(form.ClientHeight, 402);
  ASSERT_EQ(form.Reports.size(), 2u);
  EXPECT_EQ(form.lvReportTestErrorData(0),
            (std::vector<std::string>{"3", "第101题（试题已删除）", "A", "", "选项重复", "是"}));
  EXPECT_EQ(form.lvReportTestErrorData(1),
            (std::vector<std::string>{"7", "第102题（试题已删除）", "C", "D", "", "否"}));

  struct Case {
    std::function<void()> Action;
    const char* Message;
  };
  const Case cases[] = {
      {[&] { form.ReportOneQuestion(); }, "请选择要反馈的数据"},
      {[&] { form.btnReportOneDataClick(true); }, "请选择要反馈的数据"},
      {[&] { form.BitBtn4Check(); }, "请选择要删除的数据"},
      {[&] { form.BitBtn4Click(); }, "请选择要删除的数据"},
      {[&] { form.BitBtn5Check(); }, "请选择要修改的数据"},
  };
  // -1 and 2, one past the two rows, are both treated as no selection, and every action refuses
  // with its own message.
  for (int index : {-1, 2}) {
    form.ItemIndex = index;
    for (const Case& c : cases) EXPECT_EQ(AbortMessage(c.Action), c.Message) << index;
  }
  EXPECT_TRUE(form.btnReportOneDataEnabled);  // enabled again after the refusal

  // Only a row already sent (row 0 has IsReport TRUE) asks for confirmation before sending; an
  // unsent row asks nothing.
  form.ItemIndex = 0;
  EXPECT_EQ(form.ReportOneQuestion(), "要将此错误反馈给我们吗？");  // sent before
  form.ItemIndex = 1;
  EXPECT_EQ(form.ReportOneQuestion(), "");
}

// The caption keeps up to forty characters of the stem and cuts a longer one with ……, while the
// hint keeps the stem whole; a null stem means the question is gone from the bank.
TEST(ReportQuestion, CaptionAndHint) {
  const std::string fortyOne = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十甲";
  // Drops the final 甲 by its byte length, leaving exactly forty characters.
  const std::string forty = fortyOne.substr(0, fortyOne.size() - std::string("甲").size());
  const std::string shortStem = "成人呼吸频率";
  const struct {
    const char* What;
    const std::string* Stem;
    const std::string Caption, Hint;
  } cases[] = {
      {"short stem", &shortStem, "第26题：成人呼吸频率", "第26题：成人呼吸频率"},
      {"forty characters stay whole", &forty, "第26题：" + forty, "第26题：" + forty},
      {"a longer one is cut", &fortyOne, "第26题：" + forty + "……", "第26题：" + fortyOne},
      {"removed from the bank", nullptr, "第26题（试题已删除）", "第26题（试题已删除）"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReportQuestionCaption(26, c.Stem), c.Caption) << c.What;
    EXPECT_EQ(ReportQuestionHint(26, c.Stem), c.Hint) << c.What;
  }
}

TEST(ReportQuestion, StemsAsPlainTextFromTheBank) {
  // 1: a stem with markup, 2: a case group, 3: a B group, 4: a Latin stem
  // longer than the column.
  TFixtureBank bank(
      {{"chapters/c1.txt",
        "== 1\nQ: 下列<b>不属于</b>&lt;呼吸&gt;器官的是<br>（单选）\nA: 肺\nB: 心\nAnswer: B\n\n"
        "== 2\nCase: 患者，男，65岁。\n--\nQ: 诊断是\nA: 甲\nB: 乙\nAnswer: A\n\n"
        "== 3\nQ: 共用备选答案\nA: 房颤\nB: 早搏\n--\nQ: 脉搏短绌见于\nAnswer: A\n--\nQ: 最常见的是\nAnswer: B\n\n"
        "== 1\nQ: Which of the following organs takes part in the exchange of gases?\nA: lung\nB: heart\n"
        "Answer: A\n"}});
  // Stems come back as plain text: tags dropped, entities decoded and <br> turned into a space; a
  // case group gives its case text and a B group joins its questions with ；; 99 is not in the bank
  // and gets no entry, and the repeated 1 gives one.
  const std::map<int, std::string> stems = ReadQuestionStems({1, 2, 3, 4, 99, 1});
  EXPECT_EQ(stems,
            (std::map<int, std::string>{{1, "下列不属于<呼吸>器官的是 （单选）"},
                                        {2, "患者，男，65岁。"},
                                        {3, "脉搏短绌见于；最常见的是"},
                                        {4, "Which of the following organs takes part in the exchange of gases?"}}));

  SaveErrorReport(4, "A", "B", true, false, "");
  SaveErrorReport(99, "A", "B", true, false, "");
  TfrmReportTestError form;
  form.FormCreate();
  ASSERT_EQ(form.Reports.size(), 2u);
  // "Which of the following organs takes part" is exactly forty characters, so the row cuts there
  // while the hint keeps the whole stem.
  EXPECT_EQ(form.lvReportTestErrorData(0)[1], "第4题：Which of the following organs takes part……");
  EXPECT_EQ(form.QuestionHint(0), "第4题：Which of the following organs takes part in the exchange of gases?");
  EXPECT_EQ(form.lvReportTestErrorData(1)[1], "第99题（试题已删除）");
  EXPECT_EQ(form.QuestionHint(1), "第99题（试题已删除）");
}

TEST_F(ReportList, EditingASentReportMakesItUnsent) {
  AddReports(bank, {101, 102}, true);
  TfrmReportTestError form;
  form.FormCreate();
  form.ItemIndex = 1;
  // BitBtn5Check gives the record of the selected row, here question 102 at index 1.
  EXPECT_EQ(form.BitBtn5Check().AllTestID, 102);
  // Editing marks only this row unsent, in the list and in the store, and stores the texts as
  // passed, CR LF included.
  form.ApplyEdit(1, "A\r\n", "C\r\n", "第一行\r\n第二行\r\n");
  EXPECT_EQ(form.lvReportTestErrorData(1)[5], "否");
  EXPECT_EQ(form.lvReportTestErrorData(1)[3], "C\r\n");
  EXPECT_EQ(bank.Value("SELECT [IsReport] || [RightAnswer] FROM [ReportError] WHERE [ReportErrorID]=2"), "FALSEC\r\n");
  EXPECT_EQ(bank.Value("SELECT [IsReport] FROM [ReportError] WHERE [ReportErrorID]=1"), "TRUE");

  // Opened again, the store gives the texts back trimmed.
  TfrmReportTestError again;
  again.FormCreate();
  EXPECT_EQ(again.lvReportTestErrorData(1),
            (std::vector<std::string>{"2", "第102题（试题已删除）", "A", "C", "第一行\r\n第二行", "否"}));
}

TEST_F(ReportList, DeletedRowsStayShownUntilTheListIsOpenedAgain) {
  AddReports(bank, {101, 102, 103});
  TfrmReportTestError form;
  form.FormCreate();
  form.ItemIndex = 1;
  // Row 1 holds key 2, since AddReports gave keys 1..3 in order; only that key leaves the store.
  form.BitBtn4Check();
  form.BitBtn4Click();
  EXPECT_EQ(form.lvReportTestErrorData(1),
            (std::vector<std::string>{"2", "第102题（试题已删除）", "已删除", "已删除", "已删除", "否"}));
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM [ReportError]"), "2");
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM [ReportError] WHERE [ReportErrorID]=2"), "0");

  TfrmReportTestError again;
  again.FormCreate();
  EXPECT_EQ(again.Reports.size(), 2u);

  // A row whose key is not positive is refused and nothing is deleted.
  form.Reports[0].ReportErrorID = 0;
  form.ItemIndex = 0;
  // The refusal is a runtime_error naming the key, not an info message, and the list row keeps its
  // texts.
  try {
    form.BitBtn4Click();
    ADD_FAILURE() << "deleted a row with key 0";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "错误：ReportErrorID=0,应该大于0");
  }
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM [ReportError]"), "2");
  EXPECT_EQ(form.Reports[0].Answer, "A");
}

// Export merges into an existing INI file: [AppInfo] keys are replaced in place or appended,
// comments and other sections stay, and each report becomes a section named by its key with four
// fields, the sections parted by a blank line.
TEST_F(ReportList, ExportWritesOneSectionPerReportInGbk) {
  bank.Exec(
      "INSERT INTO [ReportError] VALUES (3, 101, 'A', '乙', '', 'TRUE', 'FALSE');"
      "INSERT INTO [ReportError] VALUES (7, 102, 'C', '', '两行', 'FALSE', 'FALSE');");
  TfrmReportTestError form;
  form.FormCreate();
  // Set only in the list, so the expected output shows that export writes the list's texts; inner
  // line breaks become spaces and the final one is dropped, giving "第一行 [9]".
  form.Reports[1].OtherError = "第一行\r\n[9]\r\n";  // as the entry dialog gives it
  const std::string file = bank.Home() + "错误反馈.txt";
  // A file that is there already: other content stays, our keys are replaced.
  {
    std::ofstream out(PlatformPath(file), std::ios::binary);
    out << Utf8ToGbk("; 说明\r\n[AppInfo]\r\nAppVersion=旧\r\nOwn=1\r\n\r\n[Other]\r\nKey=值\r\n");
  }
  const std::string msg = form.btnExportClick(file);
  EXPECT_EQ(msg, "导出完毕，文件保存在：" + file + "。您可以将此文件发送到我们的邮箱：support@lorvane.example。");
  EXPECT_EQ(boxes, std::vector<std::string>{msg});
  EXPECT_EQ(GbkToUtf8(ReadFile(file)),
            "; 说明\r\n[AppInfo]\r\nAppVersion=2027版\r\nOwn=1\r\nAppEName=LorvaneT\r\nDbVersion=1.0\r\n\r\n"
            "[Other]\r\nKey=值\r\n\r\n"
            "[3]\r\nAllTestID=101\r\nAnswer=A\r\nRightAnswer=乙\r\nOtherError=\r\n\r\n"
            "[7]\r\nAllTestID=102\r\nAnswer=C\r\nRightAnswer=\r\nOtherError=第一行 [9]\r\n");
  // Exporting changes nothing in the store.
  EXPECT_EQ(bank.Value("SELECT GROUP_CONCAT([IsExport]) FROM [ReportError]"), "FALSE,FALSE");

  TfrmReportTestError empty;
  // The store is emptied before FormCreate, so the list loads no rows and the export check
  // refuses.
  bank.Exec("DELETE FROM [ReportError]");
  empty.FormCreate();
  EXPECT_EQ(AbortMessage([&] { empty.btnExportCheck(); }), "无数据可导出。");
}

// Blanks are trimmed and .txt is added when no extension is given; an existing folder, with or
// without a trailing slash, gets the default file name; .ini is kept; a missing folder, a relative
// path or empty text is refused.
TEST_F(ReportList, ExportPathIsCheckedAsTheSaveDialogWould) {
  const std::string home = bank.Home();
  // Makes sub an existing folder for the folder cases.
  bank.WriteFile("sub/keep.txt", "");
  TfrmReportTestError form;
  struct Case {
    std::string Typed, Want;  // Want "" : refused
  };
  const Case cases[] = {
      {home + "out.txt", home + "out.txt"},
      {"  " + home + "out  ", home + "out.txt"},
      {home + "sub", home + "sub/错误反馈.txt"},
      {home + "sub/", home + "sub/错误反馈.txt"},
      {home + "report.ini", home + "report.ini"},
      {home + "missing/out.txt", ""},
      {"relative.txt", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string got;
    const std::string refused = AbortMessage([&] { got = form.CheckExportFileName(c.Typed); });
    if (c.Want.empty()) EXPECT_EQ(refused, "请填写正确的导出文件。") << c.Typed;
    else
      EXPECT_EQ(got, c.Want) << c.Typed;
  }
  EXPECT_EQ(ExtractFileName(TfrmReportTestError::DefaultExportFileName()), "错误反馈.txt");
}
