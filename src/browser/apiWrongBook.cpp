// apiWrongBook: the notebook of mistakes over HTTP — its window, today's
// review from the main page, "错题重做" of a saved test, and the exports.
#include "browser/apiWrongBook.h"

#include <memory>

#include "shell/prg.h"
#include "storage/clsLearnerDataVersion.h"
#include "testbuild/PageURL.h"
#include "windows/ufrmWrongBook.h"

using json = nlohmann::json;

namespace {

const char* const Script = "js/views/frmWrongBook.js";
const char* const HelpPage = "help/html/错题本.html";

int IndexArg(TApiContext& Ctx, const char* Name) { return static_cast<int>(Ctx.IntIn(Name, -1, 1000000)); }

json Choices(const std::vector<TWrongBookChoice>& List) {
  json out = json::array();
  for (const TWrongBookChoice& c : List) out.push_back(Format("%s（%d）", c.Caption, c.Count));
  return out;
}

json State(const TfrmWrongBook& Form) {
  json rows = json::array();
  std::string subject, chapter;
  for (size_t i = 0; i < Form.Rows.size(); ++i) {
    const TWrongBookEntry& e = Form.Rows[i];
    const TWrongBookRowTexts t = WrongBookRowTexts(e, Form.Today);
    json row = {{"no", static_cast<int>(i + 1)},
                {"id", e.State.AllTestID},
                {"title", t.Title},
                {"items", t.Items},
                {"style", t.Style},
                {"wrong", t.WrongNum},
                {"progress", t.Progress},
                {"progressHint", t.ProgressHint},
                {"last", t.LastWrong},
                {"due", t.Due}};
    // A heading row before the first entry of each subject and chapter.
    if (i == 0 || e.Subject != subject || e.Chapter != chapter) row["heading"] = e.Subject + " · " + e.Chapter;
    subject = e.Subject;
    chapter = e.Chapter;
    rows.push_back(std::move(row));
  }
  return {{"caption", Form.Caption},
          {"cboSubject", {{"items", Choices(Form.Subjects)}, {"index", Form.SubjectIndex}}},
          {"cboChapter", {{"items", Choices(Form.Chapters)}, {"index", Form.ChapterIndex}}},
          {"chkRemoved", {{"caption", TfrmWrongBook::chkRemovedCaption}, {"checked", Form.ShowRemoved}}},
          {"columns", {"序号", "试题", "题型", "答错", "进度", "最后答错", "下次复习"}},
          {"lvWrongBook", {{"rows", rows}, {"itemIndex", Form.ItemIndex}}},
          {"progressNote", ProgressNote(Form.MasteryCount)},
          {"empty", Form.ShowRemoved ? TfrmWrongBook::EmptyRemovedText : TfrmWrongBook::EmptyText},
          {"btnToggle",
           {{"caption", Form.ShowRemoved ? TfrmWrongBook::btnRestoreCaption : TfrmWrongBook::btnRemoveCaption},
            {"enabled", Form.ToggleEnabled()}}},
          {"btnRetake",
           {{"caption", RetakeCaption(Form.CurrentSbjID(), Form.CurrentCptID(), static_cast<int>(Form.Rows.size()))},
            {"enabled", Form.RetakeEnabled()}}},
          {"btnReview", {{"caption", TodayReviewText(Form.DueCount)}, {"enabled", Form.DueCount > 0}}},
          {"edtMastery", {{"label", "连续答对"}, {"after", "次后移出"}, {"value", Form.MasteryCount}}},
          {"btnMastery", {{"caption", "保存"}}},
          {"btnExport", {{"caption", "导出CSV"}, {"enabled", !Form.Rows.empty()}}},
          {"btnPrint", {{"caption", "打印"}, {"enabled", !Form.Rows.empty()}}},
          {"help", {{"caption", "帮助"}, {"url", GetMenuURL() + HelpPage}}},
          {"btnCancel", {{"caption", "关闭"}}}};
}

json Open(TApiContext& Ctx) {
  auto form = std::make_shared<TfrmWrongBook>();
  form->FormCreate();
  return {{"window", Ctx.OpenForm(form, GetMenuURL() + Script, State(*form))}};
}

json Reply(TfrmWrongBook& Form) { return State(Form); }

json Reload(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmWrongBook>();
  form->Reload();
  return Reply(*form);
}

json Subject(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmWrongBook>();
  form->cboSubjectChange(IndexArg(Ctx, "index"));
  return Reply(*form);
}

json Chapter(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmWrongBook>();
  form->cboChapterChange(IndexArg(Ctx, "index"));
  return Reply(*form);
}

json Removed(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmWrongBook>();
  form->chkRemovedClick(Ctx.Bool("checked"));
  return Reply(*form);
}

json Select(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmWrongBook>();
  form->ListChange(IndexArg(Ctx, "index"));
  return Reply(*form);
}

json Toggle(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmWrongBook>();
  form->btnToggleClick();
  return Reply(*form);
}

// The test window's id: the view reads the notebook again once it closes.
json TestOf(const std::shared_ptr<TfrmTest>& Test) { return {{"test", Test ? Test->WindowID : std::string()}}; }

json Retake(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmWrongBook>();
  form->btnRetakeClick();
  return TestOf(form->TestWindow);
}

json Review(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmWrongBook>();
  form->btnReviewClick();
  return TestOf(form->TestWindow);
}

json Mastery(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmWrongBook>();
  const std::string text = Ctx.Str("text");
  if (text.size() > 100) Ctx.Refuse("text", "过长");
  form->btnMasteryClick(text);
  return Reply(*form);
}

json ExportCSV(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmWrongBook>();
  // The whole questions of the listed entries, read again with their details.
  return {{"name", "错题本-" + FormatDateText(Date()) + ".csv"},
          {"text", WrongBookCSV(form->PrintRows(), form->Today)}};
}

json PrintPage(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmWrongBook>();
  return {{"html", WrongBookPrintPage(form->PrintRows(), form->Today)}};
}

// "今日复习 N 题" of the main page: today's due entries as one test.
json OpenTodayReview(TApiContext& Ctx) {
  const TWrongBookEntryArr due = TWrongBook().ListEntries({TWrongBookScope::wsDue, 0}, false, Date());
  if (due.empty()) ShowInfoAndAbort(TfrmWrongBook::NothingDueMessage);
  return TestOf(ShowWrongBookTest(due, TodayReviewCaption));
}

// "错题重做" of a saved test (result or history window): its questions that
// are still in the notebook.
json RetakeHistory(TApiContext& Ctx) {
  const long long id = Ctx.IntIn("history", 1, 2147483647);
  return TestOf(RetakeWrongOfTest(static_cast<int>(id)));
}

// The main page's count, read again only when the learner's data changed
// (or the day did): the main view asks after every command, and a command
// that changed nothing must not touch the bank.
struct TReviewCache {
  uint64_t Version = 0;
  TDateTime Day = -1;
  int Due = 0;
};

int CountedDue() {
  static TReviewCache cache;
  const uint64_t version = LearnerDataVersion();
  const TDateTime day = Date();
  if (cache.Version != version || cache.Day != day) {
    cache.Due = TWrongBook().CountDue(day);
    // The notebook may have created its tables just now: that counted as a
    // change, and the count read includes it.
    cache.Version = LearnerDataVersion();
    cache.Day = day;
  }
  return cache.Due;
}

json ReviewCaption(TApiContext&) {
  const int due = CountedDue();
  return {{"text", TodayReviewText(due)}, {"detail", TodayReviewDetail(due)}};
}

}  // namespace

std::string MainPageTodayReview() {
  try {
    return TodayReviewDetail(CountedDue());
  } catch (const std::exception&) {
    // The main page opens even when the notebook cannot be read (a bank
    // opened read-only); the entry then says what it does without a count.
    return "把到期的错题组成一套练习";
  }
}

void RegisterWrongBookOperations(TApiRegistry& Registry) {
  Registry.Add("OpenWrongBook", Open);
  Registry.Add("OpenTodayReview", OpenTodayReview);
  Registry.Add("wrongBook.reload", Reload);
  Registry.Add("wrongBook.subject", Subject);
  Registry.Add("wrongBook.chapter", Chapter);
  Registry.Add("wrongBook.removed", Removed);
  Registry.Add("wrongBook.select", Select);
  Registry.Add("wrongBook.toggle", Toggle);
  Registry.Add("wrongBook.retake", Retake);
  Registry.Add("wrongBook.review", Review);
  Registry.Add("wrongBook.mastery", Mastery);
  Registry.Add("wrongBook.csv", ExportCSV);
  Registry.Add("wrongBook.print", PrintPage);
  Registry.Add("wrongBook.retakehistory", RetakeHistory);
  Registry.Add("wrongBook.reviewcaption", ReviewCaption);
}
