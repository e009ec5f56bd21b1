// apiMain: the main window's operations — its page, its command dispatch and
// the end of the program.
#include "browser/apiMain.h"

#include "browser/apiSetHTMLSetting.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "shell/ufrmMain.h"
#include "testbuild/PageURL.h"

namespace {

// The main window holds nothing between requests, so each one makes it
// afresh from the same start-up state.
json MainOpen(TApiContext& Ctx) {
  TfrmMain form;
  form.LocalPath = GetMenuURL();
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
    case mcNone:
      break;
    case mcHomePage: {
      const std::string url = form.HomePageURL();
      if (url.empty())
        ShowInfo("没有设置有效的主页地址。");
      else
        Ctx.OpenURL(url);
      break;
    }
    case mcHelp:
      Ctx.OpenURL(form.HelpURL());
      break;
    case mcClose:
      Ctx.Ask(TfrmMain::CloseQuestion, "main.close");
      break;
    default:
      if (!RunNestedOperation(Registry, MainCommands[nav.Command].Entry, Ctx)) ShowInfo(NotOpenMessage);
      break;
  }
  return {{"cancel", nav.Cancel}};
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
  Registry.Add("form.close", FormClose);
}
