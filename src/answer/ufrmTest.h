// ufrmTest: the test window "试题测试" — one test page in WebBrowser1 under
// the button bar; what each button and each command link of the page does;
// marking, showing and saving a submitted test; showing a test modally or
// docked in a host window. The document work itself (showing answers,
// colouring markers, the style sheets' font sizes, printing) is done by the
// view's script on the page: this class decides which page operations run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "answer/clsDealTest.h"
#include "answer/clsWrongBook.h"
#include "shell/UContainer.h"
#include "shell/dtTest.h"
#include "shell/ufrmBaseForm.h"
#include "storage/clsLanDb_SQLite.h"

class TfrmTest;

// ---------------------------------------------------------------------------
// Events of a docked test window to its host
// ---------------------------------------------------------------------------

constexpr int WM_USER = 0x0400;
/// The learner closed the docked test ("退出"); the host decides what follows
/// (the test window itself is already hidden).
constexpr int WM_TESTCLOSE = WM_USER + 2000;  // 3024
/// The docked test's result was saved to the history.
constexpr int WM_TESTSAVED = WM_USER + 3000;  // 4024

// ---------------------------------------------------------------------------
// Page operations: what the view's script does on the shown test page
// ---------------------------------------------------------------------------

enum TPageOpKind {
  poShowAllAnswers,  // every SPAN whose id contains "Answer" shown; else one whose
                     // id contains "ShowButton" gets Text
  poHideAllAnswers,  // the same hidden ("none"), buttons get Text
  poShowToolBars,    // every TABLE whose id contains "ToolBar" shown
  poHideToolBars,    // ... hidden
  poResetAnswers,    // SPANs: "_Color" -> colour Color, "Answer" -> hidden,
                     // "ShowButton" -> Text; INPUTs: radio/checkbox unchecked,
                     // other "text" types emptied; SELECTs -> SelectValue;
                     // TEXTAREAs emptied
  poToggleAnswer,    // the element AnswerID (looked up ignoring case) hidden when
                     // shown (ButtonID gets Text), else shown (ButtonID gets ShownText)
  poColourMarkers,   // style.color of each marker (Colours)
  poSubmitForm,      // submit the page's form FormName
  poPrint,           // the browser's print of the page; FailMessage when it cannot
  poShowMarks,       // the command links of each question's tool bar (Marks)
                     // show the learner's marks on it; the page's text is
                     // otherwise left as built
  poFillReplies,     // the reply fields set back as a submission left them (Fills)
  poLockInputs,      // every reply field read only: option buttons, check boxes and
                     // drop-downs disabled, text boxes and text areas readOnly
  poSelfJudge,       // after each of Panels' reply fields its panel: the
                     // reference answer, the 对/错 buttons and the state
                     // (Judge*); with Text "all" every earlier panel goes first
  poDropPanels,      // every self-judgement panel of the page removed
};

/// How one command link of a question's tool bar shows a mark: the link whose
/// address holds Command (lower case, as the page's commands are matched)
/// reads Caption, carries Title as its tooltip ("" none) and, Marked, looks
/// set.
struct TPageLinkState {
  std::string Command;
  std::string Caption;
  std::string Title;
  bool Marked = false;
};
/// The links of the tool bar "ToolBar<AllTestID>".
struct TQuestionMarkState {
  int AllTestID = 0;
  std::vector<TPageLinkState> Links;
};
using TQuestionMarkArr = std::vector<TQuestionMarkState>;

/// The reply fields named Name set back to the posted Reply: an option
/// button is checked when its value is Reply; check boxes, in document order,
/// take the values Reply is made of (it is their values joined, as posted);
/// a drop-down takes Reply as its value; a text box or text area shows it.
struct TReplyFillRec {
  std::string Name;
  std::string Reply;
};
using TReplyFillArr = std::vector<TReplyFillRec>;

/// Where the learner stands on a 简答题 of a marked test.
enum TJudgeState {
  jsOpen,   // not judged: counts as the marking found it (wrong, unless the
            // reply is the reference itself)
  jsRight,  // judged 对
  jsWrong,  // judged 错
};

