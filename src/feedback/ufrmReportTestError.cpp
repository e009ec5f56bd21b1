// ufrmReportTestError: the error report list, its actions and the export.
#include "feedback/ufrmReportTestError.h"

#include <cassert>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "bank/clsImportText.h"
#include "feedback/clsReportError.h"
#include "feedback/clsReportTestError.h"
#include "shell/clsGlobe.h"
#include "shell/clsIniText.h"
#include "shell/prg.h"
#include "storage/clsTestStyle.h"
#include "testbuild/clsTestAllTest.h"
#include "platform/clsPlatformFile.h"

// --- The export file -------------------------------------------------------------

namespace {

// A value on one line of the file.
std::string IniValue(const std::string& Value) {
  // Trimming first drops line breaks at the ends. Each inner break becomes one space, with CR LF
  // counted as one break, so "a\r\nb\nc" gives "a b c".
  const std::string v = Trim(Value);
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\r' || v[i] == '\n') {
      if (v[i] == '\r' && i + 1 < v.size() && v[i + 1] == '\n') ++i;
      out += ' ';
    } else {
      out += v[i];
    }
  }
  return out;
}

// The dot must be neither the first nor the last character of the file name. ".profile" and
// "name." count as having no extension, while "a.txt" has one.
bool HasExtension(const std::string& FileName) {
  const std::string name = ExtractFileName(FileName);
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

}  // namespace

void WriteErrorReportExport(const std::string& FileName, const TAppInfoRec& Info, const TReportErrorArr& List) {
  std::string old;
  // An existing file is read whole, so its other sections and keys survive the rewrite. A missing
  // file starts from empty text.
  if (FileExists(FileName)) {
    std::ifstream in(PlatformPath(FileName), std::ios::binary);
    if (!in) throw std::runtime_error(Format("文件%s不能读取", FileName));
    std::ostringstream buf;
    buf << in.rdbuf();
    old = buf.str();
  }
  TIniLines ini(old);
  const auto put = [&ini](const std::string& Section, const std::string& Key, const std::string& Value) {
    // Each value is flattened to one line and then converted from UTF-8 to GBK before it enters
    // the INI text.
    ini.Write(Section, Key, Utf8ToGbk(IniValue(Value)));
  };
  put("AppInfo", "AppEName", Info.AppEName);
  put("AppInfo", "AppVersion", Info.AppVersion);
  put("AppInfo", "DbVersion", Info.DbVersion);
  for (const TReportErrorRec& rec : List) {
    // Sections are named by ReportErrorID. Exporting the same report into the same file again
    // overwrites its keys instead of adding a section.
    const std::string section = std::to_string(rec.ReportErrorID);
    put(section, "AllTestID", std::to_string(rec.AllTestID));
    put(section, "Answer", rec.Answer);
    put(section, "RightAnswer", rec.RightAnswer);
    put(section, "OtherError", rec.OtherError);
  }
  // The merged text replaces the whole file. The stream is checked only after close, so a failed
  // flush also throws.
  std::ofstream out(PlatformPath(FileName), std::ios::binary | std::ios::trunc);
  const std::string text = ini.Text();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw std::runtime_error(Format("文件%s不能写入", FileName));
}

// --- The question of a report ------------------------------------------------------

namespace {

// The first Chars characters of UTF-8 Text, "……" after them when it was cut.
std::string FirstChars(const std::string& Text, size_t Chars) {
  // Characters are counted by skipping UTF-8 continuation bytes (10xxxxxx), and the text is cut at
  // the lead byte of character Chars+1. With Chars 2 and "你好吗", the third lead byte at offset 6
  // gives "你好……". A text of exactly Chars characters comes back whole.
  size_t count = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    if ((static_cast<unsigned char>(Text[i]) & 0xC0) == 0x80) continue;
    if (count++ == Chars) return Text.substr(0, i) + "……";
  }
  return Text;
}

// HTML as a page shows it, on one line.
std::string OneLine(const std::string& Html) {
  std::string out;
  // Runs of blanks, tabs and line breaks collapse into one space, and no space is added at the
  // start. Trim then removes a trailing space.
  for (char c : HtmlToImportText(Html)) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (!blank) out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  return Trim(out);
}

}  // namespace

std::string ReportQuestionCaption(int AllTestID, const std::string* Stem) {
  if (!Stem) return Format("第%d题（试题已删除）", AllTestID);
  return Format("第%d题：%s", AllTestID, FirstChars(*Stem, QuestionCaptionChars));
}

