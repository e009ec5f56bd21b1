// clsApi: the JSON operations the views call (POST /api/<op>), the context an
// operation runs in, and the envelope of every answer. Knows nothing of HTTP,
// so operations are tested without a server.
//
// Answer of an operation (HTTP 200):
//   {"result": <what the handler returned>,
//    "messages": ["...", ...],          // ShowInfo during the operation, in order
//    "actions": [{...}, ...]}           // for the host script, in order (below)
// A silent abort (EAbort):           {"aborted": true, "messages": [...], "actions": [...]}
// A box-and-abort (EInfoAbort):      {"info": "message", "aborted": true, "messages": [...], ...}
// Failure: {"error": "message"} with 400 (bad arguments), 404 (no such
// operation) or 500 (anything else: database or programming errors).
//
// Actions: {"kind":"load","frame":id,"window":wid,"url":u,"host":{flags}},
//          {"kind":"open","form":class,"window":wid,"script":url,"caption":..,
//           "width":..,"height":..,"modal":bool,"maximized":bool,"args":{...}},
//          {"kind":"newtab","url":u}, {"kind":"message","message":m,"caption":c},
//          {"kind":"notice","message":m} (a passing notice, no box),
//          {"kind":"ask","message":q,"yes":{"op":name,"args":{...}}},
//          {"kind":"closeform","window":wid}, {"kind":"stopped"}.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "browser/clsApiArgs.h"
#include "shell/UNulContainer.h"
#include "shell/ufrmBaseForm.h"

/// Bad arguments of an operation: answered with 400 and the message.

/// The windows kept by the server between requests, under an id the view
/// sends back ("window" in the arguments). Used only under the operation lock.
/// A view that is never closed (its browser tab went away) leaves its window
/// behind, so the store keeps at most Capacity windows: the one used least
/// recently makes room for a new one, and its view is told so
/// (DroppedMessage) when it calls again.
class TFormStore {
 public:
  static constexpr size_t Capacity = 100;
  static constexpr const char* ClosedMessage = "窗口已经关闭";
  static constexpr const char* DroppedMessage =
      "打开的窗口太多，这个窗口已经很久没有使用，程序已将它关闭。请关闭这个窗口后重新打开。";

  explicit TFormStore(size_t ACapacity = Capacity) : capacity_(ACapacity) {}

  std::string Keep(std::shared_ptr<TfrmBaseForm> Form);
  /// The kept window of that id and class, nullptr when none. Counts as a use.
  template <class T>
  std::shared_ptr<T> Find(const std::string& Id) const {
    auto it = forms_.find(Id);
    if (it == forms_.end()) return nullptr;
    it->second.LastUse = ++clock_;
    return std::dynamic_pointer_cast<T>(it->second.Form);
  }
  void Drop(const std::string& Id) { forms_.erase(Id); }
  /// Forgets every window but Keep: they show another bank than the one
  /// now in use, and freeing them closes what they hold open of the old one.
  void DropAllBut(const std::string& Keep) {
    for (auto it = forms_.begin(); it != forms_.end();) it = it->first == Keep ? std::next(it) : forms_.erase(it);
  }
  size_t Count() const { return forms_.size(); }
  /// True when Id was dropped to make room (not closed by its view).
  bool WasDropped(const std::string& Id) const;
  /// Why a window of that id cannot be found: ClosedMessage or DroppedMessage.
  const char* MissingMessage(const std::string& Id) const { return WasDropped(Id) ? DroppedMessage : ClosedMessage; }

 private:
  struct TEntry {
    std::shared_ptr<TfrmBaseForm> Form;
    mutable unsigned long long LastUse = 0;
  };
  std::map<std::string, TEntry> forms_;
  std::deque<std::string> dropped_;  // newest last, a bounded memory of them
  size_t capacity_;
  mutable unsigned long long clock_ = 0;
  unsigned next_ = 0;
};

/// Holds the arguments before the reader that looks at them is made.
struct TApiArgsHolder {
  const nlohmann::json Args;  // always an object
};

