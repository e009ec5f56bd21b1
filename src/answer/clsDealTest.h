// clsDealTest: marking a submitted test page — the replies read from the
// posted form, their scores, the colour of each question's marker, the
// summary per style and the result page — and saving the marked test.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/dtTest.h"
#include "storage/clsLanBs_Main.h"
#include "testbuild/clsFillInAnswer.h"

class TCreateTest_GetHTMLID;
class TTestStyle;

/// A posted form item that does not follow the page's naming scheme:
/// "未知格式的数据：" followed by the (decoded) item.
class EDealTestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// One marker of the shown page and the colour it takes after marking: the
/// view sets style.color of the first element whose id or name is MarkerID.
struct TReplyColourRec {
  std::string MarkerID;
  std::string Color;
};
using TReplyColourArr = std::vector<TReplyColourRec>;

// ---------------------------------------------------------------------------
// The rules, free of the database (the class below feeds them the styles).
// ---------------------------------------------------------------------------

/// The key replies are merged and ordered by: "%d_%s_%d" of AllTestID,
/// ChildTableName, ChildTableID (compared ignoring letter case).
std::string ReplyKey(const TTestUserReplyRec& Rec);

/// Reads the raw application/x-www-form-urlencoded body of a test page into
/// one record per question or group item, in key order, not yet scored.
/// The body is split at "&" and "=" before anything is decoded, so text a
/// learner typed ("&", "=", anything) stays inside its value; each name and
/// value is then percent-decoded ("+" stays "+", NULs dropped). An item with
/// an empty value reads as one NUL character. "_Reply" values of one
/// question are joined in posted order. Throws EDealTestError for an item
/// that is no "_Answer"/"_Reply" of the id scheme, EConvertError
/// ("Invalid hex character X") for a bad escape.
TTestUserReplyArr ParsePostedReplies(const std::string& PostData);

/// Whether Reply is the right answer: it equals Answer byte for byte, or
/// Answer lists accepted answers between FillInAlternativeMark (or its posted
/// form, FillInAlternativePostedMark, as a page posts the answer beside the
/// reply) and Reply equals one of them byte for byte. An answer without the
/// mark matches only itself, as it always did; an empty Reply matches only an
/// empty Answer.
bool ReplyMatchesAnswer(const std::string& Reply, const std::string& Answer);

/// Score <- StyleScore(StyleID); UserScore <- Score when Reply is not empty
/// and ReplyMatchesAnswer, else 0.
void ScoreReplyArr(TTestUserReplyArr& Replies, const std::function<double(int)>& StyleScore);

/// True for a reply the learner actually gave: neither empty nor the one
/// NUL character of an empty text box.
bool IsAnsweredReply(const std::string& Reply);

/// The marker of each reply with RightColor when ReplyMatchesAnswer, else
/// WrongColor. Group items (A3TEST, BTEST) have a marker per item, the other
/// types one per question. Throws std::logic_error
/// "不能处理ATestStyleType=%d的情况" for a type outside the seven.
TReplyColourArr ColourReplyArr(const TTestUserReplyArr& Replies, const std::string& RightColor,
                               const std::string& WrongColor, const std::function<ATestStyleType(int)>& StyleType);

/// One row per style (ordered by the style number as text: 10 before 2),
/// counting every entry (a group once per item), then the total "合计".
TTestResultArr SummariseReplyArr(const TTestUserReplyArr& Replies, const std::function<std::string(int)>& StyleName);

/// "#0.00": at least one integer digit, exactly two decimals.
std::string FormatScore(double Value);
/// UserScore*100/AllScore as "#0.00" followed by "%"; "0.00%" when AllScore
/// is 0.
std::string FormatResultRate(double UserScore, double AllScore);
/// The result table rows, one per result row, concatenated.
std::string BuildResultRows(const TTestResultArr& Results);

/// The AllTestIDs, in reply order, of every answered reply, joined by ","
/// (a group appears once per answered item).
std::string AnsweredTestIDs(const TTestUserReplyArr& Replies);
/// Score and UserScore summed per AllTestID, in order of first appearance.
TAllTestIDScoreArr SumScoresByTest(const TTestUserReplyArr& Replies);
/// Whether a question counts as right: more than 49 % of its score earned.
/// A question worth 0 points has no rate: false here, and SaveTest leaves
/// its mark as it was.
bool IsRightByScore(double Score, double UserScore);

// ---------------------------------------------------------------------------

class TDealTest : public TLanBs_Main {
 public:
  /// Opens Globe->DbFileName (Globe must exist).
  TDealTest();
  ~TDealTest() override;

  /// ParsePostedReplies of the raw posted body, scored with the styles'
  /// points. Throws as ParsePostedReplies; a StyleID the Style table lacks
  /// throws std::out_of_range.
  TTestUserReplyArr ParseReplies(const std::string& PostData);
  /// The markers to colour in the shown page (the view applies them).
  TReplyColourArr ColourReplies(const TTestUserReplyArr& Replies, const std::string& RightColor,
                                const std::string& WrongColor);
  /// The rows of the result table, the total "合计" last.
  TTestResultArr SummariseByStyle(const TTestUserReplyArr& Replies);
  /// Menu/Model/TestResult.html with "[LocalPath]" replaced by the URL of
  /// Menu/ and "[AllRows]" by the rows. EInOutError when the file is missing.
  std::string BuildResultHTML(const TTestResultArr& Results);
  /// Stores the test, all or nothing, in one transaction on this object's
  /// connection: the History row, one ReplyLog row per reply, TestedNum of
  /// every answered question, IsRight of every question worth points, and for a chapter
  /// practice (TestKind 1) the chapter's TestedNum and UserSetting.LastCptID,
  /// and the notebook of mistakes (clsWrongBook) counts the test.
  /// On any error the transaction is rolled back and the error passed on.
  /// Returns the new HistoryID (Rec.HistoryID is not changed).
  int SaveTest(const TTestHistoryRec& Rec, const TTestUserReplyArr& Replies);

 private:
  std::unique_ptr<TCreateTest_GetHTMLID> getHTMLID_;
  std::unique_ptr<TTestStyle> testStyle_;
};
