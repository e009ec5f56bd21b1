// clsStudyPlan: mastery, the daily quota and the forecast, and their readers.
#include "windows/clsStudyPlan.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "answer/clsDealTest.h"
#include "answer/clsWrongBook.h"
#include "storage/clsLanBs_Main.h"
#include "storage/clsLanDataSet.h"

// --- Mastery -------------------------------------------------------------------

double MasteryPercent(const TMasteryCount& Count) {
  // An empty set returns 0 rather than dividing by zero. For example Right 9 of Total 20 gives 45.
  if (Count.Total <= 0) return 0;
  return 100.0 * Count.Right / Count.Total;
}

int MasteryLevel(const TMasteryCount& Count) {
  // A set with nothing answered is band 0 whatever its size. Otherwise 45 % falls below 70 and
  // gives band 2.
  if (Count.Answered <= 0) return 0;
  const double p = MasteryPercent(Count);
  if (p < 40) return 1;
  if (p < 70) return 2;
  if (p < 90) return 3;
  return 4;
}

const char* MasteryLevelName(int Level) {
  static const char* const names[] = {"未做", "薄弱", "一般", "良好", "熟练"};
  // Any level outside 0..4 yields "".
  return Level >= 0 && Level <= 4 ? names[Level] : "";
}

// std::lround rounds halves away from zero, so 44.5 prints "45%"; "%%" prints the percent sign.
std::string PercentText(double Percent) { return Format("%d%%", static_cast<int>(std::lround(Percent))); }

std::string MasteryHint(const TMasteryCount& Count) {
  return Format("共%d题：已做%d题，答对%d题，未做%d题，掌握%s", Count.Total, Count.Answered, Count.Right,
                Count.Untried(), PercentText(MasteryPercent(Count)));
}

// at maps each CptID to its index in out. The first cell of a chapter appends it, and later cells
// add into it with +=, so a chapter's cells need not be adjacent in Cells.
std::vector<TChapterMastery> ChaptersOf(const TMasteryCellArr& Cells) {
  std::vector<TChapterMastery> out;
  std::map<int, size_t> at;
  for (const TMasteryCell& c : Cells) {
    auto it = at.find(c.CptID);
    if (it == at.end()) {
      at[c.CptID] = out.size();
      out.push_back({c.SbjID, c.CptID, c.Subject, c.Chapter, c.Count});
    } else {
      out[it->second].Count += c.Count;
    }
  }
  return out;
}

std::vector<TChapterMastery> WeakestChapters(const std::vector<TChapterMastery>& Chapters, size_t Limit) {
  std::vector<TChapterMastery> tried;
  for (const TChapterMastery& c : Chapters)
    if (c.Count.Answered > 0 && c.Count.Right < c.Count.Total) tried.push_back(c);
  // stable_sort keeps the input order among chapters with equal percent.
  std::stable_sort(tried.begin(), tried.end(), [](const TChapterMastery& a, const TChapterMastery& b) {
    return MasteryPercent(a.Count) < MasteryPercent(b.Count);
  });
  if (tried.size() > Limit) tried.resize(Limit);
  return tried;
}

std::string WeakestEmptyText(const std::vector<TChapterMastery>& Chapters) {
  // One tried chapter is enough for the "all right" text. The weakest list can only be empty with
  // tried chapters when each of them is at 100 %.
  for (const TChapterMastery& c : Chapters)
    if (c.Count.Answered > 0) return "暂无薄弱章节：做过的章节，每道题最近一次都答对了。";
  return "还没有做过任何章节。";
}

std::vector<TChapterMastery> UnopenedChapters(const std::vector<TChapterMastery>& Chapters) {
  std::vector<TChapterMastery> out;
  for (const TChapterMastery& c : Chapters)
    if (c.Count.Answered == 0 && c.Count.Total > 0) out.push_back(c);
  return out;
}

// --- The daily quota ----------------------------------------------------------

namespace {

// A divisor of 0 or less gives 0. For example 25 over 7 gives (25+6)/7 = 4.
int CeilDiv(int A, int B) { return B <= 0 ? 0 : (A + B - 1) / B; }

// Days as whole days: a date value may carry a time of day.
int DaysBetween(TDateTime From, TDateTime To) { return static_cast<int>(std::floor(To) - std::floor(From)); }

}  // namespace

