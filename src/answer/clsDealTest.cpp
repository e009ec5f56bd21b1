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

const std::string NulText(1, '\0');

// One name or value of the posted body. The one-NUL text is not an escape
// but the marker SplitByChar leaves for a value that was empty; it is kept.
std::string DecodeFormPart(const std::string& Raw) {
  if (Raw == NulText) return Raw;
  std::string text = URLDecode(Raw);
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  return text;
}

[[noreturn]] void RaiseUnknownItem(const std::string& Name, const std::string& Value) {
  std::string item = Name;
  if (Value != NulText) item += "=" + Value;
  else
    item += "=";
  throw EDealTestError("未知格式的数据：" + item);
}

// Reads ID_<AllTestID>_<ChildTableName>_<ChildTableID>_<StyleID>_<suffix>.
TTestUserReplyRec ParseItemName(const std::string& Name, const std::string& Value) {
  const TArrString parts = SplitByChar(Name, '_');
  TTestUserReplyRec rec;
  if (parts.size() < 6 || !TryStrToInt(parts[1], rec.AllTestID) || !TryStrToInt(parts[3], rec.ChildTableID) ||
      !TryStrToInt(parts[4], rec.StyleID))
    RaiseUnknownItem(Name, Value);
  rec.ChildTableName = parts[2];
  return rec;
}

}  // namespace

std::string ReplyKey(const TTestUserReplyRec& Rec) {
  return Format("%d_%s_%d", Rec.AllTestID, Rec.ChildTableName, Rec.ChildTableID);
}

TTestUserReplyArr ParsePostedReplies(const std::string& PostData) {
  THash<TTestUserReplyRec> table;
  for (const std::string& item : SplitByChar(PostData, '&')) {
    const TArrString pair = SplitByChar(item, '=');
    const std::string name = pair.empty() ? std::string() : DecodeFormPart(pair[0]);
    if (pair.size() < 2) RaiseUnknownItem(name, NulText);
    const std::string value = DecodeFormPart(pair[1]);

    if (name.find(AnswerSuffix) != std::string::npos) {
      TTestUserReplyRec rec = ParseItemName(name, value);
      rec.Answer = value;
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
      if (TTestUserReplyRec* found = table.Find(ReplyKey(rec))) found->Reply += value;
      else
        table.Put(ReplyKey(rec), rec);
    } else {
      RaiseUnknownItem(name, value);
    }
  }
  TTestUserReplyArr replies;
  replies.reserve(table.Count());
  for (size_t i = 0; i < table.Count(); ++i) replies.push_back(table.At(i));
  return replies;
}

bool ReplyMatchesAnswer(const std::string& Reply, const std::string& Answer) {
  if (Reply == Answer) return true;
  if (Reply.empty()) return false;
  for (const char* mark : {FillInAlternativeMark, FillInAlternativePostedMark}) {
    const std::string m = mark;
    if (Answer.find(m) == std::string::npos) continue;
    size_t from = 0;
    for (;;) {
      const size_t at = Answer.find(m, from);
      const size_t end = at == std::string::npos ? Answer.size() : at;
      if (Answer.compare(from, end - from, Reply) == 0) return true;
      if (at == std::string::npos) break;
      from = at + m.size();
    }
  }
  return false;
}

void ScoreReplyArr(TTestUserReplyArr& Replies, const std::function<double(int)>& StyleScore) {
  for (auto& r : Replies) {
    r.Score = StyleScore(r.StyleID);
    r.UserScore = (!r.Reply.empty() && ReplyMatchesAnswer(r.Reply, r.Answer)) ? r.Score : 0.0;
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
      default: throw std::logic_error(Format("不能处理ATestStyleType=%d的情况", static_cast<int>(type)));
    }
    marks.push_back({ids.GetColorID(info), ReplyMatchesAnswer(r.Reply, r.Answer) ? RightColor : WrongColor});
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
      row = rows.Find(key);
    }
    row->TestCount += 1;
    row->AllScore += r.Score;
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
  results.push_back(total);
  return results;
}

std::string FormatScore(double Value) { return FormatFixed(Value, 2); }

std::string FormatResultRate(double UserScore, double AllScore) {
  // Every style may be set to 0 points; the rate of nothing is shown as 0.
  const double rate = AllScore != 0 ? UserScore * 100.0 / AllScore : 0.0;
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
    if (!IsAnsweredReply(r.Reply)) continue;
    if (!ids.empty()) ids += ",";
    ids += IntToStr(r.AllTestID);
  }
  return ids;
}

TAllTestIDScoreArr SumScoresByTest(const TTestUserReplyArr& Replies) {
  TAllTestIDScoreArr sums;
  for (const auto& r : Replies) {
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
  return UserScore * 100.0 / Score > 49.0;
}

// ---------------------------------------------------------------------------

TDealTest::TDealTest()
    : getHTMLID_(std::make_unique<TCreateTest_GetHTMLID>()), testStyle_(std::make_unique<TTestStyle>()) {}

TDealTest::~TDealTest() = default;

TTestUserReplyArr TDealTest::ParseReplies(const std::string& PostData) {
  TTestUserReplyArr replies = ParsePostedReplies(PostData);
  ScoreReplyArr(replies, [this](int id) { return testStyle_->GetStyleScore(id); });
  return replies;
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
  page = ReplaceText(page, "[LocalPath]", GetMenuURL());
  page = ReplaceText(page, "[AllRows]", rows);
  return page;
}

int TDealTest::SaveTest(const TTestHistoryRec& Rec, const TTestUserReplyArr& Replies) {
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
    TWrongBook::RecordTestOn(*this, historyID, Rec.ReplyEndTime, Replies);

    const std::string tested = AnsweredTestIDs(Replies);
    if (!tested.empty())
      ExecSQL(Format("UPDATE [AllTest] SET [TestedNum]=[TestedNum]+1 WHERE [AllTestID] IN (%s)", tested));

    for (const auto& s : SumScoresByTest(Replies)) {
      // A question of a style worth 0 points has no rate: its mark stays.
      if (s.Score == 0) continue;
      ExecSQL(Format("UPDATE [AllTest] SET [IsRight]='%s' WHERE [AllTestID]=%d",
                     BoolToText(IsRightByScore(s.Score, s.UserScore)), s.AllTestID));
    }

    if (Rec.TestKind == tkChapter) {
      ExecSQL(Format("UPDATE [Chapter] SET [TestedNum]=[TestedNum]+1 WHERE [CptID]=%d", Rec.CptID));
      ExecSQL(Format("UPDATE [UserSetting] SET [LastCptID]=%d", Rec.CptID));
    }
    Commit();
    LearnerDataChanged();
    return historyID;
  } catch (...) {
    Rollback();
    throw;
  }
}