/// One 简答题 of a marked test that the learner judges by its reference answer.
struct TSelfJudgeItem {
  int AllTestID = 0;
  std::string ReplyName;  // the text area (…_Reply): the panel follows it
  std::string PanelID;    // the panel's id (base id + "_Judge")
  std::string MarkerID;   // the question's marker (…_Color)
  std::string Reference;  // the bank's answer, as stored
  TJudgeState State = jsOpen;
};
using TSelfJudgeArr = std::vector<TSelfJudgeItem>;

struct TPageOp {
  TPageOpKind Kind = poShowAllAnswers;
  std::string Text;         // a caption for the show/hide labels (see kinds)
  std::string ShownText;    // poToggleAnswer: the label of a shown answer
  std::string ButtonID;     // poToggleAnswer
  std::string AnswerID;     // poToggleAnswer
  std::string Color;        // poResetAnswers: the markers' colour
  std::string SelectValue;  // poResetAnswers: the value drop-downs are set to
  std::string FormName;     // poSubmitForm
  std::string FailMessage;  // poPrint
  TReplyColourArr Colours;  // poColourMarkers
  TQuestionMarkArr Marks;   // poShowMarks
  TReplyFillArr Fills;      // poFillReplies
  TSelfJudgeArr Panels;     // poSelfJudge
};
using TPageOps = std::vector<TPageOp>;

/// The name of an operation kind as the view's script knows it
/// ("ShowAllAnswers", "ToggleAnswer", ...).
const char* PageOpName(TPageOpKind Kind);

// ---------------------------------------------------------------------------
// Pure rules
// ---------------------------------------------------------------------------

/// The window caption while answering: Elapsed formatted as
/// Title + "　答题耗时：hh小时nn分ss秒" (the time of day the duration gives:
/// whole days are dropped, as a date-time pattern does). A negative duration
/// (the clock was set back) shows as zero.
std::string TestTimeCaption(TDateTime Elapsed, const std::string& Title = "试题测试");

/// What a test is called, and what leaving it asks.
struct TTestTitle {
  std::string Heading;        // the page's "[TestCaption]"
  std::string Window;         // the window's caption, before " 答题耗时"
  const char* CloseQuestion;  // asked before a modal test closes
};
/// The names of the test of Rec. The windows the simulated exam, the chapter
/// and the three question lists open keep their names: window "试题测试",
/// the lists' pages headed "模拟考试" as the exam's. Every other test (the
/// notebook's, the plan's and mastery practices, a past test shown again)
/// is called by its own caption in page and window alike. A practice asks
/// "退出此次练习吗？" (chapter, notebook, plan and mastery practices, and a
/// past one shown again), an exam and the lists "退出此次考试吗？". A record
/// without a caption is headed "模拟考试".
TTestTitle TestTitleOf(const TTestHistoryRec& Rec);

/// Whether leaving the page would lose replies: Replies is the view's
/// account of the replies entered on the page ("" when none is), Saved that
/// of the replies last saved from it ("" when none were). Unsaved when some
/// reply is entered and the page no longer holds what was saved.
bool RepliesUnsaved(const std::string& Replies, const std::string& Saved);

/// One step of a style rule's font size: "" stays "" (the rule has none); a
/// size of whole pixels ("16px") becomes n x 1.25 for '+' or n x 0.8 for '-',
/// to the nearest integer with halves to the even neighbour ("10px" + ->
/// "12px"). Any other size ("1.35em", "small", "12.5px") is left as it is:
/// relative sizes already follow the scaled ones.
std::string ScaleFontSize(const std::string& FontSize, char Direction);

/// The favourite and star links of a question as the marks IsFav and Star
/// (0 none) make them: unmarked, the page's own "收藏本题" and "星级评定";
/// a favourite "已收藏"; a starred question "★N星级" (N the level), each
/// with a tooltip that says what the mark is and that the link still works.
TQuestionMarkState QuestionMarkState(int AllTestID, bool IsFav, int Star);