TDailyQuota DailyQuota(const TPlanInput& In) {
  TDailyQuota q;
  // Without an exam date the default quota is returned: psNoExamDate with all counts 0.
  if (In.ExamDate <= 0) return q;
  // DaysLeft is clamped at 0, so a past exam reports 0 days rather than a negative count.
  q.DaysLeft = std::max(0, DaysBetween(In.Today, In.ExamDate));
  const int days = DaysBetween(In.Today, In.ExamDate);
  if (days < 0) {
    q.Status = psExamPassed;
  } else if (days == 0) {
    q.Status = psExamToday;
  } else if (In.Untried <= 0 && In.Wrong <= 0 && In.DueReview <= 0) {
    q.Status = psDone;
  } else {
    q.Status = psPlanned;
    // For example 25 untried questions over 7 days gives 4 a day.
    q.NewPerDay = CeilDiv(std::max(0, In.Untried), days);
    // For example DueReview 45 is clamped to 30, and Wrong 50 over 7 days gives 8, so the quota is
    // max(30, 8) = 30.
    q.WrongPerDay = std::max(std::clamp(In.DueReview, 0, MaxPlannedReviews), CeilDiv(std::max(0, In.Wrong), days));
  }
  return q;
}

std::string PlanDetail(const TDailyQuota& Quota) {
  // psDone falls through to the numbers line; its quota is 0 and 0, so it reads "新题 0，错题 0".
  switch (Quota.Status) {
    case psNoExamDate: return "请先设定考试日期";
    case psExamPassed: return "考试日期已过，请重新设定";
    case psExamToday: return "今天考试，祝你顺利";
    case psDone:
    case psPlanned: break;
  }
  return Format("新题 %d，错题 %d", Quota.NewPerDay, Quota.WrongPerDay);
}

std::string PlanCaption(const TDailyQuota& Quota) { return "今日计划：" + PlanDetail(Quota); }

// --- Input of the plan ------------------------------------------------------

namespace {

// Whole numbers separated by one of the given separators, after "年"/"月"/"日"
// became "-": the three parts of a date, or false.
bool SplitDate(std::string Text, int& Y, int& M, int& D) {
  // For example "2025年3月7日" becomes "2025-3-7", and "2025/3/7" or "2025.3.7" become the same.
  Text = ReplaceText(Text, "年", "-");
  Text = ReplaceText(Text, "月", "-");
  Text = ReplaceText(Text, "日", "");
  Text = ReplaceText(Text, "/", "-");
  Text = ReplaceText(Text, ".", "-");
  const std::vector<std::string> parts = SplitByChar(Text, '-');
  if (parts.size() != 3) return false;
  int v[3];
  for (int i = 0; i < 3; ++i) {
    const std::string& p = parts[static_cast<size_t>(i)];
    // The year may have at most 4 digits and the month and day at most 2. Only digits pass, so
    // std::stoi cannot throw here.
    if (p.empty() || p.size() > (i == 0 ? 4u : 2u)) return false;
    for (char ch : p)
      if (ch < '0' || ch > '9') return false;
    v[i] = std::stoi(p);
  }
  Y = v[0], M = v[1], D = v[2];
  // A year shorter than 4 digits is refused only after parsing: "25-3-7" fills Y, M and D but
  // returns false.
  return parts[0].size() == 4;
}

}  // namespace

std::string ParseExamDate(const std::string& Text, TDateTime Today, TDateTime& Date) {
  const std::string text = Trim(Text);
  if (text.empty()) {
    Date = 0;
    return "";
  }
  int y = 0, m = 0, d = 0;
  if (!SplitDate(text, y, m, d))
    return "考试日期请按“年-月-日”填写，例如 " + FormatDateText(std::floor(Today) + 100) + "。";
  TDateTime day = 0;
  // TryEncodeDate refuses days not on the calendar, such as the 30th of February.
  if (!TryEncodeDate(y, m, d, day)) return Format("%s 不是日历上的日期，请检查月份和日子。", text);
  // The comparison is against floor(Today), so today itself is accepted even when Today carries a
  // time of day.
  if (day < std::floor(Today)) return "考试日期不能早于今天。";
  int ty = 0, tm = 0, td = 0;
  DecodeDate(Today, ty, tm, td);
  TDateTime limit = 0;
  // When today is 29 February, the same day five years on does not exist, so the limit becomes 28
  // February.
  if (!TryEncodeDate(ty + 5, tm, td, limit)) limit = EncodeDate(ty + 5, tm, td - 1);  // 29 February
  if (day > limit) return "考试日期不能晚于五年以后。";
  Date = day;
  return "";
}

