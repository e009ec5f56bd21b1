// clsApiArgs: the argument reader of the operations and its messages.
#include "browser/clsApiArgs.h"

#include <climits>

using json = nlohmann::json;

// The reader holds a reference to Value, not a copy, and What, moved in, picks the message form
// used by Label, Get and MustBeObject.
TApiArgs::TApiArgs(const json& Value, std::string What) : value_(Value), what_(std::move(What)) {}

std::string TApiArgs::Label(const char* Name) const {
  // Object passes Label(Name) on as the child's What: a top-level reader's Object("filter") yields
  // What "参数filter", and that child's Label("page") gives "参数filter的page".
  return what_.empty() ? std::string("参数") + Name : what_ + "的" + Name;
}

// Every kind, range and size refusal goes through here, so they all share Label's wording.
void TApiArgs::Refuse(const char* Name, const std::string& Fault) const { throw EApiBadRequest(Label(Name) + Fault); }

void TApiArgs::WrongKind(const char* Name, const char* Kind) const { Refuse(Name, std::string("应是") + Kind); }

void TApiArgs::MustBeObject() const {
  // This message uses only the bare What or "参数", with no argument name.
  if (!value_.is_object()) throw EApiBadRequest((what_.empty() ? std::string("参数") : what_) + "应是对象");
}

// Unlike Get, a value that is not an object gives false here instead of throwing.
bool TApiArgs::Has(const char* Name) const { return value_.is_object() && value_.contains(Name); }

const json& TApiArgs::Get(const char* Name) const {
  // The object check comes first, so a non-object value is refused as "应是对象" rather than as a
  // missing argument.
  MustBeObject();
  auto it = value_.find(Name);
  if (it == value_.end()) {
    // The missing-argument message has no "的": "缺少参数X" at top level, "<What>缺少X" inside an object.
    throw EApiBadRequest(what_.empty() ? std::string("缺少参数") + Name : what_ + "缺少" + Name);
  }
  return *it;
}

std::string TApiArgs::Str(const char* Name) const {
  const json& v = Get(Name);
  if (!v.is_string()) WrongKind(Name, "文本");
  return v.get<std::string>();
}

long long TApiArgs::Int(const char* Name) const {
  const json& v = Get(Name);
  // A number too large for 64 bits arrives as unsigned or as a double.
  if (!v.is_number_integer()) WrongKind(Name, "整数");
  // A value from LLONG_MAX+1 up to ULLONG_MAX is stored unsigned and passes the integer check, so
  // it is refused here before get<long long> would misread it.
  if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX))
    Refuse(Name, "超出范围");
  return v.get<long long>();
}

long long TApiArgs::IntIn(const char* Name, long long Lo, long long Hi) const {
  const long long v = Int(Name);
  // Both bounds are inclusive: with Lo 1 and Hi 100, the values 1 and 100 pass, and 0 and 101 are
  // refused.
  if (v < Lo || v > Hi) Refuse(Name, "超出范围");
  return v;
}

bool TApiArgs::Bool(const char* Name) const {
  const json& v = Get(Name);
  if (!v.is_boolean()) WrongKind(Name, "逻辑值");
  return v.get<bool>();
}

const json& TApiArgs::List(const char* Name) const {
  const json& v = Get(Name);
  if (!v.is_array()) WrongKind(Name, "列表");
  return v;
}

const json& TApiArgs::List(const char* Name, size_t Size) const {
  const json& v = List(Name);
  // Too few and too many items give the same message.
  if (v.size() != Size) Refuse(Name, "与列表不符");
  return v;
}

std::vector<bool> TApiArgs::BoolList(const char* Name, size_t Size) const {
  std::vector<bool> out;
  for (const json& item : List(Name, Size)) {
    // One item of the wrong kind refuses the whole list; the message names the list, not the item.
    if (!item.is_boolean()) Refuse(Name, "只能是逻辑值");
    out.push_back(item.get<bool>());
  }
  return out;
}

std::vector<std::string> TApiArgs::StrList(const char* Name) const {
  std::vector<std::string> out;
  for (const json& item : List(Name)) {
    if (!item.is_string()) Refuse(Name, "只能是文本");
    out.push_back(item.get<std::string>());
  }
  return out;
}

TApiArgs TApiArgs::Object(const char* Name) const {
  const json& v = Get(Name);
  if (!v.is_object()) WrongKind(Name, "对象");
  // The nested reader refers into this reader's value, so that value must outlive it too.
  return TApiArgs(v, Label(Name));
}
