// clsDealTest: marking a submitted test page and saving the marked test.
#include "answer/clsDealTest.h"
#include "answer/clsWrongBook.h"

#include <algorithm>
#include <cassert>

#include "answer/clsTestHistory.h"
#include "answer/clsTestReplyLog.h"
#include "shell/clsGlobe.h"
#include "shell/clsHash.h"
#include "shell/prg.h"
#include "storage/clsLearnerDataVersion.h"
#include "storage/clsTestStyle.h"
#include "testbuild/PageURL.h"
#include "testbuild/clsCreateTest.h"
#include "testbuild/clsCreateTest_GetHTMLID.h"

namespace {

const char* const ResultRowTemplate =
    "<tr><td align=\"center\">[TestStyle]</td><td align=\"center\">[TestCount]</td><td "
    "align=\"center\">[TestCount_Right]</td><td align=\"center\">[AllScore]</td><td "
    "align=\"center\">[UserScore]</td><td align=\"center\">[RightRate]</td></tr>";

// The one-NUL marker that SplitByChar leaves for an empty value. It is compared against here and
// never sent as text.
const std::string NulText(1, '\0');

// One name or value of the posted body. The one-NUL text is not an escape
// but the marker SplitByChar leaves for a value that was empty; it is kept.
std::string DecodeFormPart(const std::string& Raw) {
  if (Raw == NulText) return Raw;
  std::string text = URLDecode(Raw);
  // A posted "%00" decodes to NUL and is erased here, so a typed value can never turn into the
  // empty-value marker.
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  return text;
}

// The encoded blanks TrimPostedBlanks takes off a value's ends; escapes are
// matched without regard to the case of their hex digits.
const char* const PostedBlanks[] = {"+", " ", "\t", "%20", "%09", "%0A", "%0B", "%0C", "%0D", "%E3%80%80"};

// Gives the byte length of the encoded blank that starts at At, or 0 if there is none. Matching
// ignores case, so "%0a" counts like "%0A", and "%E3%80%80" takes 9 bytes.
size_t PostedBlankAt(const std::string& Raw, size_t At) {
  for (const char* blank : PostedBlanks) {
    const size_t n = std::char_traits<char>::length(blank);
    if (At + n <= Raw.size() && SameText(Raw.substr(At, n), blank)) return n;
  }
  return 0;
}

// Mirrors PostedBlankAt for a blank that ends just before End.
size_t PostedBlankBefore(const std::string& Raw, size_t End) {
  for (const char* blank : PostedBlanks) {
    const size_t n = std::char_traits<char>::length(blank);
    if (n <= End && SameText(Raw.substr(End - n, n), blank)) return n;
  }
  return 0;
}

const std::string FullWidthSpace = "\xE3\x80\x80";

// Space plus the control characters 9 to 13: tab, line feed, vertical tab, form feed and carriage
// return.
bool IsAsciiBlank(char C) { return C == ' ' || (C >= '\t' && C <= '\r'); }

// Calls Match with the whole answer, then with each accepted answer between
// the fill-in marks; true as soon as one matches.
bool AnyAcceptedAnswer(const std::string& Answer, const std::function<bool(const std::string&)>& Match) {
  if (Match(Answer)) return true;
  // The stored mark and the posted mark are tried one after the other, and each splits the whole
  // answer on its own.
  for (const char* mark : {FillInAlternativeMark, FillInAlternativePostedMark}) {
    const std::string m = mark;
    if (Answer.find(m) == std::string::npos) continue;
    size_t from = 0;
    // The answer "x", mark, "y" tries "x" and then "y". The piece after the last mark is always
    // tried. A leading or doubled mark yields an empty piece, which is tried too.
    for (;;) {
      const size_t at = Answer.find(m, from);
      const size_t end = at == std::string::npos ? Answer.size() : at;
      if (Match(Answer.substr(from, end - from))) return true;
      if (at == std::string::npos) break;
      from = at + m.size();
    }
  }
  return false;
}

[[noreturn]] void RaiseUnknownItem(const std::string& Name, const std::string& Value) {
  std::string item = Name;
  // A missing value is shown as "Name=" rather than with the NUL marker in the error text.
  if (Value != NulText) item += "=" + Value;
  else
    item += "=";
  throw EDealTestError("未知格式的数据：" + item);
}

// Reads ID_<AllTestID>_<ChildTableName>_<ChildTableID>_<StyleID>_<suffix>.
TTestUserReplyRec ParseItemName(const std::string& Name, const std::string& Value) {
  const TArrString parts = SplitByChar(Name, '_');
  TTestUserReplyRec rec;
  // Needs at least six parts, with parts 1, 3 and 4 numeric. Parts 0 and 5 are not checked here,
  // and part 2 is taken as it stands.
  if (parts.size() < 6 || !TryStrToInt(parts[1], rec.AllTestID) || !TryStrToInt(parts[3], rec.ChildTableID) ||
      !TryStrToInt(parts[4], rec.StyleID))
    RaiseUnknownItem(Name, Value);
  rec.ChildTableName = parts[2];
  return rec;
}

}  // namespace