/// Lower-cases the ASCII letters of an address and drops one trailing "/" or
/// "\", as the navigation handler writes it back.
std::string NormaliseTestURL(const std::string& URL);

/// The command of a (normalised) address, tested in this order; the first
/// match wins.
enum TTestCommand {
  tcNone,            // no bracketed word: the navigation proceeds
  tcShowHideAnswer,  // "[showhideanswer]"
  tcFavTest,         // "[favtest]"
  tcStarTest,        // "[starttest]"
  tcReportError,     // "[reporterror]"
  tcUnknown,         // any other "[...]": "Url=%s，没有相应的操作"
};
TTestCommand FindTestCommand(const std::string& URL);

/// The question id of "...=ID" links (second piece at "="); EConvertError
/// when it is not an integer or missing.
int QuestionIDOfURL(const std::string& URL);

/// What the navigation handler decided.
struct TTestNavigation {
  bool Cancel = false;
  std::string URL;  // the address as written back (lower case)
  TTestCommand Command = tcNone;
  TPageOps Ops;         // to run on the page, in order
  std::string Message;  // tcUnknown: the plain message box

  // tcStarTest: the question and its present star level (0: none or not found).
  // tcReportError: the question and the answer the link carried (upper case).
  int AllTestID = 0;
  uint8_t StarLevel = 0;
  std::string Answer;

  // tcFavTest: the confirmation, shown as a passing notice (no box to
  // dismiss); Ops then show the question's new mark.
  std::string Notice;

  // Submission: the test was marked; the result page is to be shown, then
  // SaveQuestion asked (Yes: SaveMarkedTest).
  bool Marked = false;
  TTestResultArr Results;
  std::string ResultPage;
};

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------

class TfrmTest : public TfrmBaseForm {
 public:
  TfrmTest();
  ~TfrmTest() override;
  const char* ClassName() const override { return "TfrmTest"; }

  static constexpr const char* WindowCaption = "试题测试";
  static constexpr const char* ShowAllCaption = "显示全部答案";
  static constexpr const char* HideAllCaption = "隐藏全部答案";
  static constexpr const char* ShowAnswerText = "显示答案";
  static constexpr const char* HideAnswerText = "隐藏答案";
  static constexpr const char* FormName = "form1";
  static constexpr const char* SaveQuestion = "是否将本次测试结果保存到历史记录中？";
  static constexpr const char* SaveFailedQuestion =
      "本次测试结果没有保存到历史记录中：%s。试卷仍然开着，所选的答案都还在，可以再保存。是否现在再保存一次？";
  static constexpr const char* ReTestQuestion = "重新答题会清除当前所选择的答案，是否继续？";
  static constexpr const char* FilterQuestion = "试题过滤会清除当前所选择的答案，是否继续？";
  static constexpr const char* CloseQuestion = "退出此次考试吗？";
  static constexpr const char* PracticeCloseQuestion = "退出此次练习吗？";
  static constexpr const char* FilterOnlyChapterMessage = "只有章节练习才能过滤试题。";
  static constexpr const char* NoPrinterMessage = "您的电脑没有安装打印机，不能进行打印！";
  static constexpr const char* NoSuchFunctionMessage = "错误：暂无此功能";
  static constexpr const char* FavAddedMessage = "已成功收藏本题。";
  static constexpr const char* StarSetMessage = "已将本题设定为%d星级试题。";
  static constexpr const char* FontTooBigMessage = "不能将字体设置得过大。";
  static constexpr const char* FontTooSmallMessage = "不能将字体设置得过小。";
  static constexpr const char* UnknownCommandMessage = "Url=%s，没有相应的操作";
  static constexpr const char* JudgeCaption = "请对照参考答案自我评判：";
  static constexpr const char* JudgeReferenceCaption = "参考答案：";
  static constexpr const char* JudgeRightCaption = "对";
  static constexpr const char* JudgeWrongCaption = "错";
  static constexpr const char* JudgeRightLabel = "自我评判：本题答对";
  static constexpr const char* JudgeWrongLabel = "自我评判：本题答错";
  static constexpr const char* JudgeOpenText = "尚未评判，暂按答错计";
  static constexpr const char* JudgedRightText = "已评为答对";
  static constexpr const char* JudgedWrongText = "已评为答错";
  static constexpr const char* NothingToJudgeMessage =
      "这道题没有可以评判的答案：请先批阅试题，再对照参考答案评判简答题。";
  static constexpr const char* JudgeFailedMessage = "本题的评判没有保存：%s。请稍后再评判一次。";
  static constexpr int MaxFontStep = 5;
  static constexpr int MinFontStep = -3;

