// ufrmTest_Review: the review window "查看作答" of a saved test — the test as
// the learner answered it, read back from the reply log: the replies in their
// fields, each question's marker black or red as the marking coloured it, the
// reference answers shown and the marking's result table. It is read only:
// nothing is marked or stored again.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "answer/clsTestReplyLog.h"
#include "answer/ufrmTest.h"
#include "shell/UContainer.h"
#include "shell/dtTest.h"
#include "shell/ufrmBaseForm.h"

// ---------------------------------------------------------------------------
// Pure rules
// ---------------------------------------------------------------------------

/// The fields to set back, one per reply (a group item has fields of its
/// own), named as the page names them: the reply's own parts with StyleID
/// that of its question now. A text answer (JDTEST, TKTEST) was posted with
/// "+" for each blank the learner typed and shows its blanks again; a "+"
/// typed reads back the same way, as the log cannot tell the two apart.
/// Throws std::logic_error "不能处理ATestStyleType=%d的情况" for a type
/// outside the seven, as the marking does.
TReplyFillArr ReviewFillsOf(const TTestUserReplyArr& Replies, const std::function<ATestStyleType(int)>& StyleType);

/// The logged replies whose question the bank no longer holds, counted as the
/// result table counts questions (a group once per item).
int MissingQuestionCount(const TLoggedReplyArr& Replies);

/// The result table as the marking built it (SummariseReplyArr) from the
/// replies whose question the bank still holds; when some are gone, one row
/// MissingRowCaption of theirs before the total, so that "合计" of all stays
/// the score the test was saved with.
TTestResultArr SummariseReview(const TLoggedReplyArr& Replies, const std::function<std::string(int)>& StyleName);

/// The note above a review: "" when every question is still there; else how
/// many are missing and how many are shown.
std::string ReviewNote(int Missing, int Present);

/// Everything a review shows of one saved test.
struct TTestReview {
  std::string Caption;        // the test's caption, trimmed
  TTestUserReplyArr Replies;  // the replies whose question the bank still holds
  int QuestionCount = 0;      // questions shown, counted as the result table counts them
  int MissingCount = 0;       // questions gone from the bank, counted the same way
  TPageOps Ops;               // to run on the page once it has loaded
  TTestResultArr Results;     // the result table, "合计" last
  std::string Page;           // the test page: the questions still there, one section per style
  std::string ResultPage;     // Model/TestResult.html with the rows
};

/// Reads the test HistoryID and its reply log and builds its review: the
/// page of its questions still in the bank (styles ascending, bank order
/// within a style), the page operations that fill the replies back in,
/// colour the markers, show every answer, hide the question tool bars and
/// lock the fields, and the result page. Aborts with
/// TfrmTest_Review::NoReplyLogMessage when the test has no logged reply.
/// Database errors and a missing template pass on.
TTestReview BuildTestReview(int HistoryID);

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------

class TfrmTest_Review : public TfrmBaseForm {
 public:
  TfrmTest_Review() { WindowState = wsMaximized; }
  const char* ClassName() const override { return "TfrmTest_Review"; }

  static constexpr const char* CaptionFormat = "查看作答：%s";
  static constexpr const char* btnCancelCaption = "退出";
  /// The result table can make way for the questions and come back.
  static constexpr const char* btnHideResultCaption = "隐藏测试结果";
  static constexpr const char* btnShowResultCaption = "显示测试结果";
  static constexpr const char* LegendText = "题号红色为答错，黑色为答对；只能查看，不能修改或再次批阅。";
  static constexpr const char* NoReplyLogMessage = "这次测试没有留下作答记录（较早的数据只记下了成绩），无法查看作答。";
  static constexpr const char* MissingNoteFormat =
      "这次测试有%d道题已从题库中删除，下面只显示其余的%d道题；成绩仍按当时的批阅计算。";
  static constexpr const char* AllMissingNoteFormat = "这次测试的%d道题都已从题库中删除，只能查看当时的成绩。";
  static constexpr const char* MissingRowCaption = "已删除的试题";

  /// Takes the review: caption "查看作答：<caption>", the note and the
  /// page operations.
  void Fill(const TTestReview& Review);

  std::string Note;  // "" or ReviewNote
  TPageOps PageOps;  // run on WebBrowser1's page once it has loaded
  std::string WindowID;
  TWebBrowser WebBrowser1{"WebBrowser1"};  // the test page
  TWebBrowser WebBrowser2{"WebBrowser2"};  // the result page
};

inline constexpr const char* TestReviewViewScript = "views/frmTest_Review.js";

/// The review of HistoryID in a new window (shown through the test windows'
/// presenter) with both pages loaded. Aborts as BuildTestReview.
std::shared_ptr<TfrmTest_Review> ShowTestReview(int HistoryID);