std::string ReplyKey(const TTestUserReplyRec& Rec) {
  // StyleID and the suffix are left out of the key, so the answer field and the reply field of one
  // item merge into one record. AllTestID 12, table X, item 5 gives "12_X_5".
  return Format("%d_%s_%d", Rec.AllTestID, Rec.ChildTableName, Rec.ChildTableID);
}

TTestUserReplyArr ParsePostedReplies(const std::string& PostData) {
  THash<TTestUserReplyRec> table;
  for (const std::string& item : SplitByChar(PostData, '&')) {
    const TArrString pair = SplitByChar(item, '=');
    // The name is decoded before the '=' check so that the error can show it.
    const std::string name = pair.empty() ? std::string() : DecodeFormPart(pair[0]);
    if (pair.size() < 2) RaiseUnknownItem(name, NulText);
    const std::string value = DecodeFormPart(pair[1]);

    // The answer suffix is tested first, so a name that holds both suffixes is read as an answer.
    if (name.find(AnswerSuffix) != std::string::npos) {
      TTestUserReplyRec rec = ParseItemName(name, value);
      rec.Answer = value;
      // A later answer field overwrites the earlier answer but keeps any reply already gathered
      // for that key.
      if (TTestUserReplyRec* found = table.Find(ReplyKey(rec))) {
        found->AllTestID = rec.AllTestID;
        found->ChildTableName = rec.ChildTableName;
        found->ChildTableID = rec.ChildTableID;
        found->Answer = rec.Answer;
        found->StyleID = rec.StyleID;
      } else {
        table.Put(ReplyKey(rec), rec);
      }
    } else if (name.find(ReplySuffix) != std::string::npos) {
      TTestUserReplyRec rec = ParseItemName(name, value);
      rec.Reply = value;
      // Decoded, a typed blank and a typed "+" are both "+": only the body
      // still tells which ends of the value were blanks.
      const std::string trimmed = DecodeFormPart(TrimPostedBlanks(pair[1]));
      // A value that was empty gives an empty trimmed reply, not the marker.
      rec.ReplyTrimmed = trimmed == NulText ? std::string() : trimmed;
      if (TTestUserReplyRec* found = table.Find(ReplyKey(rec))) {
        // Several reply fields of one item are joined in posted order: boxes "A" and "C" give
        // "AC".
        found->Reply += value;
        found->ReplyTrimmed += rec.ReplyTrimmed;
      } else {
        table.Put(ReplyKey(rec), rec);
      }
    } else {
      RaiseUnknownItem(name, value);
    }
  }
  TTestUserReplyArr replies;
  replies.reserve(table.Count());
  for (size_t i = 0; i < table.Count(); ++i) replies.push_back(table.At(i));
  return replies;
}