  /// The base step, then the browser host: own popup menu; with CopyAllowed
  /// text selection on and the copy menu ("复制" Ctrl+C, "全选" Ctrl+A) as
  /// the page's menu, else selection off and no menu.
  void FormCreate();
  /// Sets the host's selection and menu from CopyAllowed (FormCreate and a
  /// new docked test use it; pages loaded afterwards follow it).
  void ApplyCopyAllowed();
  /// Whether FormCreate has run (the browser host exists).
  bool IsCreated() const { return container_ != nullptr; }

  /// Every navigation of the page. ReplyEndTime and ReplyDate <- now. With
  /// posted data (the submission of form1, the raw urlencoded body) the test
  /// is marked: the clock stops, the replies are parsed and scored, the
  /// markers coloured (Ops), the result page built; the replies wait for
  /// SaveMarkedTest. Otherwise the lower-cased address is matched against the
  /// page's commands: show/hide answer (Ops), favourite (stored; Notice
  /// "已成功收藏本题。" and Ops showing the mark), star (StarLevel read),
  /// error report (AllTestID, Answer), any other bracketed word (Message);
  /// all these cancel the navigation.
  /// Throws EDealTestError ("未知格式的数据：...") / EConvertError for posted
  /// data that do not follow the page's names; the clock then stays stopped
  /// and nothing is kept.
  /// Replies: the view's account of the page's replies as they were posted
  /// (see HasUnsavedReplies), kept with the marking.
  TTestNavigation WebBrowser1BeforeNavigate2(const std::string& URL, const std::string& PostData,
                                             const std::string& Replies = std::string());

  /// Stores the marked test (History, ReplyLog, question and chapter marks)
  /// with the total row's counts and scores in CurrentTest. Returns the new
  /// HistoryID, or 0 when there is no marked test waiting (already saved, or
  /// never marked): a second Yes does not store the same marking twice.
  /// Database errors pass on; the marking stays waiting then.
  int SaveMarkedTest();
  /// SaveFailedQuestion for a SaveMarkedTest that threw E: why nothing was
  /// stored, in the learner's words, and the offer to save again (the
  /// marking still waits).
  static std::string SaveFailedText(const ESQLiteException& E);
  /// Whether a marked test waits for SaveMarkedTest.
  bool HasMarkedTest() const { return marking_ && marking_->HistoryID == 0; }
  /// Drops the latest marking, saved or waiting, and what was saved (a new
  /// test replaces it).
  void ForgetMarkedTest() {
    marking_.reset();
    savedReplies_.clear();
  }
  /// The 简答题 of the latest marking that the learner judges (answered ones),
  /// in page order, with their states.
  TSelfJudgeArr SelfJudgements() const;
  /// The learner's judgement of the 简答题 AllTestID of the latest marking:
  /// Right (对) gives its reply the full score, else (错) none; its marker
  /// turns black or red. A judgement before the save goes into what
  /// SaveMarkedTest stores; after it, the stored rows are corrected at once
  /// (TDealTest::CorrectSavedReply, one transaction). It may be changed any
  /// number of times. Returns the page operations: the marker's colour and
  /// the question's panel. Aborts with NothingToJudgeMessage when the latest
  /// marking has no such answered 简答题 (none, or 重新答题 or a new page
  /// dropped it). A database error passes on with the judgement as before.
  TPageOps JudgeReply(int AllTestID, bool Right);
  /// JudgeFailedMessage for a JudgeReply that threw E, in the learner's words.
  static std::string JudgeFailedText(const ESQLiteException& E);
  /// Whether closing or replacing the page loses replies: Replies is the
  /// view's account of the page's replies now ("" none entered), compared
  /// with those of the marking last saved. A page just saved, or untouched,
  /// loses nothing.
  bool HasUnsavedReplies(const std::string& Replies) const { return RepliesUnsaved(Replies, savedReplies_); }
  /// What closing this test asks (TestTitleOf).
  const char* CloseQuestionText() const { return TestTitleOf(CurrentTest).CloseQuestion; }
  /// The questions the latest marking found wrong (a group once, when any
  /// item is wrong or blank; questions left blank whole are not counted, as
  /// in the notebook), in page order. Kept after saving.
  const TFavTestArr& WrongOfLastMarking() const { return lastWrong_; }
  /// "错题重做" of the result window: those questions as a new test window
  /// "错题重做" (TestKind tkWrongBook, groups whole). Aborts with
  /// NothingWrongMessage when there are none. Returns the window.
  std::shared_ptr<TfrmTest> RetakeWrongOfMarking();
  /// Tests (groups whole) as a new test window of the notebook's kind
  /// (TestKind tkWrongBook unless Kind says otherwise, no chapter, no
  /// earlier test) with Caption, in its page's heading and its window's
  /// caption alike.
  static std::shared_ptr<TfrmTest> ShowNotebookTest(const TFavTestArr& Tests, const std::string& Caption,
                                                    TTestKind Kind = tkWrongBook);
  static constexpr const char* NothingWrongMessage = "这次测试没有答错的试题。";