std::string ParseTargetRate(const std::string& Text, int& Rate) {
  int value = 0;
  // Text that does not parse and numbers outside 1..100 get the same message.
  if (!TryStrToInt(Trim(Text), value) || value < 1 || value > 100) return "目标正确率请填写1到100之间的整数。";
  Rate = value;
  return "";
}

// --- The forecast ---------------------------------------------------------------

std::vector<TLinePoint> CoverageLine(const std::vector<TProgressDay>& Days, int Total) {
  std::vector<TLinePoint> out;
  if (Days.empty() || Total <= 0) return out;
  // The leading 0 % point, one day before the first day, gives the line a starting slope even with
  // a single day of history.
  out.push_back({std::floor(Days.front().Day) - 1, 0});
  // For example 12 tried of Total 40 gives 30 %.
  for (const TProgressDay& d : Days) out.push_back({std::floor(d.Day), 100.0 * d.Answered / Total});
  return out;
}

std::vector<TLinePoint> AccuracyLine(const std::vector<TProgressDay>& Days) {
  std::vector<TLinePoint> out;
  // Days with nothing answered are skipped so that the division never sees 0.
  for (const TProgressDay& d : Days)
    if (d.Answered > 0) out.push_back({std::floor(d.Day), 100.0 * d.Right / d.Answered});
  return out;
}

// This is ordinary least squares: the sum of (x-mx)(y-my) over the sum of (x-mx)². For example the
// points (0,0), (1,10) and (2,20) give 10.
double LineSlope(const std::vector<TLinePoint>& Points) {
  if (Points.size() < 2) return 0;
  double sx = 0, sy = 0;
  for (const TLinePoint& p : Points) sx += p.X, sy += p.Y;
  const double n = static_cast<double>(Points.size()), mx = sx / n, my = sy / n;
  double sxx = 0, sxy = 0;
  for (const TLinePoint& p : Points) sxx += (p.X - mx) * (p.X - mx), sxy += (p.X - mx) * (p.Y - my);
  // sxx is 0 only when every point lies on the same day.
  return sxx == 0 ? 0 : sxy / sxx;
}

TProjection ProjectLine(const std::vector<TLinePoint>& Points, TDateTime ExamDate, double Target) {
  TProjection p;
  if (Points.empty() || ExamDate <= 0) return p;
  p.From = Points.back();
  const double exam = std::floor(ExamDate);
  // An exam on or before the day of the last point leaves the projection invalid.
  if (exam <= p.From.X) return p;
  p.Valid = true;
  // For example From (10, 40) with slope 2 and the exam on day 30 gives 80; the result is clamped
  // to 0..100.
  p.To = {exam, std::clamp(p.From.Y + LineSlope(Points) * (exam - p.From.X), 0.0, 100.0)};
  // A projection within a rounding step of the target reaches it.
  p.Reaches = p.To.Y + 1e-9 >= Target;
  return p;
}