std::string TrimPostedBlanks(const std::string& Raw) {
  // The empty-value marker passes through unchanged, so DecodeFormPart still recognises it.
  if (Raw == NulText) return Raw;
  size_t from = 0, end = Raw.size();
  while (from < end) {
    const size_t n = PostedBlankAt(Raw, from);
    if (n == 0) break;
    from += n;
  }
  while (end > from) {
    const size_t n = PostedBlankBefore(Raw, end);
    // Stops at an all-blank value. The check end - n < from also keeps a blank at the end from
    // reaching back into bytes the front loop kept.
    if (n == 0 || end - n < from) break;
    end -= n;
  }
  return Raw.substr(from, end - from);
}

std::string TrimBlanks(const std::string& Text) {
  size_t from = 0, end = Text.size();
  for (;;) {
    // ASCII blanks and full-width spaces come off in any mix, repeating until neither kind remains
    // at that end.
    if (from < end && IsAsciiBlank(Text[from])) ++from;
    else if (from + FullWidthSpace.size() <= end && Text.compare(from, FullWidthSpace.size(), FullWidthSpace) == 0)
      from += FullWidthSpace.size();
    else
      break;
  }
  for (;;) {
    if (end > from && IsAsciiBlank(Text[end - 1])) --end;
    else if (end >= from + FullWidthSpace.size() &&
             Text.compare(end - FullWidthSpace.size(), FullWidthSpace.size(), FullWidthSpace) == 0)
      end -= FullWidthSpace.size();
    else
      break;
  }
  return Text.substr(from, end - from);
}

bool ReplyMatchesAnswer(const std::string& Reply, const std::string& Answer) {
  // Exact equality is tested first, so an empty reply still matches an empty answer. Otherwise an
  // empty reply never matches.
  if (Reply == Answer) return true;
  if (Reply.empty()) return false;
  return AnyAcceptedAnswer(Answer, [&](const std::string& Accepted) { return Accepted == Reply; });
}

bool FillInReplyMatches(const std::string& ReplyTrimmed, const std::string& Answer) {
  // An empty trimmed reply is never right, even against an answer that is all blanks.
  if (ReplyTrimmed.empty()) return false;
  return AnyAcceptedAnswer(Answer, [&](const std::string& Accepted) { return TrimBlanks(Accepted) == ReplyTrimmed; });
}

bool ReplyIsRightAsMarked(const TTestUserReplyRec& Reply, ATestStyleType Type) {
  // Only fill-in questions compare the trimmed form; every other type compares the raw Reply.
  if (Type == TKTEST) return FillInReplyMatches(Reply.ReplyTrimmed, Reply.Answer);
  return ReplyMatchesAnswer(Reply.Reply, Reply.Answer);
}

bool IsSelfJudged(const TTestUserReplyRec& Reply, ATestStyleType Type) {
  // A short-answer question with a real reply is marked by the learner; an empty reply or the
  // marker is not.
  return Type == JDTEST && IsAnsweredReply(Reply.Reply);
}

void JudgeReplyRec(TTestUserReplyRec& Reply, bool Right) {
  Reply.IsRight = Right;
  // Score must already be set, as ScoreReplyArr does.
  Reply.UserScore = Right ? Reply.Score : 0.0;
}

void ScoreReplyArr(TTestUserReplyArr& Replies, const std::function<double(int)>& StyleScore,
                   const std::function<ATestStyleType(int)>& StyleType) {
  for (auto& r : Replies) {
    r.Score = StyleScore(r.StyleID);
    r.IsRight = ReplyIsRightAsMarked(r, StyleType(r.StyleID));
    // An empty reply scores 0 even when IsRight is true, for example against an empty answer. The
    // NUL marker is not empty, so its score follows IsRight.
    r.UserScore = (!r.Reply.empty() && r.IsRight) ? r.Score : 0.0;
  }
}

bool IsAnsweredReply(const std::string& Reply) { return !Reply.empty() && Reply != NulText; }