/// The one operation being run: its arguments (read with the TApiArgs
/// functions: Ctx.Str("url"), Ctx.IntIn("tag", 1, 5) ...) and what it tells
/// the view.
class TApiContext : public TApiArgsHolder, public TApiArgs {
 public:
  explicit TApiContext(nlohmann::json AArgs, TFormStore& Forms)
      : TApiArgsHolder{std::move(AArgs)}, TApiArgs(Args), forms_(Forms) {}
  TApiContext(const TApiContext&) = delete;
  TApiContext& operator=(const TApiContext&) = delete;
  /// The window an operation addresses (argument "window"); EApiBadRequest
  /// when there is none of that class (closed, or never opened).
  template <class T>
  std::shared_ptr<T> Form() const {
    const std::string id = Str("window");
    auto f = forms_.Find<T>(id);
    if (!f) throw EApiBadRequest(forms_.MissingMessage(id));
    return f;
  }

  /// Opens Form as a window of the view: Script (a URL below Menu/js/) is
  /// the view module that renders it. The window is kept for later requests
  /// and gets an id, which is returned.
  std::string OpenForm(std::shared_ptr<TfrmBaseForm> Form, const std::string& Script,
                       nlohmann::json FormArgs = nlohmann::json::object());
  /// Closes a kept window (its view closes too).
  void CloseForm(const std::string& WindowId);
  /// Forgets a kept window whose view has closed itself.
  void ForgetForm(const std::string& WindowId) { forms_.Drop(WindowId); }
  /// Forgets every window but WindowId (TFormStore::DropAllBut).
  void ForgetOtherForms(const std::string& WindowId) { forms_.DropAllBut(WindowId); }
  /// Opens URL in a new browser tab, without a link back to the program.
  void OpenURL(const std::string& URL);
  /// A plain message box (not ShowInfo's "提示": the caption is given).
  void Message(const std::string& Text, const std::string& Caption);
  /// A passing notice: the confirmation of something done, shown a moment
  /// without a box to dismiss and without taking the focus. Failures and
  /// questions never go this way.
  void Notice(const std::string& Text);
  /// Asks Question (是/否); on 是 the view runs YesOp with YesArgs.
  void Ask(const std::string& Question, const std::string& YesOp, nlohmann::json YesArgs = nlohmann::json::object());
  /// The browser shows its current page (LoadHTMLIntoBrowser calls this).
  void Load(const TWebBrowser& Browser);
  /// Ends the program once this answer is sent.
  void RequestStop() { StopRequested = true; }

  void AddMessage(const std::string& Text) { Messages.push_back(Text); }

  std::vector<std::string> Messages;
  nlohmann::json Actions = nlohmann::json::array();
  bool StopRequested = false;

 private:
  TFormStore& forms_;
};

using TApiHandler = std::function<nlohmann::json(TApiContext&)>;

/// The explicit list of operations: name -> handler.
class TApiRegistry {
 public:
  /// Adds an operation; a name used twice is a programming error.
  void Add(const std::string& Name, TApiHandler Handler);
  const TApiHandler* Find(const std::string& Name) const;
  bool Has(const std::string& Name) const { return Find(Name) != nullptr; }

 private:
  std::map<std::string, TApiHandler> ops_;
};

struct TApiReply {
  int Status = 200;
  nlohmann::json Body;
  bool StopRequested = false;
};

/// Runs the operation Name with the JSON text Body under the process-wide
/// operation lock (database work runs one operation at a time), collecting
/// ShowInfo messages and view actions. Never throws. While it runs,
/// ShowInfo and LoadHTMLIntoBrowser report into its context.
TApiReply RunApiOperation(const TApiRegistry& Registry, TFormStore& Forms, const std::string& Name,
                          const std::string& Body);

/// Runs another operation of the registry inside the current one (same
/// context, same lock). False when there is no such operation.
bool RunNestedOperation(const TApiRegistry& Registry, const std::string& Name, TApiContext& Ctx);

/// The context of the operation being run on this thread, nullptr outside one.
TApiContext* CurrentApiContext();