TForecast MakeForecast(const std::vector<TProgressDay>& Days, const TMasteryCount& Count, TDateTime Today,
                       TDateTime ExamDate, int TargetRate) {
  TForecast f;
  f.Coverage = CoverageLine(Days, Count.Total);
  f.Accuracy = AccuracyLine(Days);
  f.NoHistory = f.Accuracy.empty();
  // DueReview is passed as 0, and Wrong is Answered minus Right, so the status here ignores the
  // notebook.
  const TDailyQuota q = DailyQuota({Today, ExamDate, Count.Untried(), Count.Answered - Count.Right, 0});
  f.Status = q.Status;
  switch (q.Status) {
    case psNoExamDate: f.Notes.push_back("设定考试日期后，这里会预测到考试那天能做到哪一步。"); return f;
    case psExamPassed: f.Notes.push_back("考试日期已过。设定下一次考试的日期，就能重新预测。"); return f;
    case psExamToday: f.Notes.push_back("今天就是考试日，祝你考试顺利！"); return f;
    case psDone: f.Notes.push_back("全部试题都已做过，最近一次都答对了。考试前保持复习即可。"); return f;
    case psPlanned: break;
  }
  // Under psPlanned DaysLeft is at least 1, so CeilDiv divides by a positive number.
  const int days = q.DaysLeft;
  f.NewNeededPerDay = CeilDiv(Count.Untried(), days);
  // For example Total 40 at 75 % needs 30 right; with Right 20 that is 10 more, and over 7 days 2
  // a day. The 1e-9 stops a product that should be exact from rounding up to the next integer
  // through floating error.
  const int rightNeeded = static_cast<int>(std::ceil(Count.Total * TargetRate / 100.0 - 1e-9)) - Count.Right;
  f.RightNeededPerDay = CeilDiv(std::max(0, rightNeeded), days);
  if (f.NoHistory) {
    f.Notes.push_back("还没有做题记录，无法预测走势。");
    f.Notes.push_back(
        Format("离考试还有%d天：每天做%d道新题，就能在考试前做完全部%d道试题。", days, f.NewNeededPerDay, Count.Total));
    return f;
  }
  // Both lines start from today's figures when no test was saved today.
  f.CoverageAhead = ProjectLine(f.Coverage, ExamDate, 100);
  f.AccuracyAhead = ProjectLine(f.Accuracy, ExamDate, TargetRate);
  // An invalid projection adds no note for its line.
  if (f.CoverageAhead.Valid) {
    if (f.CoverageAhead.Reaches)
      f.Notes.push_back(Format("覆盖率：按目前的速度，考试前能做完全部%d道试题。", Count.Total));
    else
      f.Notes.push_back(Format("覆盖率：按目前的速度，考试时约做过%s的试题；每天做%d道新题才能做完。",
                               PercentText(f.CoverageAhead.To.Y), f.NewNeededPerDay));
  }
  if (f.AccuracyAhead.Valid) {
    if (f.AccuracyAhead.Reaches)
      f.Notes.push_back(
          Format("正确率：按目前的走势，考试时约%s，能达到目标%d%%。", PercentText(f.AccuracyAhead.To.Y), TargetRate));
    else if (f.RightNeededPerDay > 0)
      f.Notes.push_back(
          Format("正确率：按目前的走势，考试时约%s，达不到目标%d%%；每天要多答对%d道题（新题或错题）才能达到。",
                 PercentText(f.AccuracyAhead.To.Y), TargetRate, f.RightNeededPerDay));
    else
      f.Notes.push_back(Format("正确率：按目前的走势，考试时约%s，低于目标%d%%；把错题重做对就能保持住。",
                               PercentText(f.AccuracyAhead.To.Y), TargetRate));
  }
  return f;
}

// --- Readers ----------------------------------------------------------------------