TReplyColourArr ColourReplyArr(const TTestUserReplyArr& Replies, const std::string& RightColor,
                               const std::string& WrongColor, const std::function<ATestStyleType(int)>& StyleType) {
  TCreateTest_GetHTMLID ids;
  TReplyColourArr marks;
  for (const auto& r : Replies) {
    TItemNameInfoRec info;
    info.AllTestID = r.AllTestID;
    info.StyleID = r.StyleID;
    const ATestStyleType type = StyleType(r.StyleID);
    // Group styles keep the item's table and id for the colour id. Single-question styles use the
    // no-child constants instead.
    switch (type) {
      case A3TEST:
      case BTEST:
        info.ChildTableName = r.ChildTableName;
        info.ChildTableID = r.ChildTableID;
        break;
      case ATEST:
      case XTEST:
      case JDTEST:
      case TKTEST:
      case PDTEST:
        info.ChildTableName = NoChildTable;
        info.ChildTableID = NoChildTableID;
        break;
      // An unknown style type throws, so no colours are returned for any reply.
      default: throw std::logic_error(Format("不能处理ATestStyleType=%d的情况", static_cast<int>(type)));
    }
    marks.push_back({ids.GetColorID(info), r.IsRight ? RightColor : WrongColor});
  }
  return marks;
}

TTestResultArr SummariseReplyArr(const TTestUserReplyArr& Replies, const std::function<std::string(int)>& StyleName) {
  THash<TTestResultRec> rows;
  for (const auto& r : Replies) {
    const std::string key = IntToStr(r.StyleID);
    TTestResultRec* row = rows.Find(key);
    if (!row) {
      TTestResultRec fresh;
      fresh.StyleID = r.StyleID;
      rows.Put(key, fresh);
      // Looks the row up again so that row points at the stored entry, not at the local copy.
      row = rows.Find(key);
    }
    row->TestCount += 1;
    row->AllScore += r.Score;
    // A reply counts as right only if it earned points, so right answers in a 0-point style add
    // nothing to TestCount_Right.
    if (r.UserScore > 0) {
      row->TestCount_Right += 1;
      row->UserScore += r.UserScore;
    }
  }
  TTestResultArr results;
  TTestResultRec total;
  total.TestStyle = "合计";
  for (size_t i = 0; i < rows.Count(); ++i) {
    TTestResultRec row = rows.At(i);
    row.TestStyle = StyleName(row.StyleID);
    total.TestCount += row.TestCount;
    total.TestCount_Right += row.TestCount_Right;
    total.AllScore += row.AllScore;
    total.UserScore += row.UserScore;
    results.push_back(row);
  }
  // The "合计" total row always comes last, even when Replies is empty.
  results.push_back(total);
  return results;
}

std::string FormatScore(double Value) { return FormatFixed(Value, 2); }

std::string FormatResultRate(double UserScore, double AllScore) {
  // Every style may be set to 0 points; the rate of nothing is shown as 0.
  const double rate = AllScore != 0 ? UserScore * 100.0 / AllScore : 0.0;
  // 7.5 of 10 points gives "75.00%".
  return FormatScore(rate) + "%";
}

std::string BuildResultRows(const TTestResultArr& Results) {
  std::string rows;
  for (const auto& r : Results) {
    std::string row = ResultRowTemplate;
    row = ReplaceText(row, "[TestCount]", IntToStr(r.TestCount));
    row = ReplaceText(row, "[TestCount_Right]", IntToStr(r.TestCount_Right));
    row = ReplaceText(row, "[AllScore]", FormatScore(r.AllScore));
    row = ReplaceText(row, "[UserScore]", FormatScore(r.UserScore));
    row = ReplaceText(row, "[RightRate]", FormatResultRate(r.UserScore, r.AllScore));
    // The style's name is the bank's text: filled last so that nothing in it
    // is taken for a placeholder.
    row = ReplaceText(row, "[TestStyle]", r.TestStyle);
    rows += row;
  }
  return rows;
}

std::string AnsweredTestIDs(const TTestUserReplyArr& Replies) {
  std::string ids;
  for (const auto& r : Replies) {
    // Unanswered replies are skipped. The items of one group question each add its AllTestID, so
    // ids may repeat in the list.
    if (!IsAnsweredReply(r.Reply)) continue;
    if (!ids.empty()) ids += ",";
    ids += IntToStr(r.AllTestID);
  }
  return ids;
}

