// ufrmMain: the main window — its menu page Model/Main.html and the dispatch
// of the page's command links.
#pragma once

#include <memory>
#include <string>

#include "shell/UContainer.h"
#include "shell/ufrmBaseForm.h"

/// One command word of the main page and the entry operation it runs.
struct TMainCommand {
  const char* Word;   // lower case, with its brackets
  const char* Entry;  // the name of the entry operation
};

constexpr int MainCommandCount = 22;
/// In the order in which an address is tested: the first word found anywhere
/// in the address wins.
extern const TMainCommand MainCommands[MainCommandCount];

enum TMainCommandIndex : int {
  mcNone = -1,
  mcChapterTest = 0,
  mcSimulateExam,
  mcHistory,
  mcAnalyse,
  mcFavTest,
  mcStarTest,
  mcWrongBook,
  mcTodayReview,
  mcTodayPlan,
  mcContinuePractice,
  mcFindTest,
  mcTestInfo,
  mcBackData,
  mcRestoreData,
  mcBankLibrary,
  mcHomePage,
  mcUserSetting,
  mcDisplaySetting,
  mcReportTestError,
  mcImportTest,
  mcHelp,
  mcClose,
};

/// The command of an address (compared in lower case), mcNone when it holds
/// no command word.
TMainCommandIndex FindMainCommand(const std::string& URL);

/// What the main window decided about a navigation.
struct TMainNavigation {
  bool Cancel = false;                 // the browser must not follow it
  TMainCommandIndex Command = mcNone;  // the command to run
  std::string Message;                 // a plain message box to show ("" none)
};

/// The chapter practised last (UserSetting.LastCptID) as the main page's
/// "继续练习" tells it.
struct TLastChapter {
  int CptID = -1;       // -1: no chapter practised yet
  bool Exists = false;  // false: the chapter has left the bank since
  std::string Name;
  int Done = 0;   // its questions answered at least once
  int Total = 0;  // its questions
};

/// The two texts under "继续练习": where it leads and how far the learner got.
struct TContinueText {
  std::string Chapter;
  std::string Progress;  // "" when there is nothing to count
};
/// No chapter yet: "从第一章开始"; a chapter gone from the bank: "上次练习的章节
/// 已不在题库中" (the chapter window then opens at the first source); else
/// the chapter's name ("未命名章节" for a blank one) with "已做 D/T 题", or
/// "本章暂无试题" when it holds none.
TContinueText ContinueText(const TLastChapter& Last);

/// A help page as the learner reads it: "[SoftName]" becomes SoftName and
/// "[AppVersion]" the version ("未注明" when the bank names none), both with
/// &, <, > and " written as entities, since they come from the bank.
std::string FillHelpPage(const std::string& Page, const std::string& SoftName, const std::string& Version);

class TfrmMain : public TfrmBaseForm {
 public:
  TfrmMain();
  ~TfrmMain() override;
  const char* ClassName() const override { return "TfrmMain"; }

  static constexpr const char* CloseQuestion = "是否要退出系统？";
  static constexpr const char* MainPageTemplate = "Model/Main.html";
  static constexpr const char* HelpTopic = "help/html/主界面.html";
  static constexpr size_t LongTitleBytes = 38;  // GBK bytes that still fit
  static constexpr int LongTitleExtraHeight = 40;

  /// The main window never limits its size (it replaces the base handler):
  /// creates the browser host (own context menu without a menu, no scroll
  /// bars, no 3D border, no selection), sets the caption from Globe's
  /// application information (a title longer than LongTitleBytes GBK bytes
  /// makes the window LongTitleExtraHeight taller) and shows the main page.
  /// Start-up (InitGlobe) has run before. A missing template throws
  /// EInOutError after the caption is set.
  void FormCreate();
  /// Loads MenuPath + Model/Main.html, replaces "[SoftName]" by the caption
  /// and then "[LocalPath]" by LocalPath, "[ReviewDueCaption]" by TodayReview, "[TodayPlanCaption]" by TodayPlan,
  /// "[LastChapterCaption]" and "[LastChapterProgress]" by the texts of ContinueText(LastChapter)
  /// and "[BankName]" by BankName, the texts from the bank with &, <, > and " written as entities
  /// (placeholders unlike the command words such as "[todayreview]", as placeholders are matched ignoring case), and
  /// loads it into WebBrowser1.
  void ShowMainPage();
  /// The decision for an address the browser is about to follow: a command
  /// word cancels it and names the command; any other bracketed word cancels
  /// it with the message "Url=%s，没有相应的操作"; anything else is followed.
  TMainNavigation WebBrowser1BeforeNavigate2(const std::string& URL) const;

  /// The publisher's home page when it is a web address (http or https);
  /// "" for anything else, so that a bank cannot make the program open a
  /// local file or run a script address.
  std::string HomePageURL() const;
  /// The address of the help topic, below LocalPath.
  std::string HelpURL() const;

  TWebBrowser WebBrowser1{"WebBrowser1"};
  std::string LocalPath = "/menu/";   // the URL of Menu/ put into the page
  std::string TodayReview = "";       // the line under "今日复习" (the web layer counts the due ones)
  std::string TodayPlan = "";         // the line under "今日计划" (the web layer computes the quota)
  TLastChapter LastChapter;           // where "继续练习" leads (the web layer reads it)
  std::string BankName = "示例题库";  // the bank in use, as the library names it (put in as text)

 private:
  std::unique_ptr<TWBContainer> container_;
};
