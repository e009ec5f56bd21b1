// ufrmTest: the test window's decisions — commands of the page, the button
// bar, marking and saving, the clock and the font steps — and the showing of
// a test modally or docked.
#include "answer/ufrmTest.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "answer/clsWrongBook.h"
#include "answer/ufrmTestStar.h"
#include "answer/ufrmTest_Result.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "storage/clsDbFault.h"
#include "storage/clsTestChapter.h"
#include "testbuild/clsCreateTest_FavTest.h"
#include "testbuild/clsCreateTest_FilterTest.h"
#include "testbuild/clsCreateTest_GetHTMLID.h"
#include "testbuild/clsTestAllTest.h"

namespace {

// One presenter for the whole program, kept in a function-local static. SetTestWindowPresenter
// replaces it. Until then its Show and Dock are empty functions, so the callers below test each
// one before calling it.
TTestWindowPresenter& Presenter() {
  static TTestWindowPresenter presenter;
  return presenter;
}

// Fills only Kind and Text. Every other field keeps its default, and the caller sets the fields
// its kind needs.
TPageOp Op(TPageOpKind Kind, const std::string& Text = std::string()) {
  TPageOp op;
  op.Kind = Kind;
  op.Text = Text;
  return op;
}

// The piece after the first "=" of Text ("" when there is none).
std::string ValueAfterEquals(const std::string& Text) {
  // Returns the second piece only: for "…=12" that is "12"; with no "=" it is "".
  const TArrString pieces = SplitByChar(Text, '=');
  return pieces.size() < 2 ? std::string() : pieces[1];
}

// A value SplitByChar left as the lone NUL of an empty tail means "nothing".
std::string WithoutNul(std::string Text) {
  // Only a one-character value that is exactly NUL is emptied. Every other value, a one-character
  // one included, is returned as given.
  if (Text.size() == 1 && Text[0] == '\0') Text.clear();
  return Text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pure rules
// ---------------------------------------------------------------------------

const char* PageOpName(TPageOpKind Kind) {
  // There is no default, so the switch covers each enumerator by name. Note that poDropPanels goes
  // to the script as "RemoveJudgements", not under its own name. Any value outside the enum falls
  // through to the assert.
  switch (Kind) {
    case poShowAllAnswers: return "ShowAllAnswers";
    case poHideAllAnswers: return "HideAllAnswers";
    case poShowToolBars: return "ShowToolBars";
    case poHideToolBars: return "HideToolBars";
    case poResetAnswers: return "ResetAnswers";
    case poToggleAnswer: return "ToggleAnswer";
    case poColourMarkers: return "ColourMarkers";
    case poSubmitForm: return "SubmitForm";
    case poPrint: return "Print";
    case poShowMarks: return "ShowMarks";
    case poFillReplies: return "FillReplies";
    case poLockInputs: return "LockInputs";
    case poSelfJudge: return "SelfJudge";
    case poDropPanels: return "RemoveJudgements";
  }
  assert(false && "ufrmTest: a page operation without a name");
  return "";
}

std::string TestTimeCaption(TDateTime Elapsed, const std::string& Title) {
  // Written as a negation so that zero and every negative duration alike are shown as 00:00:00.
  if (!(Elapsed > 0)) Elapsed = 0;
  int h = 0, n = 0, s = 0, ms = 0;
  // DecodeTime gives only the time of day, so whole days are lost: 1.5 days shows as 12小时00分00秒.
  // The milliseconds are decoded but not shown.
  DecodeTime(Elapsed, h, n, s, ms);
  return Title + Format("　答题耗时：%02d小时%02d分%02d秒", h, n, s);
}

TTestTitle TestTitleOf(const TTestHistoryRec& Rec) {
  // A record with an empty caption is named SimulateExamCaption in both heading and window until
  // the switches below change it.
  const std::string caption = Rec.Caption.empty() ? std::string(SimulateExamCaption) : Rec.Caption;
  // A re-show carries the id of the test it shows again.
  const bool reShown = Rec.OldHistoryID > 0;
  // Starts as a practice, with the caption in both heading and window. The first switch only picks
  // the close question.
  TTestTitle title{caption, caption, TfrmTest::PracticeCloseQuestion};
  switch (Rec.TestKind) {
    case tkSimulateExam:
    case tkFav:
    case tkStar:
    case tkFind: title.CloseQuestion = TfrmTest::CloseQuestion; break;
    case tkChapter:
    case tkWrongBook:
    case tkStudyPlan: break;
    default:
      // A kind this version does not know (a past test of a newer one): as
      // an exam, the question every test once asked.
      title.CloseQuestion = TfrmTest::CloseQuestion;
      break;
  }
  // A past test shown again keeps its own caption in page and window, whatever its kind.
  if (reShown) return title;
  // Fav, Star and Find are headed SimulateExamCaption and then fall through to share the exam's
  // and the chapter's window caption. For example, a tkFav record captioned "X" gets Heading
  // SimulateExamCaption and Window "试题测试". Notebook and plan tests keep their caption in both
  // places.
  switch (Rec.TestKind) {
    case tkFav:
    case tkStar:
    case tkFind: title.Heading = SimulateExamCaption; [[fallthrough]];
    case tkSimulateExam:
    case tkChapter: title.Window = TfrmTest::WindowCaption; break;
    default: break;
  }
  return title;
}

bool RepliesUnsaved(const std::string& Replies, const std::string& Saved) {
  // Both "" means nothing was entered. Replies equal to Saved means the page still holds what was
  // stored. For example, "a=1" against a Saved of "" is unsaved.
  return !Replies.empty() && Replies != Saved;
}

std::string ScaleFontSize(const std::string& FontSize, char Direction) {
  assert((Direction == '+' || Direction == '-') && "ufrmTest: a font step is '+' or '-'");
  // Shorter than three characters cannot be digits plus "px", so "" and "px" come back unchanged.
  if (FontSize.size() < 3) return FontSize;
  if (FontSize.compare(FontSize.size() - 2, 2, "px") != 0) return FontSize;
  const std::string digits = FontSize.substr(0, FontSize.size() - 2);
  for (char c : digits)
    if (c < '0' || c > '9') return FontSize;
  // More than six digits are left as given, which keeps the stod value and the long long cast well
  // inside range.
  if (digits.size() > 6) return FontSize;
  const double n = std::stod(digits);
  // Halves go to the even neighbour (the default rounding mode), so 10px
  // grows to 12px, not 13px.
  const double scaled = std::nearbyint(Direction == '+' ? n * 1.25 : n * 0.8);
  // For example, "16px" '+' gives 20, and "16px" '-' gives 12.8, which rounds to "13px".
  return IntToStr(static_cast<long long>(scaled)) + "px";
}

TQuestionMarkState QuestionMarkState(int AllTestID, bool IsFav, int Star) {
  TQuestionMarkState state;
  state.AllTestID = AllTestID;
  // Both links start with the page's own caption, an empty tooltip and Marked from the mark. A
  // Star of zero or less counts as no star.
  TPageLinkState fav{"[favtest]", "收藏本题", "", IsFav};
  if (IsFav) {
    fav.Caption = "已收藏";
    fav.Title = "本题已在精华试题中";
  }
  TPageLinkState star{"[starttest]", "星级评定", "", Star > 0};
  if (Star > 0) {
    star.Caption = Format("★%d星级", Star);
    star.Title = Format("本题已设定为%d星级试题（%s），点击可重新评定", Star, StarLevelText(Star).c_str());
  }
  state.Links = {fav, star};
  return state;
}

std::string NormaliseTestURL(const std::string& URL) {
  std::string url = LowerCase(URL);
  // Only one trailing separator is dropped: "x//" becomes "x/".
  if (!url.empty() && (url.back() == '/' || url.back() == '\\')) url.pop_back();
  return url;
}

TTestCommand FindTestCommand(const std::string& URL) {
  // The order matters, because an address holding two commands takes the first one tested.
  if (URL.find("[showhideanswer]") != std::string::npos) return tcShowHideAnswer;
  if (URL.find("[favtest]") != std::string::npos) return tcFavTest;
  if (URL.find("[starttest]") != std::string::npos) return tcStarTest;
  if (URL.find("[reporterror]") != std::string::npos) return tcReportError;
  // Any '[' and any ']' anywhere in the address, in either order, makes it tcUnknown. Such an
  // address is cancelled and reported.
  if (URL.find('[') != std::string::npos && URL.find(']') != std::string::npos) return tcUnknown;
  return tcNone;
}

// A missing or non-integer id throws EConvertError before the caller touches the bank.
int QuestionIDOfURL(const std::string& URL) { return StrToInt(WithoutNul(ValueAfterEquals(URL))); }

// ---------------------------------------------------------------------------
// TfrmTest
// ---------------------------------------------------------------------------

TfrmTest::TfrmTest() { Caption = WindowCaption; }

TfrmTest::~TfrmTest() = default;

// container_ is also what IsCreated tests. A second FormCreate would replace the host, which the
// assert forbids.
void TfrmTest::FormCreate() {
  assert(!container_ && "ufrmTest: a window is created once");
  // The window is maximised: the base step's size limit does not apply.
  container_ = std::make_unique<TWBContainer>(&WebBrowser1);
  // The host shows the menu ApplyCopyAllowed builds, not the browser's own menu.
  container_->OwnPopupMenu = true;
  ApplyCopyAllowed();
}

void TfrmTest::ApplyCopyAllowed() {
  if (!container_) return;
  // The menu is cleared first, so a later call for a new docked test never duplicates "复制" or
  // "全选".
  container_->SelectionOn = CopyAllowed;
  WebBrowser1.PopupMenu.clear();
  if (CopyAllowed) {
    WebBrowser1.PopupMenu.push_back({"复制", "Ctrl+C", "copy"});
    WebBrowser1.PopupMenu.push_back({"全选", "Ctrl+A", "selectall"});
  }
}

namespace {

// The questions a marking found wrong, judged as the notebook judges them.
TFavTestArr WrongQuestionsOf(const TTestUserReplyArr& Replies) {
  // Each reply is handed to the notebook's rule OutcomesOfReplies. Every outcome not judged right
  // becomes one entry. Its StyleID is taken from the last reply carrying that AllTestID.
  std::vector<TWrongBookReply> replies;
  for (const TTestUserReplyRec& r : Replies) replies.push_back({1, 0, r.AllTestID, r.Reply, r.Score, r.UserScore});
  TFavTestArr wrong;
  for (const TWrongBookQuestionOutcome& o : OutcomesOfReplies(replies)) {
    if (o.Outcome.Right) continue;
    TFavTestRec rec;
    rec.AllTestID = o.AllTestID;
    for (const TTestUserReplyRec& r : Replies)
      if (r.AllTestID == o.AllTestID) rec.StyleID = r.StyleID;
    wrong.push_back(rec);
  }
  return wrong;
}

// The answered 简答题 of a marking, each with its panel's ids and the bank's
// reference answer, in page order.
TSelfJudgeArr SelfJudgeItemsOf(TDealTest& Deal, const TTestUserReplyArr& Replies) {
  // Only replies that IsSelfJudged accepts for their style type get an item. Each id is made for
  // the question alone (no child table): the panel's id is the base id plus "_Judge".
  TCreateTest_GetHTMLID ids;
  TSelfJudgeArr items;
  for (const TTestUserReplyRec& r : Replies) {
    if (!IsSelfJudged(r, Deal.StyleTypeOf(r.StyleID))) continue;
    TItemNameInfoRec info;
    info.AllTestID = r.AllTestID;
    info.ChildTableName = NoChildTable;
    info.ChildTableID = NoChildTableID;
    info.StyleID = r.StyleID;
    TSelfJudgeItem item;
    item.AllTestID = r.AllTestID;
    item.ReplyName = ids.GetReplyID(info);
    item.PanelID = ids.GetBaseID(info) + "_Judge";
    item.MarkerID = ids.GetColorID(info);
    item.Reference = Deal.ShortAnswerReference(r.AllTestID);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

TTestNavigation TfrmTest::WebBrowser1BeforeNavigate2(const std::string& URL, const std::string& PostData,
                                                     const std::string& Replies) {
  // Stamped on every navigation, command links included, before anything else is decided. So the
  // time SaveMarkedTest stores is that of the latest navigation.
  CurrentTest.ReplyEndTime = Now();
  CurrentTest.ReplyDate = CurrentTest.ReplyEndTime;
  TTestNavigation nav;

  if (!PostData.empty()) {
    // The clock stops before parsing. If ParseReplies throws, the clock stays stopped and, the old
    // marking already gone, nothing is kept.
    tmrTestTimeEnabled = false;
    // The panels of an earlier marking of this page give way to this one's.
    const bool hadPanels = marking_ && !marking_->Judgements.empty();
    marking_.reset();
    TDealTest deal;
    TTestUserReplyArr replies = deal.ParseReplies(PostData);
    TPageOp colour = Op(poColourMarkers);
    colour.Colours = deal.ColourReplies(replies, RightAnswerColor, WrongAnswerColor);
    nav.Ops.push_back(std::move(colour));
    TSelfJudgeArr judgements = SelfJudgeItemsOf(deal, replies);
    // With Text "all" the script drops the earlier panels before adding these. With no 简答题
    // answered, the old panels are removed only if there were some.
    if (!judgements.empty()) {
      TPageOp panels = Op(poSelfJudge, "all");
      panels.Panels = judgements;
      nav.Ops.push_back(std::move(panels));
    } else if (hadPanels) {
      nav.Ops.push_back(Op(poDropPanels));
    }
    nav.Results = deal.SummariseByStyle(replies);
    nav.ResultPage = deal.BuildResultHTML(nav.Results);
    assert(!nav.Results.empty() && "ufrmTest: the result always ends in its total row");
    // Taken at marking time. JudgeReply recomputes it after each judgement.
    lastWrong_ = WrongQuestionsOf(replies);
    // A fresh marking has HistoryID 0, so HasMarkedTest is true until SaveMarkedTest stores it.
    marking_.emplace();
    marking_->Replies = std::move(replies);
    marking_->Judgements = std::move(judgements);
    marking_->Account = Replies;
    nav.Marked = true;
    // Cancelled, so the submission never leaves the page; the caller shows ResultPage instead.
    nav.Cancel = true;
    return nav;
  }

  // Every command below works on the lower-cased address. Ids and answers it carries come out
  // lower case, except in the error report, which upper-cases again.
  nav.URL = NormaliseTestURL(URL);
  nav.Command = FindTestCommand(nav.URL);
  // Each command, tcUnknown included, cancels the navigation. Only tcNone lets it proceed.
  nav.Cancel = nav.Command != tcNone;
  switch (nav.Command) {
    case tcNone: break;
    case tcShowHideAnswer: {
      // "…=btn1,ans1" gives ButtonID "btn1" and AnswerID "ans1". With fewer than two pieces the
      // link is still cancelled, but no operation runs.
      const TArrString ids = SplitByChar(ValueAfterEquals(nav.URL), ',');
      if (ids.size() < 2) break;
      TPageOp toggle = Op(poToggleAnswer, ShowAnswerText);
      toggle.ShownText = HideAnswerText;
      toggle.ButtonID = ids[0];
      toggle.AnswerID = WithoutNul(ids[1]);
      nav.Ops.push_back(std::move(toggle));
      break;
    }
    case tcFavTest: {
      // A bad id throws here, before AddFav stores anything.
      const int id = QuestionIDOfURL(nav.URL);
      TTestAllTest allTest;
      allTest.AddFav(id);
      nav.Notice = FavAddedMessage;
      // The star is read back, so the favourite link is shown beside the question's existing star.
      // A question GetMarks did not return counts as unstarred.
      const auto marks = allTest.GetMarks({id});
      const auto it = marks.find(id);
      TPageOp show = Op(poShowMarks);
      show.Marks.push_back(QuestionMarkState(id, true, it == marks.end() ? 0 : it->second.Star));
      nav.Ops.push_back(std::move(show));
      break;
    }
    case tcStarTest: {
      nav.AllTestID = QuestionIDOfURL(nav.URL);
      TTestAllTest allTest;
      nav.StarLevel = allTest.GetStar(nav.AllTestID);
      break;
    }
    case tcReportError: {
      // For example, "[reporterror]x=12&y=b" becomes "[REPORTERROR]X=12&Y=B", giving AllTestID 12
      // and Answer "B". A missing second piece leaves Answer empty.
      const TArrString pieces = SplitByChar(UpperCase(nav.URL), '&');
      nav.AllTestID = StrToInt(WithoutNul(pieces.empty() ? std::string() : ValueAfterEquals(pieces[0])));
      nav.Answer = pieces.size() < 2 ? std::string() : WithoutNul(ValueAfterEquals(pieces[1]));
      break;
    }
    case tcUnknown: nav.Message = Format(UnknownCommandMessage, nav.URL); break;
  }
  return nav;
}

std::shared_ptr<TfrmTest> TfrmTest::RetakeWrongOfMarking() {
  // ShowInfoAndAbort aborts, so no window opens when nothing was wrong.
  if (lastWrong_.empty()) ShowInfoAndAbort(NothingWrongMessage);
  // lastWrong_ survives the save and later judgements, so the retake reflects the latest marking
  // as judged.
  return ShowNotebookTest(lastWrong_, WrongRetakeCaption);
}

std::shared_ptr<TfrmTest> TfrmTest::ShowNotebookTest(const TFavTestArr& Tests, const std::string& Caption,
                                                     TTestKind Kind) {
  TTestHistoryRec rec;
  rec.Caption = Caption;
  rec.CptID = NoChapterID;
  rec.OldHistoryID = NoHistoryID;
  rec.TestKind = Kind;
  // Built as a tkWrongBook record that is not re-shown, so TestTitleOf keeps Caption as both
  // heading and window caption. Copying is allowed in this window.
  return ShowTestModal(TCreateTest_FavTest().CreateTest(Tests, TestTitleOf(rec).Heading), rec, true);
}

int TfrmTest::SaveMarkedTest() {
  // With nothing waiting, a second Yes returns 0 and stores nothing.
  if (!HasMarkedTest()) return 0;
  TDealTest deal;
  // The totals as the replies now stand: judgements since the marking count.
  const TTestResultRec total = deal.SummariseByStyle(marking_->Replies).back();
  CurrentTest.TestNum = total.TestCount;
  CurrentTest.RightTestNum = total.TestCount_Right;
  CurrentTest.Score = total.AllScore;
  CurrentTest.UserScore = total.UserScore;
  std::vector<TWrongBookState> before;
  // If SaveTest throws, nothing below runs: HistoryID stays 0 and the marking still waits for
  // another try.
  const int historyID = deal.SaveTest(CurrentTest, marking_->Replies, &before);
  marking_->HistoryID = historyID;
  marking_->Saved = CurrentTest.ReplyEndTime;
  marking_->NotebookBefore = std::move(before);
  // From now on HasUnsavedReplies is false until the page's account differs from the one that was
  // marked.
  savedReplies_ = marking_->Account;
  return historyID;
}

TSelfJudgeArr TfrmTest::SelfJudgements() const { return marking_ ? marking_->Judgements : TSelfJudgeArr(); }

TPageOps TfrmTest::JudgeReply(int AllTestID, bool Right) {
  if (!marking_) ShowInfoAndAbort(NothingToJudgeMessage);
  auto item = std::find_if(marking_->Judgements.begin(), marking_->Judgements.end(),
                           [&](const TSelfJudgeItem& i) { return i.AllTestID == AllTestID; });
  auto reply = std::find_if(marking_->Replies.begin(), marking_->Replies.end(),
                            [&](const TTestUserReplyRec& r) { return r.AllTestID == AllTestID; });
  if (item == marking_->Judgements.end() || reply == marking_->Replies.end()) ShowInfoAndAbort(NothingToJudgeMessage);

  // Kept so that a failed store can put the reply back as it was.
  const TTestUserReplyRec was = *reply;
  JudgeReplyRec(*reply, Right);
  // Before the save, only the in-memory reply changes, and SaveMarkedTest totals it later. After
  // the save, the stored rows and totals are corrected.
  if (marking_->HistoryID > 0) {
    try {
      TDealTest deal;
      const TTestResultRec total = deal.SummariseByStyle(marking_->Replies).back();
      // The notebook state recorded for this question when the test was saved. nullptr when the
      // save recorded none.
      auto before = std::find_if(marking_->NotebookBefore.begin(), marking_->NotebookBefore.end(),
                                 [&](const TWrongBookState& s) { return s.AllTestID == AllTestID; });
      deal.CorrectSavedReply(marking_->HistoryID, *reply, total,
                             before == marking_->NotebookBefore.end() ? nullptr : &*before);
    } catch (...) {
      // Nothing was stored: the window keeps what the bank holds.
      *reply = was;
      throw;
    }
  }
  // The state and the wrong list change only once the store has succeeded, or at once when nothing
  // is saved yet.
  item->State = Right ? jsRight : jsWrong;
  lastWrong_ = WrongQuestionsOf(marking_->Replies);

  TPageOp colour = Op(poColourMarkers);
  // Only this question's marker is recoloured.
  colour.Colours.push_back({item->MarkerID, Right ? RightAnswerColor : WrongAnswerColor});
  TPageOp panel = Op(poSelfJudge);
  panel.Panels.push_back(*item);
  return {colour, panel};
}

std::string TfrmTest::JudgeFailedText(const ESQLiteException& E) {
  // A known database fault gives the learner's reason. Anything else falls back to the exception's
  // own text.
  std::string reason = DbFaultReason(E.Code, DbPlaceOf(Globe ? Globe->DbFileName : std::string()));
  if (reason.empty()) reason = Format("保存时出错（%s）", E.what());
  return Format(JudgeFailedMessage, reason);
}

std::string TfrmTest::SaveFailedText(const ESQLiteException& E) {
  std::string reason = DbFaultReason(E.Code, DbPlaceOf(Globe ? Globe->DbFileName : std::string()));
  if (reason.empty()) reason = Format("保存时出错（%s）", E.what());
  return Format(SaveFailedQuestion, reason);
}

TPageOps TfrmTest::btnOKClick() {
  // The answers are shown before submitting, and form1 is named on the submit operation.
  TPageOps ops{Op(poShowAllAnswers, HideAnswerText), Op(poSubmitForm)};
  ops.back().FormName = FormName;
  return ops;
}

TPageOps TfrmTest::btnShowAllAnswerClick() {
  // The button's caption is the only state: it picks the operation and is then flipped.
  if (btnShowAllAnswerCaption == ShowAllCaption) {
    btnShowAllAnswerCaption = HideAllCaption;
    return {Op(poShowAllAnswers, HideAnswerText)};
  }
  if (btnShowAllAnswerCaption == HideAllCaption) {
    btnShowAllAnswerCaption = ShowAllCaption;
    return {Op(poHideAllAnswers, ShowAnswerText)};
  }
  ShowInfo(NoSuchFunctionMessage);
  return {};
}

TPageOps TfrmTest::ResetAnswers() {
  TPageOp reset = Op(poResetAnswers, ShowAnswerText);
  // Markers go back to RightAnswerColor, the colour JudgeReply gives a right answer.
  reset.Color = RightAnswerColor;
  // The drop-downs of the matching questions come back to their first entry
  // "答案", whose value is empty; no entry has the value "?", so that would
  // leave them blank.
  reset.SelectValue = "";
  // Answers given after a re-test are a new test, even the same ones again.
  savedReplies_.clear();
  CurrentTest.ReplyStartTime = Now();
  tmrTestTimeEnabled = true;
  // The marking and its panels go, but lastWrong_ is left as it was.
  marking_.reset();
  return {reset, Op(poDropPanels)};
}

TPageOps TfrmTest::btnPrintClick() {
  TPageOp print = Op(poPrint);
  // Run in this order: show, hide tool bars, print, hide, show tool bars. The page always ends
  // with answers hidden, and btnShowAllAnswerCaption is not touched.
  print.FailMessage = NoPrinterMessage;
  return {Op(poShowAllAnswers, HideAnswerText), Op(poHideToolBars), print, Op(poHideAllAnswers, ShowAnswerText),
          Op(poShowToolBars)};
}

void TfrmTest::btnFilterClick() {
  if (CurrentTest.TestKind != tkChapter) ShowInfoAndAbort(FilterOnlyChapterMessage);
}

void TfrmTest::ApplyFilter(const TTestFilter& Filter) {
  // Aborts for anything but a chapter practice, before any page is built.
  btnFilterClick();
  TCreateTest_FilterTest builder;
  const std::string page = builder.CreateTest(CurrentTest.CptID, Filter);
  LoadHTMLIntoBrowser(page, WebBrowser1);
  // Same reset as ResetAnswers, but without a panel operation, because the loaded page is new.
  savedReplies_.clear();
  CurrentTest.ReplyStartTime = Now();
  tmrTestTimeEnabled = true;
  marking_.reset();
}

TArrString TfrmTest::ChangeFontSize(char Direction, const TArrString& FontSizes) {
  assert((Direction == '+' || Direction == '-') && "ufrmTest: a font step is '+' or '-'");
  // Checked before FontStep moves. At 5 a '+' aborts; at 4 it goes to 5 and the sizes scale.
  if (Direction == '+' && FontStep >= MaxFontStep) ShowInfoAndAbort(FontTooBigMessage);
  if (Direction == '-' && FontStep <= MinFontStep) ShowInfoAndAbort(FontTooSmallMessage);
  FontStep += Direction == '+' ? 1 : -1;
  TArrString sizes;
  sizes.reserve(FontSizes.size());
  // Each size is scaled from its current value, not from the page's first size.
  for (const std::string& size : FontSizes) sizes.push_back(ScaleFontSize(size, Direction));
  return sizes;
}

TfrmTest::TMarkSet TfrmTest::SetQuestionStar(int AllTestID, uint8_t Level) {
  TTestAllTest allTest;
  // Stored first, so GetMarks reads the favourite flag as it now stands.
  allTest.SetStar(AllTestID, Level);
  TMarkSet set;
  set.Notice = Format(StarSetMessage, static_cast<int>(Level));
  const auto marks = allTest.GetMarks({AllTestID});
  const auto it = marks.find(AllTestID);
  TPageOp show = Op(poShowMarks);
  // The star shown is the Level just set, not one read back.
  show.Marks.push_back(QuestionMarkState(AllTestID, it != marks.end() && it->second.IsFav, Level));
  set.Ops.push_back(std::move(show));
  return set;
}

TPageOps TfrmTest::ShowQuestionMarks(const std::vector<int>& AllTestIDs) {
  TPageOp show = Op(poShowMarks);
  // Unmarked questions, and ids GetMarks does not return, get no entry, so their links stay as the
  // page built them.
  for (const auto& [id, m] : TTestAllTest().GetMarks(AllTestIDs))
    if (m.IsFav || m.Star > 0) show.Marks.push_back(QuestionMarkState(id, m.IsFav, m.Star));
  if (show.Marks.empty()) return {};
  return {show};
}

void TfrmTest::tmrTestTimeTimer(TDateTime Now) {
  if (!tmrTestTimeEnabled) return;
  // The timer passes Now in, so the caption is computed from that time rather than a fresh clock
  // reading.
  Caption = TestTimeCaption(Now - CurrentTest.ReplyStartTime, Title);
}

// ---------------------------------------------------------------------------
// Showing a test
// ---------------------------------------------------------------------------

void SetTestWindowPresenter(TTestWindowPresenter APresenter) { Presenter() = std::move(APresenter); }

const TTestWindowPresenter& TestWindowPresenter() { return Presenter(); }

std::shared_ptr<TfrmTest> ShowTestModal(const std::string& PageText, const TTestHistoryRec& Rec, bool CopyAllowed) {
  auto form = std::make_shared<TfrmTest>();
  form->FontStep = 0;
  form->CopyAllowed = CopyAllowed;
  form->CurrentTest = Rec;
  form->Title = form->Caption = TestTitleOf(Rec).Window;
  // Run after CopyAllowed is set, so ApplyCopyAllowed inside it uses the new value.
  form->FormCreate();
  // The view makes the frame when the window opens, so the window is shown
  // first and the page goes into its frame right after.
  if (Presenter().Show) form->WindowID = form->WebBrowser1.Window = Presenter().Show(form, TestViewScript);
  LoadHTMLIntoBrowser(PageText, form->WebBrowser1);
  // Timing starts only after the page is loaded.
  form->CurrentTest.ReplyStartTime = Now();
  form->tmrTestTimeEnabled = true;
  form->Docked = false;
  return form;
}

void ShowTestDocked(const std::string& PageText, const TTestHistoryRec& Rec,
                    const std::shared_ptr<TfrmTest>& TestWindow, bool CopyAllowed, const std::string& HostHandle,
                    const std::string& HostControl) {
  assert(TestWindow && "ufrmTest: a docked test needs the host's test window");
  TfrmTest& form = *TestWindow;
  // On first use FormCreate applies the window's previous CopyAllowed, so the value is set and
  // applied again below.
  if (!form.IsCreated()) form.FormCreate();
  form.CopyAllowed = CopyAllowed;
  form.ApplyCopyAllowed();
  form.CurrentTest = Rec;
  form.Title = form.Caption = TestTitleOf(Rec).Window;
  form.btnShowAllAnswerCaption = TfrmTest::ShowAllCaption;
  form.Docked = true;
  form.HostHandle = HostHandle;
  form.HostControl = HostControl;
  form.FontStep = 0;
  // A new page is a new test: nothing marked before waits to be saved.
  form.ForgetMarkedTest();
  // Without a Dock function, WindowID keeps whatever it held before.
  if (Presenter().Dock) form.WindowID = Presenter().Dock(TestWindow);
  // The frame lives in the host's view, inside its control.
  form.WebBrowser1.Window = HostHandle;
  LoadHTMLIntoBrowser(PageText, form.WebBrowser1);
  // The time restarts from the new page; the previous test's start is lost.
  form.CurrentTest.ReplyStartTime = Now();
}

TTestHistoryRec ChapterTestRec(int CptID) {
  TTestHistoryRec rec;
  TTestChapter chapters;
  // The caption is the chapter's name as TTestChapter gives it for CptID.
  rec.Caption = chapters.GetChapterName(CptID);
  rec.CptID = CptID;
  rec.OldHistoryID = NoHistoryID;
  rec.TestKind = tkChapter;
  return rec;
}
