// ufrmMain: the main window's page and command dispatch.
#include "shell/ufrmMain.h"

#include <cassert>
#include <cstdio>

#include "shell/clsGlobe.h"
#include "shell/clsHtmlText.h"
#include "shell/prg.h"

// Each entry's position must equal its TMainCommandIndex value, because FindMainCommand casts the
// loop index straight to the enum. Inserting a word here means inserting its enumerator at the
// same place.
const TMainCommand MainCommands[MainCommandCount] = {
    {"[chaptertest]", "OpenChapterWindow"},
    {"[simulateexam]", "OpenSimulateExamSetup"},
    {"[history]", "OpenHistoryWindow"},
    {"[analyse]", "OpenAnalysis"},
    {"[favtest]", "OpenFavList"},
    {"[starttest]", "OpenStarList"},
    {"[wrongbook]", "OpenWrongBook"},
    {"[todayreview]", "OpenTodayReview"},
    {"[todayplan]", "OpenTodayPlan"},
    {"[continuepractice]", "ContinueChapterPractice"},
    {"[findtest]", "OpenTestFind"},
    {"[testinfo]", "OpenTestInfo"},
    {"[backdata]", "OpenBackupDialog"},
    {"[restoredata]", "OpenRestoreDialog"},
    {"[banklibrary]", "OpenBankLibrary"},
    {"[homepage]", "OpenHomePage"},
    {"[usersetting]", "OpenUserSetting"},
    {"[displaysetting]", "OpenDisplaySettings"},
    {"[reporttesterror]", "OpenErrorReportList"},
    {"[importtest]", "OpenImportDialog"},
    {"[help]", "OpenHelp"},
    {"[close]", "CloseMainWindow"},
};

TContinueText ContinueText(const TLastChapter& Last) {
  // The checks run in this order. A learner with no chapter yet (CptID -1) gets the start text
  // whatever Exists holds. A Total of zero or below gives the no-question text; otherwise, for
  // example, Done 3 and Total 10 give "已做 3/10 题".
  if (Last.CptID == -1) return {"从第一章开始", ""};
  if (!Last.Exists) return {"上次练习的章节已不在题库中", ""};
  const std::string name = Trim(Last.Name).empty() ? std::string("未命名章节") : Trim(Last.Name);
  if (Last.Total <= 0) return {name, "本章暂无试题"};
  return {name, Format("已做 %d/%d 题", Last.Done, Last.Total)};
}

std::string FillHelpPage(const std::string& Page, const std::string& SoftName, const std::string& Version) {
  std::string page = ReplaceText(Page, "[SoftName]", HtmlText(SoftName));
  // The version is trimmed before the blank test, so a version of only spaces also takes the
  // fallback text.
  return ReplaceText(page, "[AppVersion]", HtmlText(Trim(Version).empty() ? std::string("未注明") : Trim(Version)));
}

TMainCommandIndex FindMainCommand(const std::string& URL) {
  // The address is lowered so any spelling of a word matches, and the word may sit anywhere. For
  // example, "...Main.html#[History]" contains "[history]" and yields mcHistory (2).
  const std::string url = LowerCase(URL);
  for (int i = 0; i < MainCommandCount; ++i)
    if (url.find(MainCommands[i].Word) != std::string::npos) return static_cast<TMainCommandIndex>(i);
  return mcNone;
}

TfrmMain::TfrmMain() {
  ClientWidth = 792;
  ClientHeight = 405;
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::FormCreate() {
  container_ = std::make_unique<TWBContainer>(&WebBrowser1);
  container_->OwnPopupMenu = true;
  container_->ScrollBarsOn = false;
  container_->Border3DOn = false;
  container_->SelectionOn = false;

  assert(Globe && "ufrmMain: start-up must have created Globe");
  const std::string title = Globe->Title();
  // A title of more than 38 GBK bytes raises the client height from 405 to 445. The caption must
  // be set before ShowMainPage, which copies Caption into the page as the soft name.
  if (GbkLength(title) > LongTitleBytes) ClientHeight += LongTitleExtraHeight;
  Caption = title;
  ShowMainPage();
}

void TfrmMain::ShowMainPage() {
  std::string page = LoadTextFile(Globe->MenuPath + MainPageTemplate);
  // Caption, LocalPath, TodayReview and TodayPlan go into the page without entity escaping, unlike
  // the bank texts that follow.
  page = ReplaceText(page, "[SoftName]", Caption);
  page = ReplaceText(page, "[LocalPath]", LocalPath);
  page = ReplaceText(page, "[ReviewDueCaption]", TodayReview);
  page = ReplaceText(page, "[TodayPlanCaption]", TodayPlan);
  // Chapter names come from the bank and the learner names his banks: "&"
  // and quotes may be in them.
  const TContinueText last = ContinueText(LastChapter);
  page = ReplaceText(page, "[LastChapterCaption]", HtmlText(last.Chapter));
  page = ReplaceText(page, "[LastChapterProgress]", HtmlText(last.Progress));
  page = ReplaceText(page, "[BankName]", HtmlText(BankName));
  LoadHTMLIntoBrowser(page, WebBrowser1);
}

TMainNavigation TfrmMain::WebBrowser1BeforeNavigate2(const std::string& URL) const {
  TMainNavigation nav;
  nav.Command = FindMainCommand(URL);
  if (nav.Command != mcNone) {
    nav.Cancel = true;
    return nav;
  }
  // Both brackets only have to occur somewhere in the address, in either order. Such an address is
  // cancelled with a message instead of being followed.
  if (URL.find('[') != std::string::npos && URL.find(']') != std::string::npos) {
    nav.Cancel = true;
    nav.Message = Format("Url=%s，没有相应的操作", LowerCase(URL));
  }
  return nav;
}

std::string TfrmMain::HomePageURL() const {
  if (!Globe) return "";
  const std::string url = Trim(Globe->AppInfo.HomePage);
  const bool web = PosText("http://", url) == 0 || PosText("https://", url) == 0;
  if (!web) return "";
  // Blanks and control characters have no place in an address and could
  // split it where it is handed on.
  for (unsigned char c : url)
    if (c <= ' ') return "";
  return url;
}

std::string TfrmMain::HelpURL() const {
  // Non-ASCII bytes of the topic are percent-encoded so the address is plain ASCII.
  std::string url = LocalPath;
  // Each byte of 0x80 or above becomes three characters; for example, byte 0xE4 gives "%E4". buf
  // holds those three plus the terminator.
  for (unsigned char c : std::string(HelpTopic)) {
    if (c < 0x80) {
      url += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      url += buf;
    }
  }
  return url;
}
