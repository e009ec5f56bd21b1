// clsApiArgs: reading the arguments of an operation. A view sends them as one
// JSON object; an argument may itself be an object (a filter, a search) or a
// list. Every fault is refused with EApiBadRequest (HTTP 400) and one message
// per kind of fault, so a view's author reads the same words everywhere:
//
//   missing            "缺少参数X"            inside an object: "过滤条件缺少X"
//   of another kind    "参数X应是整数"         "过滤条件的X应是整数"
//                      (文本, 整数, 逻辑值, 列表, 对象)
//   out of its range   "参数X超出范围"         "过滤条件的X超出范围"
//   list of wrong size "参数X与列表不符"
//   any other fault    "参数X" + what is wrong (Refuse)
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

/// Arguments that cannot be used: the operation answers 400 with the message.
class EApiBadRequest : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A view over one JSON value holding arguments. Keeps a reference: the value
/// must outlive the reader. What names the object in messages ("" for the
/// operation's own arguments, else e.g. "过滤条件").
class TApiArgs {
 public:
  explicit TApiArgs(const nlohmann::json& Value, std::string What = "");

  /// The value is an object at all; EApiBadRequest "<What>应是对象" if not.
  void MustBeObject() const;

  bool Has(const char* Name) const;
  /// The argument as it is; missing -> EApiBadRequest.
  const nlohmann::json& Get(const char* Name) const;

  std::string Str(const char* Name) const;
  long long Int(const char* Name) const;
  /// An integer in [Lo, Hi]; outside -> "…超出范围".
  long long IntIn(const char* Name, long long Lo, long long Hi) const;
  bool Bool(const char* Name) const;
  /// A list; with Size, exactly that many items ("…与列表不符" else).
  const nlohmann::json& List(const char* Name) const;
  const nlohmann::json& List(const char* Name, size_t Size) const;
  /// A list of exactly Size logical values (a checked list of a window).
  std::vector<bool> BoolList(const char* Name, size_t Size) const;
  /// A list of texts, any length.
  std::vector<std::string> StrList(const char* Name) const;
  /// An object argument, read with the same rules (messages name it as
  /// "参数Name").
  TApiArgs Object(const char* Name) const;

  /// Refuses the argument: EApiBadRequest with "参数Name" (or "<What>的Name")
  /// followed by Fault, e.g. Refuse("direction", "只能是+或-").
  [[noreturn]] void Refuse(const char* Name, const std::string& Fault) const;

 private:
  const nlohmann::json& value_;
  std::string what_;

  std::string Label(const char* Name) const;  // "参数X" or "过滤条件的X"
  [[noreturn]] void WrongKind(const char* Name, const char* Kind) const;
};