std::string ReportQuestionHint(int AllTestID, const std::string* Stem) {
  // Without a stem, the hint is the same text as the caption.
  if (!Stem) return ReportQuestionCaption(AllTestID, Stem);
  return Format("第%d题：%s", AllTestID, *Stem);
}

std::map<int, std::string> ReadQuestionStems(const std::vector<int>& Ids) {
  std::map<int, std::string> out;
  TTestAllTest db;
  TTestStyle styles;
  for (int id : Ids) {
    // An id that appears more than once is read only once.
    if (out.count(id)) continue;
    auto row = db.GetDataSet(Format("SELECT [StyleID],[TableID] FROM [AllTest] WHERE [AllTestID]=%d", id));
    // An id with no AllTest row stays out of the map, and the row then shows as a deleted
    // question.
    if (row->RecordCount() == 0) continue;
    row->First();
    const int styleID = row->Fields(0).AsInteger(), tableID = row->Fields(1).AsInteger();
    const ATestStyleType type = styles.GetStyleType(styleID);
    std::string stem;
    // A B group's stem is made of its non-empty item titles, in ItemOrder and then key order,
    // joined by "；". Every other style uses GetTestTitle for its table and style.
    if (type == BTEST) {
      // A B group has no stem of its own: its items say what it asks.
      auto items = db.GetDataSet(
          Format("SELECT [BTitle] FROM [BTESTItem] WHERE [BTESTID]=%d ORDER BY [ItemOrder],[BTESTItemID]", tableID));
      for (items->First(); !items->Eof(); items->Next()) {
        const std::string item = OneLine(items->Fields(0).AsString());
        if (!item.empty()) stem += (stem.empty() ? "" : "；") + item;
      }
    } else {
      stem = OneLine(db.GetTestTitle(tableID, type));
    }
    out[id] = stem;
  }
  return out;
}

// --- The window ------------------------------------------------------------------

TfrmReportTestError::TfrmReportTestError() {
  Caption = "错误反馈";
  ClientWidth = 800;
  ClientHeight = 402;
}

void TfrmReportTestError::FormCreate() { LoadReports(); }

void TfrmReportTestError::LoadReports() {
  TReportErrorArr list;
  TReportError store;
  store.GetAllReports(list);
  std::vector<int> ids;
  for (const TReportErrorRec& r : list) ids.push_back(r.AllTestID);
  Stems = ReadQuestionStems(ids);
  Reports = std::move(list);
  // The selection is dropped when the reloaded list no longer reaches the selected index.
  if (ItemIndex >= static_cast<int>(Reports.size())) ItemIndex = -1;
}

std::vector<std::string> TfrmReportTestError::lvReportTestErrorData(int Index) const {
  assert(Index >= 0 && Index < static_cast<int>(Reports.size()) && "ufrmReportTestError: no such row");
  const TReportErrorRec& r = Reports[static_cast<size_t>(Index)];
  const auto stem = Stems.find(r.AllTestID);
  return {std::to_string(r.ReportErrorID),
          ReportQuestionCaption(r.AllTestID, stem == Stems.end() ? nullptr : &stem->second),
          r.Answer,
          r.RightAnswer,
          r.OtherError,
          r.IsReport ? SentText : NotSentText};
}

std::string TfrmReportTestError::QuestionHint(int Index) const {
  assert(Index >= 0 && Index < static_cast<int>(Reports.size()) && "ufrmReportTestError: no such row");
  const int id = Reports[static_cast<size_t>(Index)].AllTestID;
  const auto stem = Stems.find(id);
  return ReportQuestionHint(id, stem == Stems.end() ? nullptr : &stem->second);
}

const TReportErrorRec* TfrmReportTestError::Selected() const {
  if (ItemIndex < 0 || ItemIndex >= static_cast<int>(Reports.size())) return nullptr;
  return &Reports[static_cast<size_t>(ItemIndex)];
}

std::string TfrmReportTestError::ReportOneQuestion() const {
  const TReportErrorRec* row = Selected();
  if (!row) ShowInfoAndAbort(NoRowToReportMessage);
  return row->IsReport ? ReportAgainQuestion : "";
}

namespace {

// Disables a button for the time of a sending, in every case.
class TButtonBusy {
 public:
  explicit TButtonBusy(bool& Enabled) : enabled_(Enabled) { enabled_ = false; }
  ~TButtonBusy() { enabled_ = true; }
  TButtonBusy(const TButtonBusy&) = delete;
  TButtonBusy& operator=(const TButtonBusy&) = delete;