  /// "批阅试题": all answers shown, then form1 submitted (which comes back
  /// through the navigation handler with the posted data).
  TPageOps btnOKClick();
  /// Flips btnShowAllAnswer between ShowAllCaption and HideAllCaption; any
  /// other caption: information box "错误：暂无此功能" and nothing changes.
  TPageOps btnShowAllAnswerClick();
  /// "重新答题" after ReTestQuestion was answered Yes: every answer cleared,
  /// markers black, answers hidden, the self-judgement panels removed; the
  /// clock restarts and the latest marking is dropped (a new test begins);
  /// what was saved no longer stands for the page.
  TPageOps ResetAnswers();
  /// "打印试题": answers shown and tool bars hidden for the print, then
  /// answers hidden and tool bars shown, whatever was shown before.
  TPageOps btnPrintClick();
  /// "试题过滤": aborts with "只有章节练习才能过滤试题。" unless the test is a
  /// chapter practice; the caller then opens the filter dialog and asks
  /// FilterQuestion.
  void btnFilterClick();
  /// The chapter's page rebuilt with Filter (aborts "此章节暂无试题。" when
  /// nothing is left) and loaded; the clock restarts and the latest marking
  /// is dropped. FontStep is kept.
  void ApplyFilter(const TTestFilter& Filter);
  /// One font step: the style rules' sizes (in document order, "" for a rule
  /// without a font size) scaled by ScaleFontSize. Beyond MaxFontStep or
  /// MinFontStep aborts with "不能将字体设置得过大。" / "不能将字体设置得过小。"
  /// and the page stays as it is.
  TArrString ChangeFontSize(char Direction, const TArrString& FontSizes);
  /// What a mark set from the page gives: the confirmation, shown as a
  /// passing notice, and the page operations that show the new mark.
  struct TMarkSet {
    std::string Notice;
    TPageOps Ops;
  };
  /// "星级评定" chosen: stores the level; the notice says so ("已将本题设定为
  /// %d星级试题。"). Database errors pass on and nothing is said.
  static TMarkSet SetQuestionStar(int AllTestID, uint8_t Level);
  /// The marks of the questions AllTestIDs (the tool bars of a page just
  /// loaded) as one poShowMarks operation, for the marked questions only: an
  /// unmarked one shows the page's own links. No mark at all: no operation.
  static TPageOps ShowQuestionMarks(const std::vector<int>& AllTestIDs);