TAllTestIDScoreArr SumScoresByTest(const TTestUserReplyArr& Replies) {
  TAllTestIDScoreArr sums;
  for (const auto& r : Replies) {
    // Linear search keeps the order in which tests were first seen. A group question's items all
    // sum under one AllTestID.
    auto it =
        std::find_if(sums.begin(), sums.end(), [&](const TAllTestIDScoreRec& s) { return s.AllTestID == r.AllTestID; });
    if (it == sums.end()) {
      sums.push_back({r.AllTestID, 0.0, 0.0});
      it = sums.end() - 1;
    }
    it->Score += r.Score;
    it->UserScore += r.UserScore;
  }
  return sums;
}

bool IsRightByScore(double Score, double UserScore) {
  if (Score == 0) return false;
  // Right means strictly more than 49 %: 1 of 2 points (50 %) is right, 2 of 5 (40 %) is not.
  return UserScore * 100.0 / Score > 49.0;
}

// ---------------------------------------------------------------------------

TDealTest::TDealTest()
    : getHTMLID_(std::make_unique<TCreateTest_GetHTMLID>()), testStyle_(std::make_unique<TTestStyle>()) {}

TDealTest::~TDealTest() = default;

TTestUserReplyArr TDealTest::ParseReplies(const std::string& PostData) {
  TTestUserReplyArr replies = ParsePostedReplies(PostData);
  ScoreReplyArr(
      replies, [this](int id) { return testStyle_->GetStyleScore(id); },
      [this](int id) { return testStyle_->GetStyleType(id); });
  return replies;
}

ATestStyleType TDealTest::StyleTypeOf(int StyleID) { return testStyle_->GetStyleType(StyleID); }

std::string TDealTest::ShortAnswerReference(int AllTestID) {
  auto rows = GetDataSet(Format(
      "SELECT B.[Answer] FROM [AllTest] A INNER JOIN [JDTEST] B ON A.[TableID]=B.[JDTESTID] WHERE A.[AllTestID]=%d",
      AllTestID));
  // No row, for example when the question is not short-answer or the id is unknown, gives "".
  if (rows->RecordCount() == 0) return std::string();
  rows->First();
  return Trim(rows->Fields(0).AsString());
}

TReplyColourArr TDealTest::ColourReplies(const TTestUserReplyArr& Replies, const std::string& RightColor,
                                         const std::string& WrongColor) {
  return ColourReplyArr(Replies, RightColor, WrongColor, [this](int id) { return testStyle_->GetStyleType(id); });
}

TTestResultArr TDealTest::SummariseByStyle(const TTestUserReplyArr& Replies) {
  return SummariseReplyArr(Replies, [this](int id) { return testStyle_->GetStyleName(id); });
}

std::string TDealTest::BuildResultHTML(const TTestResultArr& Results) {
  assert(Globe && "the result page is read from the installation");
  const std::string rows = BuildResultRows(Results);
  std::string page = LoadTextFile(Globe->MenuPath + "Model/TestResult.html");
  // [LocalPath] is replaced before the rows go in, so bank text in the rows is never taken for
  // that placeholder.
  page = ReplaceText(page, "[LocalPath]", GetMenuURL());
  page = ReplaceText(page, "[AllRows]", rows);
  return page;
}

