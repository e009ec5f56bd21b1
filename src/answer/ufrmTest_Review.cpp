// ufrmTest_Review: a saved test read back from its reply log into the pages
// and page operations of the review window, and the showing of that window.
#include "answer/ufrmTest_Review.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "answer/clsDealTest.h"
#include "answer/clsTestHistory.h"
#include "shell/prg.h"
#include "storage/clsLanBs_Main.h"
#include "storage/clsTestStyle.h"
#include "testbuild/clsCreateTest_Assembly.h"
#include "testbuild/clsCreateTest_GetHTMLID.h"

// ---------------------------------------------------------------------------
// Pure rules
// ---------------------------------------------------------------------------

TReplyFillArr ReviewFillsOf(const TTestUserReplyArr& Replies, const std::function<ATestStyleType(int)>& StyleType) {
  TCreateTest_GetHTMLID ids;
  TReplyFillArr fills;
  for (const TTestUserReplyRec& r : Replies) {
    const ATestStyleType type = StyleType(r.StyleID);
    std::string reply = r.Reply;
    switch (type) {
      case JDTEST:
      case TKTEST: std::replace(reply.begin(), reply.end(), '+', ' '); break;
      case ATEST:
      case A3TEST:
      case BTEST:
      case XTEST:
      case PDTEST: break;
      default: throw std::logic_error(Format("不能处理ATestStyleType=%d的情况", static_cast<int>(type)));
    }
    // The fields carry the names the reply was posted under.
    TItemNameInfoRec info;
    info.AllTestID = r.AllTestID;
    info.ChildTableName = r.ChildTableName;
    info.ChildTableID = r.ChildTableID;
    info.StyleID = r.StyleID;
    fills.push_back({ids.GetReplyID(info), reply});
  }
  return fills;
}

int MissingQuestionCount(const TLoggedReplyArr& Replies) {
  // Counted like the result's "题数", so that the note and the row of the
  // removed questions give the same number.
  return static_cast<int>(
      std::count_if(Replies.begin(), Replies.end(), [](const TLoggedReplyRec& r) { return !r.InBank; }));
}

TTestResultArr SummariseReview(const TLoggedReplyArr& Replies, const std::function<std::string(int)>& StyleName) {
  TTestUserReplyArr present, gone;
  for (const TLoggedReplyRec& r : Replies) (r.InBank ? present : gone).push_back(r.Reply);
  TTestResultArr results = SummariseReplyArr(present, StyleName);
  if (gone.empty()) return results;
  // The gone questions' style is unknown now: one row of their own, counted
  // as the marking counted them (an entry per reply, right when it scored).
  const TTestResultArr goneRows = SummariseReplyArr(gone, [](int) { return std::string(); });
  TTestResultRec row = goneRows.back();
  row.StyleID = 0;
  row.TestStyle = TfrmTest_Review::MissingRowCaption;
  TTestResultRec& total = results.back();
  total.TestCount += row.TestCount;
  total.TestCount_Right += row.TestCount_Right;
  total.AllScore += row.AllScore;
  total.UserScore += row.UserScore;
  results.insert(results.end() - 1, row);
  return results;
}

std::string ReviewNote(int Missing, int Present) {
  if (Missing <= 0) return std::string();
  if (Present <= 0) return Format(TfrmTest_Review::AllMissingNoteFormat, Missing);
  return Format(TfrmTest_Review::MissingNoteFormat, Missing, Present);
}

// ---------------------------------------------------------------------------
// Building a review
// ---------------------------------------------------------------------------

namespace {

TPageOp ReviewOp(TPageOpKind Kind) {
  TPageOp op;
  op.Kind = Kind;
  return op;
}

}  // namespace

TTestReview BuildTestReview(int HistoryID) {
  TMainDbShare share;
  TTestReview review;
  TLoggedReplyArr logged;
  {
    TTestHistoryRec past;
    TTestHistory history;
    history.ReadHistory(HistoryID, past);
    review.Caption = past.Caption;
    TTestReplyLog log;
    logged = log.GetRepliesOfHistory(HistoryID);
  }
  if (logged.empty()) ShowInfoAndAbort(TfrmTest_Review::NoReplyLogMessage);

  TTestStyle styles;
  TStyleIDArr known;
  styles.GetStyleIDs(known);
  const std::set<int> knownStyles(known.begin(), known.end());
  // A question whose style has left the Style table cannot be shown either.
  for (TLoggedReplyRec& r : logged)
    if (r.InBank && !knownStyles.count(r.Reply.StyleID)) r.InBank = false;

  // Per style, ascending, the questions in the order they were logged.
  std::map<int, std::string> idsOfStyle;
  for (const TLoggedReplyRec& r : logged) {
    if (!r.InBank) continue;
    review.Replies.push_back(r.Reply);
    std::string& ids = idsOfStyle[r.Reply.StyleID];
    if (!ids.empty()) ids += ",";
    ids += IntToStr(r.Reply.AllTestID);
  }
  review.QuestionCount = static_cast<int>(review.Replies.size());
  review.MissingCount = MissingQuestionCount(logged);

  TTestNumberRec num;
  std::string sections;
  for (const auto& [styleID, ids] : idsOfStyle) {
    TStyleQuery query;
    query.Kind = TStyleQuery::sqByIDs;
    query.IDs = ids;
    sections += BuildStyleSection(styles, styleID, query, num);
  }
  review.Page = BuildTestPage(review.Caption, sections);

  const auto typeOf = [&styles](int id) { return styles.GetStyleType(id); };
  TPageOp fill = ReviewOp(poFillReplies);
  fill.Fills = ReviewFillsOf(review.Replies, typeOf);
  TPageOp colour = ReviewOp(poColourMarkers);
  // The marking's own rule and colours, on the stored reply and answer.
  colour.Colours = ColourReplyArr(review.Replies, RightAnswerColor, WrongAnswerColor, typeOf);
  TPageOp show = ReviewOp(poShowAllAnswers);
  show.Text = TfrmTest::HideAnswerText;
  review.Ops = {std::move(fill), std::move(colour), std::move(show), ReviewOp(poHideToolBars), ReviewOp(poLockInputs)};

  review.Results = SummariseReview(logged, [&styles](int id) { return styles.GetStyleName(id); });
  TDealTest deal;
  review.ResultPage = deal.BuildResultHTML(review.Results);
  return review;
}

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------

void TfrmTest_Review::Fill(const TTestReview& Review) {
  Caption = Format(CaptionFormat, Review.Caption);
  Note = ReviewNote(Review.MissingCount, Review.QuestionCount);
  PageOps = Review.Ops;
}

std::shared_ptr<TfrmTest_Review> ShowTestReview(int HistoryID) {
  const TTestReview review = BuildTestReview(HistoryID);
  auto form = std::make_shared<TfrmTest_Review>();
  form->Fill(review);
  // The view makes both frames when the window opens; the pages follow.
  const TTestWindowPresenter& presenter = TestWindowPresenter();
  if (presenter.Show) form->WindowID = presenter.Show(form, TestReviewViewScript);
  form->WebBrowser1.Window = form->WindowID;
  form->WebBrowser2.Window = form->WindowID;
  LoadHTMLIntoBrowser(review.Page, form->WebBrowser1);
  LoadHTMLIntoBrowser(review.ResultPage, form->WebBrowser2);
  return form;
}