  /// Every second: while the clock runs, the caption shows the time since
  /// ReplyStartTime; a stopped clock keeps the caption it had.
  void tmrTestTimeTimer(TDateTime Now);
  /// "退出" or the window's close box: true when the window closes at once
  /// (docked: the host is told with WM_TESTCLOSE); false when CloseQuestion
  /// must be answered Yes first (a modal test).
  bool FormCloseQuery() const { return Docked; }

  /// The frame of the page. Its Window is the window whose view holds the
  /// frame: the test window itself, or its host while docked.
  TWebBrowser WebBrowser1{"WebBrowser1"};
  std::string Title = WindowCaption;  // the caption's lead (TestTitleOf)
  std::string WindowID;               // the id the test window is kept under ("" before it is shown)
  std::string btnShowAllAnswerCaption = ShowAllCaption;
  bool tmrTestTimeEnabled = true;

  TTestHistoryRec CurrentTest;  // the test on screen
  int FontStep = 0;             // font steps taken in this test, MinFontStep..MaxFontStep
  bool CopyAllowed = false;
  bool Docked = false;
  std::string HostHandle;   // the host window's id while docked
  std::string HostControl;  // the DOM id of the host's control the window fills

 private:
  // The latest marking, kept after its save so that a judgement made then
  // can still correct what was stored.
  struct TMarking {
    TTestUserReplyArr Replies;
    std::string Account;  // the view's account of the replies
    TSelfJudgeArr Judgements;
    int HistoryID = 0;    // 0 while it waits to be saved
    TDateTime Saved = 0;  // the test's ReplyEndTime as saved
    std::vector<TWrongBookState> NotebookBefore;
  };
  std::unique_ptr<TWBContainer> container_;
  std::optional<TMarking> marking_;
  std::string savedReplies_;  // the view's account of the replies last saved
  TFavTestArr lastWrong_;
};

// ---------------------------------------------------------------------------
// Showing a test
// ---------------------------------------------------------------------------

/// How the windows of the test reach the screen; the web layer installs it
/// (each function is called during an operation). Without it (unit tests) a
/// window is only prepared and gets no id.
struct TTestWindowPresenter {
  /// Shows Form as a window of the view rendered by the view module Script;
  /// returns the id under which the window is kept.
  std::function<std::string(std::shared_ptr<TfrmBaseForm> Form, const std::string& Script)> Show;
  /// Shows the test window inside its host (Form->HostHandle, HostControl),
  /// filling the control without a border; returns the window's id (the same
  /// one for every test docked into a window).
  std::function<std::string(std::shared_ptr<TfrmTest> Form)> Dock;
};
void SetTestWindowPresenter(TTestWindowPresenter Presenter);
const TTestWindowPresenter& TestWindowPresenter();

/// The view modules of the three windows.
inline constexpr const char* TestViewScript = "views/frmTest.js";
inline constexpr const char* TestResultViewScript = "views/frmTest_Result.js";
inline constexpr const char* TestStarViewScript = "views/frmTestStar.js";

/// A new test window showing PageText for Rec (copied into CurrentTest),
/// titled by TestTitleOf(Rec), FontStep 0, the clock started; shown
/// modally. Returns the window.
std::shared_ptr<TfrmTest> ShowTestModal(const std::string& PageText, const TTestHistoryRec& Rec, bool CopyAllowed);

/// The host's one test window (created once by the host, FormCreate run here
/// on first use) shows PageText for Rec inside the host window HostHandle's
/// control HostControl, replacing the test it showed: CopyAllowed applied,
/// CurrentTest <- Rec, btnShowAllAnswer back to "显示全部答案", FontStep 0,
/// the clock restarted. The window then tells its host WM_TESTCLOSE and
/// WM_TESTSAVED (in the browser: the events "WM_TESTCLOSE"/"WM_TESTSAVED" on
/// the host control, see frmTest.js).
void ShowTestDocked(const std::string& PageText, const TTestHistoryRec& Rec,
                    const std::shared_ptr<TfrmTest>& TestWindow, bool CopyAllowed, const std::string& HostHandle,
                    const std::string& HostControl);

/// The record of a chapter practice: the chapter's name, CptID, no old
/// history, TestKind 1.
TTestHistoryRec ChapterTestRec(int CptID);
