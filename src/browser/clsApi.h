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
//          {"kind":"ask","message":q,"yes":{"op":name,"args":{...}}},
//          {"kind":"closeform","window":wid}, {"kind":"stopped"}.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "browser/UNulContainer.h"
#include "shell/ufrmBaseForm.h"

using json = nlohmann::json;

/// Bad arguments of an operation: answered with 400 and the message.
class EApiBadRequest : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The windows kept by the server between requests, under an id the view
/// sends back ("window" in the arguments). Used only under the operation lock.
class TFormStore {
 public:
  std::string Keep(std::shared_ptr<TfrmBaseForm> Form);
  /// The kept window of that id and class, nullptr when none.
  template <class T>
  std::shared_ptr<T> Find(const std::string& Id) const {
    auto it = forms_.find(Id);
    return it == forms_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }
  void Drop(const std::string& Id) { forms_.erase(Id); }
  size_t Count() const { return forms_.size(); }

 private:
  std::map<std::string, std::shared_ptr<TfrmBaseForm>> forms_;
  unsigned next_ = 0;
};

/// The one operation being run: its arguments and what it tells the view.
class TApiContext {
 public:
  explicit TApiContext(json AArgs, TFormStore& Forms) : Args(std::move(AArgs)), FForms(Forms) {}

  const json Args;  // always an object

  /// An argument; EApiBadRequest when it is missing or of another type.
  std::string Str(const char* Name) const;
  long long Int(const char* Name) const;
  bool Bool(const char* Name) const;
  /// The window an operation addresses (argument "window"); EApiBadRequest
  /// when there is none of that class (closed, or never opened).
  template <class T>
  std::shared_ptr<T> Form() const {
    auto f = FForms.Find<T>(Str("window"));
    if (!f) throw EApiBadRequest("窗口已经关闭");
    return f;
  }

  /// Opens Form as a window of the view: Script (a URL below Menu/js/) is
  /// the view module that renders it. The window is kept for later requests
  /// and gets an id, which is returned.
  std::string OpenForm(std::shared_ptr<TfrmBaseForm> Form, const std::string& Script,
                       json FormArgs = json::object());
  /// Closes a kept window (its view closes too).
  void CloseForm(const std::string& WindowId);
  /// Forgets a kept window whose view has closed itself.
  void ForgetForm(const std::string& WindowId) { FForms.Drop(WindowId); }
  /// Opens URL in a new browser tab, without a link back to the program.
  void OpenURL(const std::string& URL);
  /// A plain message box (not ShowInfo's "提示": the caption is given).
  void Message(const std::string& Text, const std::string& Caption);
  /// Asks Question (是/否); on 是 the view runs YesOp with YesArgs.
  void Ask(const std::string& Question, const std::string& YesOp, json YesArgs = json::object());
  /// The browser shows its current page (LoadHTMLIntoBrowser calls this).
  void Load(const TWebBrowser& Browser);
  /// Ends the program once this answer is sent.
  void RequestStop() { StopRequested = true; }

  void AddMessage(const std::string& Text) { Messages.push_back(Text); }

  std::vector<std::string> Messages;
  json Actions = json::array();
  bool StopRequested = false;

 private:
  TFormStore& FForms;
};

using TApiHandler = std::function<json(TApiContext&)>;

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
  json Body;
  bool StopRequested = false;
};

/// Runs the operation Name with the JSON text Body under the process-wide
/// operation lock (database work runs one operation at a time), collecting
/// ShowInfo messages and view actions. Never throws. While it runs,
/// ShowInfo and LoadHTMLIntoBrowser report into its context.
TApiReply RunApiOperation(const TApiRegistry& Registry, TFormStore& Forms,
                          const std::string& Name, const std::string& Body);

/// Runs another operation of the registry inside the current one (same
/// context, same lock). False when there is no such operation.
bool RunNestedOperation(const TApiRegistry& Registry, const std::string& Name, TApiContext& Ctx);

/// The context of the operation being run on this thread, nullptr outside one.
TApiContext* CurrentApiContext();
