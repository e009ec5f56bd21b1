// clsApi: running one JSON operation under the operation lock and building
// its answer.
#include "browser/clsApi.h"

#include <atomic>
#include <cassert>
#include <cstdio>

#include "shell/UContainer.h"
#include "browser/clsPageStore.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "shell/ufrmProgress.h"
#include "storage/clsDbFault.h"
#include "storage/clsLanDb_SQLite.h"

using json = nlohmann::json;

namespace {

std::mutex g_operationLock;  // one operation at a time
thread_local TApiContext* t_context = nullptr;
thread_local std::unique_lock<std::mutex>* t_turn = nullptr;  // the lock the running operation holds

json HostInfoToJson(const TBrowserHostInfo& Info) {
  json menu = json::array();
  for (const auto& item : Info.PopupMenu)
    menu.push_back({{"caption", item.Caption}, {"shortcut", item.ShortCut}, {"command", item.Command}});
  return {{"OwnPopupMenu", Info.OwnPopupMenu},
          {"ScrollBarsOn", Info.ScrollBarsOn},
          {"Border3DOn", Info.Border3DOn},
          {"SelectionOn", Info.SelectionOn},
          {"PopupMenu", menu}};
}

// The sinks of the core report into the running operation. Installed once:
// outside an operation a message has no view to go to and is printed.
void InstallSinks() {
  static std::once_flag once;
  std::call_once(once, [] {
    SetInfoSink([](const std::string& Msg) {
      if (t_context) {
        t_context->AddMessage(Msg);
        return;
      }
      std::fprintf(stderr, "%s: %s\n", InfoCaption, Msg.c_str());
    });
    SetPageLoader([](const std::string& PageText, TWebBrowser& Browser) {
      Browser.DocumentText = PageText;
      Browser.LocationURL = Browser.ShowsDocuments ? PageStore().AddDocument(PageText) : PageStore().Add(PageText);
      if (t_context) t_context->Load(Browser);
      return true;
    });
    // An operation waiting on a web site gives up its turn meanwhile, so
    // the rest of the program goes on; it queues again for its next step.
    SetOutsideWaitHooks(
        [] {
          if (!t_turn || !t_turn->owns_lock()) return false;
          t_turn->unlock();
          return true;
        },
        [] {
          if (t_turn) t_turn->lock();
        });
  });
}

json ErrorBody(const std::string& Msg) { return {{"error", Msg}}; }

}  // namespace

// --- TFormStore -------------------------------------------------------------

std::string TFormStore::Keep(std::shared_ptr<TfrmBaseForm> Form) {
  assert(Form && "clsApi: a kept window must exist");
  assert(capacity_ > 0 && "clsApi: the form store must hold at least one window");
  while (forms_.size() >= capacity_) {
    auto oldest = forms_.begin();
    for (auto it = forms_.begin(); it != forms_.end(); ++it)
      if (it->second.LastUse < oldest->second.LastUse) oldest = it;
    dropped_.push_back(oldest->first);
    // Ids never come back, so remembering the recent drops is enough to
    // tell a late view what happened.
    if (dropped_.size() > 16 * capacity_) dropped_.pop_front();
    forms_.erase(oldest);
  }
  std::string id = "w" + std::to_string(++next_);
  forms_[id] = TEntry{std::move(Form), ++clock_};
  return id;
}

bool TFormStore::WasDropped(const std::string& Id) const {
  for (const std::string& d : dropped_)
    if (d == Id) return true;
  return false;
}

// --- TApiContext ------------------------------------------------------------

std::string TApiContext::OpenForm(std::shared_ptr<TfrmBaseForm> Form, const std::string& Script, json FormArgs) {
  const TfrmBaseForm& f = *Form;
  json action = {{"kind", "open"},
                 {"form", f.ClassName()},
                 {"script", Script},
                 {"caption", f.Caption},
                 {"width", f.ClientWidth},
                 {"height", f.ClientHeight},
                 {"modal", f.IsModalForm()},
                 {"maximized", f.WindowState == wsMaximized},
                 {"args", std::move(FormArgs)}};
  std::string id = forms_.Keep(std::move(Form));
  action["window"] = id;
  Actions.push_back(std::move(action));
  return id;
}

void TApiContext::CloseForm(const std::string& WindowId) {
  forms_.Drop(WindowId);
  Actions.push_back({{"kind", "closeform"}, {"window", WindowId}});
}

void TApiContext::OpenURL(const std::string& URL) { Actions.push_back({{"kind", "newtab"}, {"url", URL}}); }

void TApiContext::Message(const std::string& Text, const std::string& Caption) {
  Actions.push_back({{"kind", "message"}, {"message", Text}, {"caption", Caption}});
}

