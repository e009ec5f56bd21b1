// apiAnalyse: the progress analysis window over HTTP — the tabs, the list and
// the chart's line of TfrmAnalyse as JSON, and the choice of a tab.
#include "browser/apiAnalyse.h"

#include <memory>

#include "shell/prg.h"
#include "storage/clsLearnerDataVersion.h"
#include "testbuild/PageURL.h"
#include "windows/ufrmAnalyse.h"

using json = nlohmann::json;

namespace {

// Appended to GetMenuURL() in OpenAnalysisAt to give the address of the window's view script.
const char* const ViewScript = "js/views/frmAnalyse.js";

// The rate page as the view draws it: tabs from Subjects, list rows read through lvRightRateData
// for indexes 0 … lvRightRateCount - 1, chart points from Series1. The save entry names the first
// page of AnalysePages with today's date, as "<tab>-<date>.png".
json State(const TfrmAnalyse& Form) {
  json tabs = json::array();
  for (const TTestSubjectRec& s : Form.Subjects) tabs.push_back(s.Subject);
  json rows = json::array();
  for (int i = 0; i < Form.lvRightRateCount; ++i) {
    const TRightRateItem item = Form.lvRightRateData(i);
    rows.push_back({{"caption", item.Caption}, {"subItem", item.SubItem}});
  }
  json points = json::array();
  for (const TChartPoint& p : Form.Series1) points.push_back({{"x", p.X}, {"y", p.Y}});
  return {{"caption", Form.Caption},
          {"btnCancelCaption", TfrmAnalyse::btnCancelCaption},
          {"tabs", tabs},
          {"tabIndex", Form.tbcSubjectTabIndex},
          {"list",
           {{"width", TfrmAnalyse::lvRightRateWidth},
            {"columns",
             {{{"caption", TfrmAnalyse::DateColumn}, {"width", TfrmAnalyse::DateColumnWidth}},
              {{"caption", TfrmAnalyse::RateColumn}, {"width", TfrmAnalyse::RateColumnWidth}}}},
            {"itemIndex", Form.lvRightRateItemIndex},
            {"rows", rows}}},
          {"save",
           {{"png", "保存为图片"},
            {"print", "打印"},
            {"title", AnalysePages[0].Tab},
            {"file", Format("%s-%s.png", AnalysePages[0].Tab, FormatDateText(Date()))}}},
          {"chart",
           {{"title", Form.Chart1Title},
            {"axisFormat", TfrmAnalyse::AxisLabelFormat},
            {"bandColor", "#" + ColorToHtml(TfrmAnalyse::GridBandColor)},
            {"points", points}}}};
}

// --- The pages beside the line ----------------------------------------------

json Point(const TLinePoint& P) { return {{"x", P.X}, {"y", P.Y}}; }

json Line(const std::vector<TLinePoint>& Points) {
  json out = json::array();
  for (const TLinePoint& p : Points) out.push_back(Point(p));
  return out;
}

// An invalid projection is sent as null rather than as an object.
json Projection(const TProjection& P) {
  if (!P.Valid) return nullptr;
  return {{"from", Point(P.From)}, {"to", Point(P.To)}, {"reaches", P.Reaches}};
}

// "text" shows "—" while nothing in the cell was answered, yet "percent" is always formatted;
// "index" is what the view sends back to analyse.practise, and "level" drives the colour.
json CellJson(const TMasteryCount& Count, int Index, const std::string& Label) {
  const int level = MasteryLevel(Count);
  return {{"index", Index},
          {"level", level},
          {"text", Count.Answered > 0 ? PercentText(MasteryPercent(Count)) : "—"},
          {"hint", MasteryHint(Count)},
          {"label", Label + "：" + MasteryLevelName(level) + "，" + MasteryHint(Count)},
          {"total", Count.Total},
          {"answered", Count.Answered},
          {"right", Count.Right},
          {"untried", Count.Untried()},
          {"percent", PercentText(MasteryPercent(Count))}};
}

// The map: per subject its styles as columns and its chapters as rows; a
// chapter without questions of a style has no cell there.
json MasteryJson(const TAnalyseStudy& S) {
  // Cells are taken in consecutive runs of equal SbjID, and within a subject in runs of equal
  // CptID; a subject whose cells are split by another subject's would appear as two entries.
  json subjects = json::array();
  for (size_t i = 0; i < S.Cells.size();) {
    const int sbj = S.Cells[i].SbjID;
    size_t end = i;
    while (end < S.Cells.size() && S.Cells[end].SbjID == sbj) ++end;
    std::vector<std::pair<int, std::string>> styles;
    // A subject's columns are its styles in first-seen order among its own cells.
    for (size_t k = i; k < end; ++k) {
      bool seen = false;
      for (const auto& st : styles) seen = seen || st.first == S.Cells[k].StyleID;
      if (!seen) styles.push_back({S.Cells[k].StyleID, S.Cells[k].Style});
    }
    json columns = json::array();
    for (const auto& st : styles) columns.push_back(st.second);
    json rows = json::array();
    TMasteryCount subjectCount;
    for (size_t k = i; k < end;) {
      const int cpt = S.Cells[k].CptID;
      json cells = json::array();
      // Every row starts with null in each column, which the view shows as "no such style".
      for (size_t c = 0; c < styles.size(); ++c) cells.push_back(nullptr);
      TMasteryCount chapterCount;
      size_t j = k;
      for (; j < end && S.Cells[j].CptID == cpt; ++j) {
        const TMasteryCell& cell = S.Cells[j];
        for (size_t c = 0; c < styles.size(); ++c)
          if (styles[c].first == cell.StyleID)
            cells[c] = CellJson(cell.Count, static_cast<int>(j), cell.Chapter + "·" + cell.Style);
        chapterCount += cell.Count;
      }
      // Chapter sums add the chapter's cells, and the subject sum adds its chapter sums.
      subjectCount += chapterCount;
      int chapterIndex = -1;
      // The chapter's position in S.Chapters, found by CptID (the last match), or -1 when it is
      // not listed there.
      for (size_t c = 0; c < S.Chapters.size(); ++c)
        if (S.Chapters[c].CptID == cpt) chapterIndex = static_cast<int>(c);
      rows.push_back({{"chapter", S.Cells[k].Chapter},
                      {"cells", cells},
                      {"sum", CellJson(chapterCount, chapterIndex, S.Cells[k].Chapter)}});
      k = j;
    }
    subjects.push_back({{"name", S.Cells[i].Subject},
                        {"columns", columns},
                        {"rows", rows},
                        {"sum", CellJson(subjectCount, -1, S.Cells[i].Subject)}});
    i = end;
  }
  json legend = json::array();
  // One legend entry per mastery level, 0 through 4.
  for (int level = 0; level <= 4; ++level) legend.push_back({{"level", level}, {"name", MasteryLevelName(level)}});
  return {{"title", "掌握图：每格是一个章节的一种题型，颜色表示最近一次答对的试题占该格全部试题的比例"},
          {"name", "掌握图"},
          {"headers", {{"chapter", "章节"}, {"sum", "合计"}, {"none", "无此题型"}}},
          {"subjects", subjects},
          {"legend", legend},
          {"summary", "全部试题：" + MasteryHint(S.Bank)},
          {"empty", "题库中没有试题。"}};
}

// Indexes are positions in S.Chapters, as Weakest and Unopened hold them; each becomes the item's
// "index" for practising that chapter.
json ChapterList(const TAnalyseStudy& S, const std::vector<int>& Indexes) {
  json out = json::array();
  for (int i : Indexes) {
    const TChapterMastery& c = S.Chapters[static_cast<size_t>(i)];
    json item = CellJson(c.Count, i, c.Subject + "·" + c.Chapter);
    item["subject"] = c.Subject;
    item["chapter"] = c.Chapter;
    out.push_back(std::move(item));
  }
  return out;
}

json PlanJson(const TAnalyseStudy& S) {
  const TForecast& f = S.Forecast;
  std::string days;
  // The days line depends on the plan's state; every other status, a planned day among them, shows
  // the days left and the exam date.
  switch (S.Quota.Status) {
    case psNoExamDate: days = "还没有设定考试日期。"; break;
    case psExamPassed: days = "考试日期已过。"; break;
    case psExamToday: days = "今天就是考试日。"; break;
    default: days = Format("离考试还有%d天（%s）。", S.Quota.DaysLeft, FormatDateCN(S.Plan.ExamDate)); break;
  }
  json quota = {{"text", PlanCaption(S.Quota)},
                {"days", days},
                {"detail", Format("还有%d道题没做过，%d道题最近一次答错，错题本今天到期%d道。", S.Bank.Untried(),
                                  S.Bank.Answered - S.Bank.Right, S.DueReview)}};
  // The button is enabled only when the day is planned and at least one new or wrong question is
  // due.
  const bool planned = S.Quota.Status == psPlanned && S.Quota.NewPerDay + S.Quota.WrongPerDay > 0;
  return {{"edtExamDate",
           {{"label", "考试日期"},
            {"value", S.Plan.ExamDate > 0 ? FormatDateText(S.Plan.ExamDate) : ""},
            {"min", FormatDateText(S.Today)}}},
          {"edtTarget", {{"label", "目标正确率（%）"}, {"value", S.Plan.TargetRate}}},
          {"btnSavePlan", {{"caption", "保存计划"}}},
          {"quota", quota},
          {"btnToday", {{"caption", "开始今天的练习"}, {"enabled", planned}}},
          {"chart",
           {{"title", "覆盖率与正确率的走势和预测"},
            {"coverage", Line(f.Coverage)},
            {"accuracy", Line(f.Accuracy)},
            {"coverageAhead", Projection(f.CoverageAhead)},
            {"accuracyAhead", Projection(f.AccuracyAhead)},
            {"target", S.Plan.TargetRate},
            {"examDate", S.Plan.ExamDate > 0 && S.Quota.Status != psExamPassed ? json(S.Plan.ExamDate) : json(nullptr)},
            {"today", S.Today},
            {"labels",
             {{"coverage", "覆盖率（做过的题/全部）"},
              {"accuracy", "正确率（最近一次答对/做过的题）"},
              {"coverageAhead", "覆盖率预测"},
              {"accuracyAhead", "正确率预测"},
              {"coverageTarget", "覆盖目标 100%"},
              {"accuracyTarget", Format("正确率目标 %d%%", S.Plan.TargetRate)},
              {"exam", "考试日"}}}}},
          {"notes", f.Notes},
          {"noHistory", f.NoHistory}};
}

// The three study pages (mastery map, weak chapters, plan) with their file names for saving, each
// dated today.
json StudyJson(const TAnalyseStudy& S) {
  return {{"mastery", MasteryJson(S)},
          {"weak",
           {{"weakest", ChapterList(S, S.Weakest)},
            {"unopened", ChapterList(S, S.Unopened)},
            {"weakestTitle", "掌握最差的章节（已做过的）"},
            {"unopenedTitle", "还没有做过的章节"},
            {"weakestEmpty", WeakestEmptyText(S.Chapters)},
            {"unopenedEmpty", "每个章节都做过了。"},
            {"practise", "练习"}}},
          {"plan", PlanJson(S)},
          {"save",
           {{"png", "保存为图片"},
            {"print", "打印"},
            {"mapFile", "掌握图-" + FormatDateText(S.Today) + ".png"},
            {"forecastFile", "考试预测-" + FormatDateText(S.Today) + ".png"}}}};
}

// The window's pages: the line of daily rates first, as it always opens.
json Pages() {
  // One entry per page of AnalysePages, in its order, with its id, tab caption and window caption.
  json pages = json::array();
  for (const TAnalysePage& p : AnalysePages)
    pages.push_back({{"id", p.Id}, {"caption", p.Tab}, {"windowCaption", p.Window}});
  return pages;
}

json OpenAnalysisAt(TApiContext& Ctx, const std::string& Page) {
  // Each call builds a new form; FormCreate must run before State reads it.
  auto form = std::make_shared<TfrmAnalyse>();
  form->FormCreate();
  json state = State(*form);
  state["pages"] = Pages();
  state["page"] = Page;
  // Only a page other than "rate" loads the study data on opening; the rate page leaves that to
  // analyse.study, which loads on first request.
  if (Page != "rate") {
    form->Study.Load();
    state["study"] = StudyJson(form->Study);
  }
  // The reply holds the window id that OpenForm gives for the form, its script URL and its state.
  return {{"window", Ctx.OpenForm(form, GetMenuURL() + ViewScript, std::move(state))}};
}

json OpenAnalysis(TApiContext& Ctx) { return OpenAnalysisAt(Ctx, "rate"); }

json AnalyseState(TApiContext& Ctx) { return State(*Ctx.Form<TfrmAnalyse>()); }

json AnalyseStudy(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmAnalyse>();
  // Read again on request (after a test of the page was saved).
  if (!form->Study.Loaded || (Ctx.Has("reload") && Ctx.Bool("reload"))) form->Study.Load();
  return StudyJson(form->Study);
}

json AnalysePlan(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmAnalyse>();
  const std::string date = Ctx.Str("date"), target = Ctx.Str("target");
  // Texts over 100 bytes are refused before SavePlan sees them.
  if (date.size() > 100) Ctx.Refuse("date", "过长");
  if (target.size() > 100) Ctx.Refuse("target", "过长");
  form->Study.SavePlan(date, target);
  ShowInfo(TAnalyseStudy::PlanSaved);
  // The study as it stands after saving, so the view can show the new quota.
  return StudyJson(form->Study);
}

// An empty test id when no test window was opened.
json TestOf(const std::shared_ptr<TfrmTest>& Test) { return {{"test", Test ? Test->WindowID : std::string()}}; }

json AnalysePractise(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmAnalyse>();
  // Practising may be asked for before analyse.study has loaded anything.
  if (!form->Study.Loaded) form->Study.Load();
  const std::string kind = Ctx.Str("kind");
  if (kind == "today") return TestOf(form->Study.PractiseToday());
  if (kind == "cell") {
    // The index must lie in 0 … Cells.size() - 1, the positions MasteryJson sends as cell indexes.
    const long long i = Ctx.IntIn("index", 0, static_cast<long long>(form->Study.Cells.size()) - 1);
    return TestOf(form->Study.PractiseCell(static_cast<int>(i)));
  }
  if (kind == "chapter") {
    const long long i = Ctx.IntIn("index", 0, static_cast<long long>(form->Study.Chapters.size()) - 1);
    return TestOf(form->Study.PractiseChapter(static_cast<int>(i)));
  }
  // Any other kind is refused.
  Ctx.Refuse("kind", "只能是cell、chapter或today");
}

// "今日计划" of the main page: today's mix, or the plan page when there is
// no date to plan to.
json OpenTodayPlan(TApiContext& Ctx) {
  // Today's mix when there is one; with no test, the analysis opens on its plan page instead.
  auto test = ShowTodayPlanTest(Date());
  if (test) return TestOf(test);
  return OpenAnalysisAt(Ctx, "plan");
}

// The main page's line, read again only when the learner's data (or the day)
// changed, as the review count is.
struct TPlanCache {
  // Version and Day are those the stored Quota was read for.
  uint64_t Version = 0;
  TDateTime Day = -1;
  TDailyQuota Quota;
};

TDailyQuota CountedQuota() {
  // Static, so PlanCaptionOp and MainPageTodayPlan share one cache; it is read again only when the
  // data version or the day differs from those stored.
  static TPlanCache cache;
  const uint64_t version = LearnerDataVersion();
  const TDateTime day = Date();
  if (cache.Version != version || cache.Day != day) {
    cache.Quota = ReadTodayQuota(day);
    // The stored version is the one read after ReadTodayQuota returns.
    cache.Version = LearnerDataVersion();
    cache.Day = day;
  }
  return cache.Quota;
}

json PlanCaptionOp(TApiContext&) {
  const TDailyQuota quota = CountedQuota();
  return {{"text", PlanCaption(quota)}, {"detail", PlanDetail(quota)}};
}

json AnalyseChange(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmAnalyse>();
  const long long tab = Ctx.Int("tab");
  // A tab outside Subjects is refused before the form changes.
  if (tab < 0 || tab >= static_cast<long long>(form->Subjects.size())) throw EApiBadRequest("没有这个科目");
  form->tbcSubjectChange(static_cast<int>(tab));
  return State(*form);
}

}  // namespace

// Any std::exception while counting gives a fixed line, so the main page still opens.
std::string MainPageTodayPlan() {
  try {
    return PlanDetail(CountedQuota());
  } catch (const std::exception&) {
    // The main page opens even when the bank cannot be read for the plan.
    return "按考试日期安排每天的练习";
  }
}

// Binds each operation name the views call to its handler; "OpenAnalysis" and "OpenTodayPlan" open
// windows, the "analyse." names act on an open analysis form.
void RegisterAnalyseOperations(TApiRegistry& Registry) {
  Registry.Add("OpenAnalysis", OpenAnalysis);
  Registry.Add("analyse.state", AnalyseState);
  Registry.Add("analyse.change", AnalyseChange);
  Registry.Add("analyse.study", AnalyseStudy);
  Registry.Add("analyse.plan", AnalysePlan);
  Registry.Add("analyse.practise", AnalysePractise);
  Registry.Add("analyse.plancaption", PlanCaptionOp);
  Registry.Add("OpenTodayPlan", OpenTodayPlan);
}
