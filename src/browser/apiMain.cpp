// apiMain: the main window's operations — its page, its command dispatch and
// the end of the program.
#include "browser/apiMain.h"

#include "browser/apiAnalyse.h"
#include "browser/apiSetHTMLSetting.h"
#include "browser/apiWrongBook.h"
#include "shell/clsGlobe.h"
#include "shell/clsStartupReport.h"
#include "shell/prg.h"
#include "shell/ufrmMain.h"
#include "storage/clsAutoBackup.h"
#include "storage/clsBankLibrary.h"
#include "storage/clsStartup.h"
#include "testbuild/PageURL.h"
#include "windows/ufrmChapter.h"

using json = nlohmann::json;

namespace {

// The main window holds nothing between requests, so each one makes it
// afresh from the same start-up state.
// What the window shows instead of the main page when start-up failed.
json FaultView(const TStartupReport& R) {
  json f = {{"message", R.FaultMessage}, {"file", R.File}, {"cause", R.Cause}};
  if (R.Fault == TStartupFault::DamagedBank) {
    f["kind"] = "damaged";
    f["backup"] = R.Backup;
    f["moment"] = R.BackupMoment;
    // The damaged file may still hold the learner's data even without a backup.
    f["canRecover"] = !R.ShippedDb.empty();
    f["question"] =
        R.Backup.empty()
            ? std::string(
                  "将用随软件安装的题库重建题库文件，并从损坏的题库中找回仍能读取的做题记录、收藏和设置。是否继续？")
            : "将用随软件安装的题库重建题库文件，并还原做题记录、收藏和设置：能从损坏的题库中读出的就用它们，否则用" +
                  R.BackupMoment + "的自动备份。是否继续？";
  } else {
    f["kind"] = "ended";
  }
  return f;
}

// The bank in use as the library names it; a bank opened from elsewhere by
// its file name.
std::string CurrentBankName() {
  if (!Globe) return std::string();
  TBankLibrary library(Globe->AppPath);
  if (!library.InLibrary(Globe->DbFileName)) return ExtractFileName(Globe->DbFileName);
  if (Globe->DbFileName != library.DemoFile()) {
    std::string name = ExtractFileName(Globe->DbFileName);
    return name.substr(0, name.size() - 3);
  }
  const std::string app = Trim(Globe->AppInfo.AppName);
  return app.empty() ? std::string("示例题库") : app;
}

// Where "继续练习" leads; a bank that cannot be read for it still shows the
// main page, whose entry then opens the chapter window from its start.
TLastChapter MainPageLastChapter() {
  try {
    return ReadLastChapter();
  } catch (const std::exception&) {
    return TLastChapter();
  }
}

// The lines under the three entries at the top of the main page, which the
// view shows again once the windows a command opened are closed.
json MainLeads(TApiContext&) {
  const TContinueText last = ContinueText(MainPageLastChapter());
  return {{"continueChapter", last.Chapter},
          {"continueProgress", last.Progress},
          {"todayPlan", MainPageTodayPlan()},
          {"todayReview", MainPageTodayReview()}};
}

json MainOpen(TApiContext& Ctx) {
  AwaitBankCheck();
  TStartupReport& report = StartupReport();
  if (!report.MessagesShown) {
    for (const std::string& m : report.Messages) Ctx.AddMessage(m);
    report.MessagesShown = true;
  }
  switch (report.Fault) {
    case TStartupFault::None: break;
    case TStartupFault::AppInfoCount:
      // Start-up stopped before the caption and the page: the window stays empty.
      Ctx.AddMessage(report.FaultMessage);
      {
        TfrmMain form;
        return {{"caption", ""}, {"width", form.ClientWidth}, {"height", form.ClientHeight}, {"page", false}};
      }
    case TStartupFault::DamagedBank: return {{"caption", ""}, {"fault", FaultView(report)}};
    default: {
      // The learner reads why, then the program ends as start-up failed.
      std::string text = report.FaultMessage;
      if (!report.File.empty()) text += "\n\n文件：" + report.File + "\n原因：" + report.Cause;
      Ctx.AddMessage(text);
      Ctx.RequestStop();
      return {{"caption", ""}, {"fault", FaultView(report)}};
    }
  }
  TfrmMain form;
  form.LocalPath = GetMenuURL();
  form.TodayReview = MainPageTodayReview();
  form.TodayPlan = MainPageTodayPlan();
  form.LastChapter = MainPageLastChapter();
  form.BankName = CurrentBankName();
  try {
    form.FormCreate();
  } catch (const EInOutError& e) {
    // Without its template the window still opens, with the caption and an
    // error box, as the start-up would show it.
    Ctx.Message(e.what(), form.Caption);
  }
  json look = Globe ? LookToJson(ReadLook(MainCssFileName())) : LookToJson({});
  return {{"caption", form.Caption}, {"width", form.ClientWidth}, {"height", form.ClientHeight}, {"look", look}};
}

json MainNavigate(const TApiRegistry& Registry, TApiContext& Ctx) {
  TfrmMain form;
  form.LocalPath = GetMenuURL();
  form.Caption = Globe ? Globe->Title() : std::string();
  const TMainNavigation nav = form.WebBrowser1BeforeNavigate2(Ctx.Str("url"));
  if (!nav.Message.empty()) Ctx.Message(nav.Message, ApplicationTitle);
  switch (nav.Command) {
    case mcNone: break;
    case mcHomePage: {
      const std::string url = form.HomePageURL();
      if (url.empty()) ShowInfo("没有设置有效的主页地址。");
      else
        Ctx.OpenURL(url);
      break;
    }
    case mcHelp: Ctx.OpenURL(form.HelpURL()); break;
    case mcClose: Ctx.Ask(TfrmMain::CloseQuestion, "main.close"); break;
    default:
      if (!RunNestedOperation(Registry, MainCommands[nav.Command].Entry, Ctx)) ShowInfo(NotOpenMessage);
      break;
  }
  return {{"cancel", nav.Cancel}};
}

// Rebuilds a damaged bank from the shipped one and the newest automatic
// backup; the view reloads the window afterwards.
json StartupRecover(TApiContext& Ctx) {
  const TRecoverResult r = RecoverDamagedBank();
  std::string text;
  if (r.Salvaged) {
    text = "题库已经恢复：做题记录、收藏和设置都从损坏的题库中找回了。";
  } else if (r.Source.empty()) {
    text =
        "题库已经重建，并从损坏的题库中找回了" + std::to_string(r.CarriedTests) + "次测试；收藏、星级和设置没能找回。";
  } else {
    const std::string moment = AutoBackupMoment(ExtractFileName(r.Source));
    text = "题库已经用" + (moment.empty() ? std::string() : moment + "的") + "自动备份恢复";
    if (r.CarriedTests > 0) text += "，并从损坏的题库中找回了此后的" + std::to_string(r.CarriedTests) + "次测试。";
    else if (r.CarriedTests < 0)
      text += "；此后的做题记录没能从损坏的题库中找回。";
    else
      text += "。";
  }
  ShowInfo(text + "损坏的题库文件保留在[" + r.Aside + "]。");
  return {{"recovered", true}};
}

json MainClose(TApiContext& Ctx) {
  Ctx.RequestStop();
  return {{"closed", true}};
}

json FormClose(TApiContext& Ctx) {
  Ctx.ForgetForm(Ctx.Str("window"));
  return json::object();
}

}  // namespace

void RegisterMainOperations(TApiRegistry& Registry) {
  Registry.Add("main.open", MainOpen);
  Registry.Add("main.navigate", [&Registry](TApiContext& Ctx) { return MainNavigate(Registry, Ctx); });
  Registry.Add("main.close", MainClose);
  Registry.Add("main.leads", MainLeads);
  Registry.Add("startup.recover", StartupRecover);
  Registry.Add("form.close", FormClose);
}