int TDealTest::SaveTest(const TTestHistoryRec& Rec, const TTestUserReplyArr& Replies,
                        std::vector<TWrongBookState>* NotebookBefore) {
  // Everything goes through this one connection inside one transaction: a
  // failure halfway must not leave a History row without its replies, or
  // marks counted for a test that was never stored.
  BeginTransaction();
  try {
    // The notebook's tables first: a bank without them derives them from the
    // replies saved so far, and this test is then counted once below.
    TWrongBook::EnsureTablesOn(*this);
    const int historyID = AddHistoryOn(*this, Rec);
    AddReplyLogsOn(*this, Replies, historyID);
    // before holds the notebook state from before this test. It reaches the caller only after
    // Commit.
    std::vector<TWrongBookState> before = TWrongBook::RecordTestOn(*this, historyID, Rec.ReplyEndTime, Replies);

    const std::string tested = AnsweredTestIDs(Replies);
    // When nothing was answered, the statement is not run.
    if (!tested.empty())
      ExecSQL(Format("UPDATE [AllTest] SET [TestedNum]=[TestedNum]+1 WHERE [AllTestID] IN (%s)", tested));

    for (const auto& s : SumScoresByTest(Replies)) {
      // A question of a style worth 0 points has no rate: its mark stays.
      if (s.Score == 0) continue;
      ExecSQL(Format("UPDATE [AllTest] SET [IsRight]='%s' WHERE [AllTestID]=%d",
                     BoolToText(IsRightByScore(s.Score, s.UserScore)), s.AllTestID));
    }

    // Only chapter tests raise the chapter's count and remember it as the last chapter.
    if (Rec.TestKind == tkChapter) {
      ExecSQL(Format("UPDATE [Chapter] SET [TestedNum]=[TestedNum]+1 WHERE [CptID]=%d", Rec.CptID));
      ExecSQL(Format("UPDATE [UserSetting] SET [LastCptID]=%d", Rec.CptID));
    }
    Commit();
    // Signalled after Commit, so a rolled-back save never announces changed data.
    LearnerDataChanged();
    if (NotebookBefore) *NotebookBefore = std::move(before);
    return historyID;
  } catch (...) {
    // The error is rethrown after the rollback, so the caller still sees why the save failed.
    Rollback();
    throw;
  }
}

void TDealTest::CorrectSavedReply(int HistoryID, const TTestUserReplyRec& Reply, const TTestResultRec& Total,
                                  const TWrongBookState* NotebookBefore) {
  // As SaveTest: the log, the totals, the mark and the notebook move together
  // or not at all, so the history never disagrees with the notebook.
  BeginTransaction();
  try {
    // ChildTableName is text taken from posted field names, so it is bound as a parameter; the
    // other values are numbers formatted in.
    ExecSQLParams(
        Format("UPDATE [ReplyLog] SET [UserScore]=%s,[IsRight]='%s' WHERE [HistoryID]=%d AND "
               "[AllTestID]=%d AND [ChildTableName]=? AND [ChildTableID]=%d",
               FloatToStr(Reply.UserScore), BoolToText(Reply.IsRight), HistoryID, Reply.AllTestID, Reply.ChildTableID),
        {Reply.ChildTableName});
    ExecSQL(Format("UPDATE [History] SET [RightTestNum]=%d,[UserScore]=%s WHERE [HistoryID]=%d", Total.TestCount_Right,
                   FloatToStr(Total.UserScore), HistoryID));

    // The mark tells the last attempt: a later test's answer stands.
    auto later = GetDataSet(
        Format("SELECT COUNT(*) FROM [ReplyLog] WHERE [AllTestID]=%d AND [HistoryID]>%d", Reply.AllTestID, HistoryID));
    later->First();
    if (later->Fields(0).AsInteger() == 0) {
      auto sums =
          GetDataSet(Format("SELECT TOTAL([Score]),TOTAL([UserScore]) FROM [ReplyLog] WHERE [HistoryID]=%d "
                            "AND [AllTestID]=%d",
                            HistoryID, Reply.AllTestID));
      sums->First();
      // TOTAL gives 0.0 when no rows match, and the score != 0 check below then leaves the mark
      // unchanged.
      const double score = sums->Fields(0).AsFloat(), userScore = sums->Fields(1).AsFloat();
      if (score != 0)
        ExecSQL(Format("UPDATE [AllTest] SET [IsRight]='%s' WHERE [AllTestID]=%d",
                       BoolToText(IsRightByScore(score, userScore)), Reply.AllTestID));
    }

    // The notebook is recounted only when the caller passes the state from before this history.
    if (NotebookBefore) TWrongBook::RecountTestOn(*this, HistoryID, *NotebookBefore);
    Commit();
    LearnerDataChanged();
  } catch (...) {
    Rollback();
    throw;
  }
}