TMasteryCellArr ReadMasteryCells() {
  TLanBs_Main db;
  // In SQLite a comparison yields 0 or 1, so SUM counts rows: tried ones, then tried and right
  // ones. The inner joins drop questions whose subject, chapter or style row is missing.
  auto rows = db.GetDataSet(
      "SELECT A.[SbjID],A.[CptID],A.[StyleID],S.[Subject],C.[Chapter],T.[Style],COUNT(*),"
      "SUM(A.[TestedNum]>0),SUM(A.[TestedNum]>0 AND A.[IsRight]='TRUE') "
      "FROM [AllTest] A INNER JOIN [Subject] S ON S.[SbjID]=A.[SbjID] "
      "INNER JOIN [Chapter] C ON C.[CptID]=A.[CptID] INNER JOIN [Style] T ON T.[StyleID]=A.[StyleID] "
      "GROUP BY A.[SbjID],A.[CptID],A.[StyleID] "
      "ORDER BY S.[SortID],A.[SbjID],C.[Sortid],A.[CptID],T.[Sortid],A.[StyleID]");
  TMasteryCellArr out;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    TMasteryCell c;
    c.SbjID = rows->Fields(0).AsInteger();
    c.CptID = rows->Fields(1).AsInteger();
    c.StyleID = rows->Fields(2).AsInteger();
    c.Subject = Trim(rows->Fields(3).AsString());
    c.Chapter = Trim(rows->Fields(4).AsString());
    c.Style = Trim(rows->Fields(5).AsString());
    c.Count.Total = rows->Fields(6).AsInteger();
    c.Count.Answered = rows->Fields(7).AsInteger();
    c.Count.Right = rows->Fields(8).AsInteger();
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<TProgressDay> ReadProgressDays() {
  TLanBs_Main db;
  // Two plain reads instead of one sorted join: the replies in the order of
  // their index on HistoryID, the tests in the order they were finished.
  struct TReply {
    int HistoryID, AllTestID;
    bool Answered;
    double Score, UserScore;
  };
  std::vector<TReply> replies;
  {
    auto rows = db.GetDataSet(
        "SELECT [HistoryID],[AllTestID],[Reply],[Score],[UserScore] FROM [ReplyLog] ORDER BY [HistoryID],[ReplyLogID]");
    // RecordCount only sizes the reservation; the loop still reads until Eof.
    replies.reserve(static_cast<size_t>(rows->RecordCount()));
    for (rows->First(); !rows->Eof(); rows->Next())
      replies.push_back({rows->Fields(0).AsInteger(), rows->Fields(1).AsInteger(),
                         IsAnsweredReply(rows->Fields(2).AsString()), rows->Fields(3).AsFloat(),
                         rows->Fields(4).AsFloat()});
  }
  // The replies are sorted by HistoryID, so each test's replies form one contiguous range: the
  // first index and one past the last.
  std::map<int, std::pair<size_t, size_t>> rangeOf;  // HistoryID -> its replies
  for (size_t i = 0; i < replies.size(); ++i) {
    // The first reply of a test inserts [i, i+1); each later reply moves the end.
    auto [it, fresh] = rangeOf.try_emplace(replies[i].HistoryID, i, i + 1);
    if (!fresh) it->second.second = i + 1;
  }

  std::vector<TProgressDay> days;
  std::set<int> tried;
  std::map<int, bool> right;  // the last mark of each scored question
  int rightCount = 0;
  auto tests = db.GetDataSet("SELECT [HistoryID],[ReplyDate] FROM [History] ORDER BY [ReplyEndTime],[HistoryID]");
  for (tests->First(); !tests->Eof(); tests->Next()) {
    auto range = rangeOf.find(tests->Fields(0).AsInteger());
    // A test without replies adds no day.
    if (range == rangeOf.end()) continue;
    // The replies of one question in one test (a group's items) are judged
    // together, as the saving of the test marked it.
    std::vector<TReply> of(replies.begin() + static_cast<long>(range->second.first),
                           replies.begin() + static_cast<long>(range->second.second));
    // stable_sort puts replies of the same question next to each other and keeps their ReplyLogID
    // order.
    std::stable_sort(of.begin(), of.end(), [](const TReply& a, const TReply& b) { return a.AllTestID < b.AllTestID; });
    for (size_t i = 0; i < of.size();) {
      size_t j = i;
      bool answered = false;
      double score = 0, userScore = 0;
      for (; j < of.size() && of[j].AllTestID == of[i].AllTestID; ++j)
        answered = answered || of[j].Answered, score += of[j].Score, userScore += of[j].UserScore;
      // tried only grows, so a question counts once however often it is answered.
      if (answered) tried.insert(of[i].AllTestID);
      // A group whose scores sum to 0 leaves its earlier right mark unchanged.
      if (score != 0) {
        const bool now = IsRightByScore(score, userScore);
        // operator[] inserts false for a question's first mark, so the first change can only be +1
        // or 0.
        bool& was = right[of[i].AllTestID];
        // For example a question that was right and is now wrong changes rightCount by 0 - 1 = -1.
        rightCount += static_cast<int>(now) - static_cast<int>(was);
        was = now;
      }
      i = j;
    }
    const TDateTime day = std::floor(TextToDateTime(tests->Fields(1).AsString()));
    // A test dated before the one saved before it (a clock set back) joins
    // the latest day, so that the days stay in order.
    if (days.empty() || day > days.back().Day) days.push_back({day, 0, 0});
    // Each test overwrites the day's figures, so the day ends up with the totals after its last
    // test.
    days.back().Answered = static_cast<int>(tried.size());
    days.back().Right = rightCount;
  }
  return days;
}

int ReadWrongCount() {
  TLanBs_Main db;
  auto rows = db.GetDataSet("SELECT COUNT(*) FROM [AllTest] WHERE [TestedNum]>0 AND [IsRight]<>'TRUE'");
  rows->First();
  // An empty result reads as 0.
  return rows->Eof() ? 0 : rows->Fields(0).AsInteger();
}

namespace {

// Out is taken by value, extended and returned, so callers can continue a list. A duplicate
// already in Taken is skipped and does not count toward Limit. No numbers each row by its position
// in Out.
TFavTestArr TestsOf(TLanDataSet& Rows, TFavTestArr Out, size_t Limit, std::set<int>& Taken) {
  for (Rows.First(); !Rows.Eof() && Out.size() < Limit; Rows.Next()) {
    TFavTestRec r;
    r.AllTestID = Rows.Fields(0).AsInteger();
    r.StyleID = Rows.Fields(1).AsInteger();
    if (!Taken.insert(r.AllTestID).second) continue;
    r.No = static_cast<int>(Out.size()) + 1;
    Out.push_back(r);
  }
  return Out;
}

const char* const BankOrder = " ORDER BY [SbjID],[CptID],[StyleID],[OrderID],[AllTestID]";

}  // namespace

TFavTestArr NotMasteredTests(int SbjID, int CptID, int StyleID) {
  TLanBs_Main db;
  // The subject is always filtered; a CptID or StyleID of 0 or below widens the set.
  std::string where = Format("WHERE [SbjID]=%d", SbjID);
  if (CptID > 0) where += Format(" AND [CptID]=%d", CptID);
  if (StyleID > 0) where += Format(" AND [StyleID]=%d", StyleID);
  auto rows = db.GetDataSet("SELECT [AllTestID],[StyleID] FROM [AllTest] " + where +
                            " AND NOT ([TestedNum]>0 AND [IsRight]='TRUE')" + BankOrder);
  std::set<int> taken;
  // size_t(-1) is the largest size_t, so no limit applies.
  return TestsOf(*rows, {}, static_cast<size_t>(-1), taken);
}

TFavTestArr TodayPlanTests(int NewCount, int WrongCount, TDateTime Today) {
  std::set<int> taken;
  TFavTestArr wrong;
  if (WrongCount > 0) {
    for (const TWrongBookEntry& e : TWrongBook().ListEntries({TWrongBookScope::wsDue, 0}, false, Today)) {
      // The notebook is read in full, but only WrongCount distinct entries are kept.
      if (wrong.size() >= static_cast<size_t>(WrongCount)) break;
      if (!taken.insert(e.State.AllTestID).second) continue;
      TFavTestRec r;
      r.AllTestID = e.State.AllTestID;
      r.StyleID = e.StyleID;
      wrong.push_back(r);
    }
  }
  TLanBs_Main db;
  TFavTestArr out;
  if (NewCount > 0) {
    auto rows =
        db.GetDataSet(std::string("SELECT [AllTestID],[StyleID] FROM [AllTest] WHERE [TestedNum]=0") + BankOrder);
    // taken already holds the notebook's questions, so none of them is taken again as a new
    // question.
    out = TestsOf(*rows, {}, static_cast<size_t>(NewCount), taken);
  }
  // The notebook entries go after the new questions.
  for (TFavTestRec& r : wrong) out.push_back(r);
  if (WrongCount > 0 && wrong.size() < static_cast<size_t>(WrongCount)) {
    auto rows = db.GetDataSet(
        std::string("SELECT [AllTestID],[StyleID] FROM [AllTest] WHERE [TestedNum]>0 AND [IsRight]<>'TRUE'") +
        BankOrder);
    // The limit is the current size plus the shortfall. For example 4 new and 1 notebook entry
    // with WrongCount 3 gives 5 + 3 - 1 = 7, so two more wrong questions are added.
    out = TestsOf(*rows, out, out.size() + static_cast<size_t>(WrongCount) - wrong.size(), taken);
  }
  // All rows are renumbered, since the notebook entries carry no No and TestsOf numbered only its
  // own rows.
  for (size_t i = 0; i < out.size(); ++i) out[i].No = static_cast<int>(i + 1);
  return out;
}
