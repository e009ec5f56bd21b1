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
struct TWrongBookState;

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
/// question are joined in posted order; so are their ReplyTrimmed forms (each
/// value without the blanks at its ends, see TrimPostedBlanks). Throws
/// EDealTestError for an item that is no "_Answer"/"_Reply" of the id scheme,
/// EConvertError ("Invalid hex character X") for a bad escape.
TTestUserReplyArr ParsePostedReplies(const std::string& PostData);

/// A still encoded value of the posted body without the blanks at its ends:
/// "+" and a raw space or tab (a typed space), and the escapes of a space,
/// tab, line break, vertical tab, form feed and the full-width space U+3000
/// (hex digits of either case). A typed "+" arrives as "%2B" and stays, so
/// "C%2B%2B+" gives "C%2B%2B". The one-NUL text of an empty value stays.
std::string TrimPostedBlanks(const std::string& Raw);

/// Text without the blanks at its ends: ASCII white space and U+3000.
std::string TrimBlanks(const std::string& Text);

/// Whether a fill-in reply is right: ReplyTrimmed (the reply without the
/// blanks typed around it) is not empty and equals the answer, or one of its
/// accepted answers (see ReplyMatchesAnswer), each taken without the blanks
/// at its ends (TrimBlanks). Inside both, text compares byte for byte as
/// posted: an inner space is "+" on both sides, as it always was.
bool FillInReplyMatches(const std::string& ReplyTrimmed, const std::string& Answer);

/// Whether the reply of a question of Type is right as marked, before any
/// judgement of the learner's: a fill-in (TKTEST) by FillInReplyMatches,
/// every other type by ReplyMatchesAnswer (exact).
bool ReplyIsRightAsMarked(const TTestUserReplyRec& Reply, ATestStyleType Type);

/// Whether the learner judges the reply of a question of Type: an answered
/// 简答题 (JDTEST), whose reference answer only the learner can compare with.
bool IsSelfJudged(const TTestUserReplyRec& Reply, ATestStyleType Type);

/// The learner's judgement of a reply: Right gives it its full Score and
/// IsRight, wrong 0 and not right.
void JudgeReplyRec(TTestUserReplyRec& Reply, bool Right);

/// Whether Reply is the right answer: it equals Answer byte for byte, or
/// Answer lists accepted answers between FillInAlternativeMark (or its posted
/// form, FillInAlternativePostedMark, as a page posts the answer beside the
/// reply) and Reply equals one of them byte for byte. An answer without the
/// mark matches only itself, as it always did; an empty Reply matches only an
/// empty Answer.
bool ReplyMatchesAnswer(const std::string& Reply, const std::string& Answer);

/// Score <- StyleScore(StyleID); IsRight <- ReplyIsRightAsMarked with the
/// style's type (a 简答题 not yet judged thus counts right only when its reply
/// is the reference answer itself); UserScore <- Score when Reply is not
/// empty and IsRight, else 0. Whatever the two functions throw passes on.
void ScoreReplyArr(TTestUserReplyArr& Replies, const std::function<double(int)>& StyleScore,
                   const std::function<ATestStyleType(int)>& StyleType);

/// True for a reply the learner actually gave: neither empty nor the one
/// NUL character of an empty text box.
bool IsAnsweredReply(const std::string& Reply);

/// The marker of each reply with RightColor when it IsRight (ScoreReplyArr
/// or the learner's judgement set it), else WrongColor. Group items (A3TEST, BTEST) have a marker per item, the other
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
  /// points and types. Throws as ParsePostedReplies; a StyleID the Style
  /// table lacks throws std::out_of_range.
  TTestUserReplyArr ParseReplies(const std::string& PostData);
  /// The question type of StyleID (the style catalogue's).
  ATestStyleType StyleTypeOf(int StyleID);
  /// The stored answer of the 简答题 AllTestID, trimmed as its page shows it:
  /// the reference the learner judges a reply by. "" when the bank holds no
  /// such question.
  std::string ShortAnswerReference(int AllTestID);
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
  /// Returns the new HistoryID (Rec.HistoryID is not changed). NotebookBefore,
  /// when given, receives the notebook's state, before this test, of every
  /// question the test counted (see TWrongBook::RecordTestOn).
  int SaveTest(const TTestHistoryRec& Rec, const TTestUserReplyArr& Replies,
               std::vector<TWrongBookState>* NotebookBefore = nullptr);
  /// A reply of the saved test HistoryID judged anew by the learner (Reply
  /// with its new UserScore and IsRight), corrected in the stored rows as if
  /// it had been saved so, in one transaction: its ReplyLog row's UserScore
  /// and IsRight, the test's History.RightTestNum and UserScore (Total: the
  /// test's new total row), AllTest.IsRight of its question (unless a later
  /// saved test answered it, or it is worth no points), and, when the test
  /// counted the question in the notebook, its notebook state: NotebookBefore
  /// (the state before the test) with this test's outcome and those of later
  /// tests applied again (TWrongBook::RecountTestOn). On any error the
  /// transaction is rolled back and the error passed on.
  void CorrectSavedReply(int HistoryID, const TTestUserReplyRec& Reply, const TTestResultRec& Total,
                         const TWrongBookState* NotebookBefore);

 private:
  std::unique_ptr<TCreateTest_GetHTMLID> getHTMLID_;
  std::unique_ptr<TTestStyle> testStyle_;
};