 private:
  bool& enabled_;
};

}  // namespace

void TfrmReportTestError::btnReportOneDataClick(bool Send) {
  // The guard turns the button back on when the method leaves, including when the abort or the
  // send throws.
  TButtonBusy busy(btnReportOneDataEnabled);
  if (!Selected()) ShowInfoAndAbort(NoRowToReportMessage);
  TReportErrorRec& row = Reports[static_cast<size_t>(ItemIndex)];
  TReportTestError sender;
  // IsReport takes SendOneError's result, so a send that is declined or fails leaves the row
  // marked as not sent.
  row.IsReport = sender.SendOneError(row.AllTestID, row.Answer, row.RightAnswer, Send, false, row.OtherError);
}

std::string TfrmReportTestError::btnReportAllDataClick() {
  TButtonBusy busy(btnReportAllDataEnabled);
  TReportTestError sender;
  const std::string msg = sender.ReportAllErrors(Reports);
  ShowInfo(msg);
  return msg;
}

void TfrmReportTestError::BitBtn4Check() const {
  if (!Selected()) ShowInfoAndAbort(NoRowToDeleteMessage);
}

void TfrmReportTestError::BitBtn4Click() {
  BitBtn4Check();
  TReportErrorRec& row = Reports[static_cast<size_t>(ItemIndex)];
  // Keys of zero or below are refused before the store is touched.
  if (row.ReportErrorID <= 0) throw std::runtime_error(Format(BadKeyMessage, row.ReportErrorID));
  TReportError store;
  store.DeleteByID(row.ReportErrorID);
  // The row stays in the list with its texts replaced, so the indexes of later rows do not shift.
  row.Answer = DeletedText;
  row.RightAnswer = DeletedText;
  row.OtherError = DeletedText;
}

const TReportErrorRec& TfrmReportTestError::BitBtn5Check() const {
  const TReportErrorRec* row = Selected();
  if (!row) ShowInfoAndAbort(NoRowToEditMessage);
  return *row;
}

void TfrmReportTestError::ApplyEdit(int Row, const std::string& Answer, const std::string& RightAnswer,
                                    const std::string& OtherError) {
  if (Row < 0 || Row >= static_cast<int>(Reports.size())) ShowInfoAndAbort(NoRowToEditMessage);
  TReportErrorRec& row = Reports[static_cast<size_t>(Row)];
  row.Answer = Answer;
  row.RightAnswer = RightAnswer;
  row.OtherError = OtherError;
  // An edited report counts as unsent again, so "全部反馈" will send it.
  row.IsReport = false;
  TReportError store;
  store.UpdateReportByID(row, row.ReportErrorID);
}

void TfrmReportTestError::btnExportCheck() const {
  if (Reports.empty()) ShowInfoAndAbort(NothingToExportMessage);
}

std::string TfrmReportTestError::DefaultExportFileName() {
  return ExpandUserPath("~/") + SaveDialogFileName + "." + SaveDialogDefaultExt;
}

std::string TfrmReportTestError::CheckExportFileName(const std::string& Typed) const {
  std::string name = ExpandUserPath(Typed);
  // Relative paths are refused only after "~" is expanded, so "~/a" passes and "a" does not.
  if (name.empty() || !PlatformPath(name).is_absolute()) ShowInfoAndAbort(BadExportFileMessage);
  // A trailing "/" or an existing folder gets the default file name. Otherwise a name without an
  // extension gets ".txt", so "/tmp/report" becomes "/tmp/report.txt".
  if (name.back() == '/' || DirectoryExists(name))
    name = IncludeTrailingPathDelimiter(name) + SaveDialogFileName + "." + SaveDialogDefaultExt;
  else if (!HasExtension(name))
    name += std::string(".") + SaveDialogDefaultExt;
  // The final name must lie in an existing folder and must not itself be a folder.
  if (!DirectoryExists(ExtractFilePath(name)) || DirectoryExists(name)) ShowInfoAndAbort(BadExportFileMessage);
  return name;
}

std::string TfrmReportTestError::btnExportClick(const std::string& FileName) {
  btnExportCheck();
  // Globe supplies both the AppInfo section of the file and the mail address in the message.
  assert(Globe && "ufrmReportTestError: the application information must be read first");
  WriteErrorReportExport(FileName, Globe->AppInfo, Reports);
  const std::string msg = Format(ExportDoneMessage, FileName, Globe->AppInfo.Email);
  ShowInfo(msg);
  return msg;
}