void TApiContext::Notice(const std::string& Text) { Actions.push_back({{"kind", "notice"}, {"message", Text}}); }

void TApiContext::Ask(const std::string& Question, const std::string& YesOp, json YesArgs) {
  Actions.push_back({{"kind", "ask"}, {"message", Question}, {"yes", {{"op", YesOp}, {"args", std::move(YesArgs)}}}});
}

void TApiContext::Load(const TWebBrowser& Browser) {
  Actions.push_back({{"kind", "load"},
                     {"frame", Browser.Name},
                     {"window", Browser.Window},
                     {"url", Browser.LocationURL},
                     {"sandbox", Browser.ShowsDocuments},
                     {"host", HostInfoToJson(Browser.HostInfo())}});
}

// --- TApiRegistry -----------------------------------------------------------

void TApiRegistry::Add(const std::string& Name, TApiHandler Handler) {
  assert(!ops_.count(Name) && "clsApi: an operation name is registered twice");
  ops_[Name] = std::move(Handler);
}

const TApiHandler* TApiRegistry::Find(const std::string& Name) const {
  auto it = ops_.find(Name);
  return it == ops_.end() ? nullptr : &it->second;
}

// --- Running ----------------------------------------------------------------

TApiContext* CurrentApiContext() { return t_context; }

bool RunNestedOperation(const TApiRegistry& Registry, const std::string& Name, TApiContext& Ctx) {
  const TApiHandler* handler = Registry.Find(Name);
  if (!handler) return false;
  json result = (*handler)(Ctx);
  (void)result;  // a nested entry answers through its actions
  return true;
}

TApiReply RunApiOperation(const TApiRegistry& Registry, TFormStore& Forms, const std::string& Name,
                          const std::string& Body) {
  InstallSinks();
  TApiReply reply;
  const TApiHandler* handler = Registry.Find(Name);
  if (!handler) {
    reply.Status = 404;
    reply.Body = ErrorBody("没有这个操作：" + Name);
    return reply;
  }
  json args = json::object();
  if (!Body.empty()) {
    args = json::parse(Body, nullptr, false);
    if (args.is_discarded() || !args.is_object()) {
      reply.Status = 400;
      reply.Body = ErrorBody("请求的内容不是JSON对象");
      return reply;
    }
  }

  std::unique_lock<std::mutex> lock(g_operationLock);
  TApiContext ctx(std::move(args), Forms);
  t_context = &ctx;
  t_turn = &lock;
  json body;
  try {
    body = {{"result", (*handler)(ctx)}};
  } catch (const EInfoAbort& e) {
    body = {{"info", e.Message()}, {"aborted", true}};
  } catch (const EAbort&) {
    body = {{"aborted", true}};
  } catch (const EApiBadRequest& e) {
    reply.Status = 400;
    body = ErrorBody(e.what());
  } catch (const ESQLiteException& e) {
    // A fault of the bank file the learner can act on is a box that says
    // what to do; any other is the program's and stays a fault, in words
    // the learner can read before SQLite's own.
    const std::string text = DbFaultText(e.Code, DbPlaceOf(Globe ? Globe->DbFileName : std::string()));
    std::fprintf(stderr, "lorvane: operation %s failed: %s\n", Name.c_str(), e.what());
    if (!text.empty()) {
      body = {{"info", text}, {"aborted", true}};
    } else {
      reply.Status = 500;
      body = ErrorBody(
          std::string("读写题库时出错，刚才的操作没有完成。请关闭这个窗口后再试；仍然出错时请重新启动本软件。（") +
          e.what() + "）");
    }
  } catch (const std::exception& e) {
    reply.Status = 500;
    body = ErrorBody(e.what());
  } catch (...) {
    reply.Status = 500;
    body = ErrorBody("未知错误");
  }
  t_context = nullptr;
  t_turn = nullptr;
  // The learner sees the box; whoever looks into a fault needs the
  // operation and the cause on the terminal as well.
  if (reply.Status == 500)
    std::fprintf(stderr, "lorvane: operation %s failed: %s\n", Name.c_str(),
                 body.value("error", std::string()).c_str());
  // A progress window left open by a failed loop closes with its operation.
  // One that can be cancelled belongs to an operation still waiting on a web
  // site while this one ran: it stays.
  if (const TProgressState p = ProgressState(); p.Visible && !p.Cancelable) ShowProgress(0, 0, "");
  if (reply.Status == 200) {
    body["messages"] = ctx.Messages;
    body["actions"] = ctx.Actions;
    reply.StopRequested = ctx.StopRequested;
    if (ctx.StopRequested) body["actions"].push_back({{"kind", "stopped"}});
  }
  reply.Body = std::move(body);
  return reply;
}
