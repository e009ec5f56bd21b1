// ufrmReportTestError: the list window "错误反馈" of every stored error
// report — sending one or all of them, editing, deleting — and the export of
// the reports to an INI-style text file (GBK) that the learner can mail.
//
// In the browser the window's questions are asked by the view before the
// action runs: see browser/apiReportTestError.h for the order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "shell/dtTest.h"
#include "shell/ufrmBaseModalForm.h"

/// A column of lvReportTestError.
struct TReportColumn {
  const char* Caption;
  int Width;
};
// The question column is wide enough for the start of the question's stem.
inline constexpr TReportColumn ReportColumns[6] = {{"序号", 60},     {"试题编号", 240}, {"原答案", 80},
                                                   {"正确答案", 80}, {"其它错误", 240}, {"已经反馈", 70}};

/// The question column of a report names the question rather than only its
/// key: "第26题：" and the first QuestionCaptionChars characters of Stem, "……"
/// when it was cut; a question the bank no longer holds (Stem nullptr)
/// "第26题（试题已删除）".
inline constexpr size_t QuestionCaptionChars = 40;
std::string ReportQuestionCaption(int AllTestID, const std::string* Stem);
/// That column's hint: "第26题：" and the whole stem; the same
/// "第26题（试题已删除）" for a question no longer held.
std::string ReportQuestionHint(int AllTestID, const std::string* Stem);
/// The stem of each of Ids the bank holds, as plain text on one line (its
/// HTML removed as a page would show it, blanks and line breaks as one
/// blank): a group's case text; a B group's items joined by "；". Ids the
/// bank does not hold are missing from the result. Throws ESQLiteException.
std::map<int, std::string> ReadQuestionStems(const std::vector<int>& Ids);

/// Writes the export file: section "AppInfo" (AppEName, AppVersion,
/// DbVersion), then one section per report named by its ReportErrorID
/// (AllTestID, Answer, RightAnswer, OtherError), key by key into FileName:
/// keys already there are overwritten, everything else in the file stays.
/// The file is GBK with CR LF lines. A value keeps to its line: blanks and
/// line breaks at its ends are dropped, a line break inside becomes a space.
/// Throws std::runtime_error when the file cannot be read or written.
void WriteErrorReportExport(const std::string& FileName, const TAppInfoRec& Info, const TReportErrorArr& List);

class TfrmReportTestError : public TfrmBaseModalForm {
 public:
  TfrmReportTestError();
  const char* ClassName() const override { return "TfrmReportTestError"; }

  static constexpr const char* btnCancelCaption = "关闭";
  static constexpr const char* btnReportOneDataCaption = "反馈";
  static constexpr const char* btnReportAllDataCaption = "全部反馈";
  static constexpr const char* btnExportCaption = "导出";
  static constexpr const char* BitBtn5Caption = "修改";
  static constexpr const char* BitBtn4Caption = "删除";
  static constexpr const char* SentText = "是";
  static constexpr const char* NotSentText = "否";
  static constexpr const char* DeletedText = "已删除";
  static constexpr const char* NoRowToReportMessage = "请选择要反馈的数据";
  static constexpr const char* NoRowToDeleteMessage = "请选择要删除的数据";
  static constexpr const char* NoRowToEditMessage = "请选择要修改的数据";
  static constexpr const char* ReportAllQuestion =
      "要反馈全部数据吗？这会花费您一些时间，在反馈期间，请保持上网状态，并不要关闭软件。";
  static constexpr const char* DeleteQuestion = "要删除此条数据吗？";
  static constexpr const char* BadKeyMessage = "错误：ReportErrorID=%d,应该大于0";
  static constexpr const char* NothingToExportMessage = "无数据可导出。";
  static constexpr const char* ExportDoneMessage = "导出完毕，文件保存在：%s。您可以将此文件发送到我们的邮箱：%s。";
  static constexpr const char* BadExportFileMessage = "请填写正确的导出文件。";
  // SaveDialog1
  static constexpr const char* SaveDialogFileName = "错误反馈";
  static constexpr const char* SaveDialogDefaultExt = "txt";
  static constexpr const char* SaveDialogFilter = "*.txt";

  /// Creating the window: LoadReports.
  void FormCreate();
  /// Reads every report (GetAllReports) into Reports and the stems of their
  /// questions into Stems.
  void LoadReports();

  /// The six column texts of row Index (as ReportColumns); the question
  /// column as ReportQuestionCaption gives it.
  std::vector<std::string> lvReportTestErrorData(int Index) const;
  /// The hint of row Index's question column (ReportQuestionHint).
  std::string QuestionHint(int Index) const;
  /// The selected row, nullptr when ItemIndex names none.
  const TReportErrorRec* Selected() const;

  /// "反馈", first step: NoRowToReportMessage (EInfoAbort) without a row;
  /// the question to ask first (ReportAgainQuestion) when the row was sent
  /// before, else "".
  std::string ReportOneQuestion() const;
  /// "反馈" once asked: sends the selected row (Send false: the learner said
  /// No; the report is then saved as not sent), tells the outcome and sets
  /// the row's IsReport. The button is disabled while it runs.
  void btnReportOneDataClick(bool Send);
  /// "全部反馈" after Yes to ReportAllQuestion: sends every unsent row and
  /// shows the summary (ShowInfo), which is also returned.
  std::string btnReportAllDataClick();

  /// "删除", first step: NoRowToDeleteMessage without a row.
  void BitBtn4Check() const;
  /// "删除" after Yes to DeleteQuestion: deletes the selected report; its
  /// three texts show DeletedText until the window opens again. A key <= 0
  /// throws std::runtime_error (BadKeyMessage) and deletes nothing.
  void BitBtn4Click();

  /// "修改" and a double click: NoRowToEditMessage without a row; else the
  /// row to show in the entry dialog.
  const TReportErrorRec& BitBtn5Check() const;
  /// The entry dialog's OK for row Row: the row takes the texts, is not sent
  /// any more, and is written back by its key (UpdateReportByID).
  void ApplyEdit(int Row, const std::string& Answer, const std::string& RightAnswer, const std::string& OtherError);

  /// "导出", first step: NothingToExportMessage for an empty list.
  void btnExportCheck() const;
  /// The path field of the save dialog, checked as choosing the file would:
  /// blanks trimmed and "~" the home folder; a folder gets the name
  /// SaveDialogFileName, a name without extension ".txt". It must be an
  /// absolute path in an existing folder, else BadExportFileMessage.
  std::string CheckExportFileName(const std::string& Typed) const;
  /// The name the save dialog proposes: the home folder + "错误反馈.txt".
  static std::string DefaultExportFileName();
  /// Writes the export into the checked FileName and shows ExportDoneMessage
  /// (ShowInfo), which is returned.
  std::string btnExportClick(const std::string& FileName);

  TReportErrorArr Reports;
  std::map<int, std::string> Stems;  // ReadQuestionStems of the reports' questions
  int ItemIndex = -1;
  bool btnReportOneDataEnabled = true;
  bool btnReportAllDataEnabled = true;
};
