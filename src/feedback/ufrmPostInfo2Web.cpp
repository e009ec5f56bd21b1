// ufrmPostInfo2Web: the web submission of a report — addresses, charsets,
// the publisher's form read with gumbo and sent with cpp-httplib.
#include "feedback/ufrmPostInfo2Web.h"

#include <gumbo.h>
#include <httplib.h>

#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "shell/prg.h"
#include "shell/ufrmProgress.h"

// --- The wait ----------------------------------------------------------------

namespace {

constexpr int DefaultPostTimeOut = 30000;

std::atomic<int>& TimeOutSetting() {
  static std::atomic<int> ms = [] {
    const char* env = std::getenv("LORVANE_POST_TIMEOUT_MS");
    int v = 0;
    if (env && TryStrToInt(env, v) && v > 0) return v;
    return DefaultPostTimeOut;
  }();
  return ms;
}

TPostInfoShowModal& ShowModalHook() {
  static TPostInfoShowModal hook;
  return hook;
}

std::string Lower(const std::string& s) { return LowerCase(s); }

}  // namespace

int PostInfoTimeOut() { return TimeOutSetting().load(); }

void SetPostInfoTimeOut(int Ms) { TimeOutSetting() = Ms > 0 ? Ms : DefaultPostTimeOut; }

void SetPostInfoShowModal(TPostInfoShowModal Show) { ShowModalHook() = std::move(Show); }

// --- Addresses ---------------------------------------------------------------

std::string TWebURL::Origin() const {
  const bool defaultPort = (Scheme == "http" && Port == 80) || (Scheme == "https" && Port == 443);
  return Scheme + "://" + Host + (defaultPort ? "" : ":" + std::to_string(Port));
}

TWebURL ParseWebURL(const std::string& URL) {
  TWebURL u;
  const std::string s = Trim(URL);
  const size_t colon = s.find("://");
  if (colon == std::string::npos) return u;
  u.Scheme = Lower(s.substr(0, colon));
  if (u.Scheme != "http" && u.Scheme != "https") return u;
  const size_t hostStart = colon + 3;
  size_t hostEnd = s.find_first_of("/?#", hostStart);
  if (hostEnd == std::string::npos) hostEnd = s.size();
  std::string authority = s.substr(hostStart, hostEnd - hostStart);
  // Credentials in an address are never sent.
  if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  std::string port;
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos) return u;
    u.Host = authority.substr(0, close + 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return u;
      port = authority.substr(close + 2);
    }
  } else {
    const size_t c = authority.find(':');
    u.Host = authority.substr(0, c);
    if (c != std::string::npos) port = authority.substr(c + 1);
  }
  if (u.Host.empty()) return u;
  for (char ch : u.Host)
    if (static_cast<unsigned char>(ch) <= ' ') return u;
  u.Port = u.Scheme == "https" ? 443 : 80;
  if (!port.empty()) {
    int p = 0;
    if (!TryStrToInt(port, p) || p <= 0 || p > 65535) return u;
    u.Port = p;
  }
  std::string target = s.substr(hostEnd);
  if (const size_t hash = target.find('#'); hash != std::string::npos) target.erase(hash);
  if (target.empty() || target[0] != '/') target = "/" + target;
  u.Target = target;
  u.Ok = true;
  return u;
}

namespace {

// "a/./b/../c" -> "a/c", as a browser resolves a path.
std::string RemoveDotSegments(const std::string& Path) {
  std::vector<std::string> out;
  const TArrString parts = SplitByChar(Path, '/');
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    const bool last = i + 1 == parts.size();
    if (p == ".") {
      if (last) out.push_back("");
    } else if (p == "..") {
      if (out.size() > 1) out.pop_back();
      if (last) out.push_back("");
    } else {
      out.push_back(p);
    }
  }
  std::string r;
  for (size_t i = 0; i < out.size(); ++i) r += (i ? "/" : "") + out[i];
  if (r.empty() || r[0] != '/') r = "/" + r;
  return r;
}

bool HasScheme(const std::string& Ref) {
  for (size_t i = 0; i < Ref.size(); ++i) {
    const char c = Ref[i];
    if (c == ':') return i > 0;
    if (!(isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return false;
  }
  return false;
}

}  // namespace

std::string ResolveWebURL(const std::string& Base, const std::string& Ref) {
  const TWebURL base = ParseWebURL(Base);
  std::string ref = Trim(Ref);
  for (char& c : ref)
    if (c == '\\') c = '/';
  if (const size_t hash = ref.find('#'); hash != std::string::npos) ref.erase(hash);
  if (HasScheme(ref)) {
    const TWebURL u = ParseWebURL(ref);
    return u.Ok ? u.ToString() : "";
  }
  if (!base.Ok) return "";
  if (ref.rfind("//", 0) == 0) {
    const TWebURL u = ParseWebURL(base.Scheme + ":" + ref);
    return u.Ok ? u.ToString() : "";
  }
  const size_t q = base.Target.find('?');
  const std::string basePath = base.Target.substr(0, q);
  if (ref.empty()) return base.ToString();
  if (ref[0] == '?') return base.Origin() + basePath + ref;
  std::string path = ref, query;
  if (const size_t rq = ref.find('?'); rq != std::string::npos) {
    path = ref.substr(0, rq);
    query = ref.substr(rq);
  }
  if (path[0] != '/') path = basePath.substr(0, basePath.rfind('/') + 1) + path;
  return base.Origin() + RemoveDotSegments(path) + query;
}

// --- Charsets ----------------------------------------------------------------

std::string NormaliseCharset(const std::string& Label) {
  std::string l = UpperCase(Trim(Label));
  if (l.size() >= 2 && (l.front() == '"' || l.front() == '\'')) l = l.substr(1, l.size() - 2);
  static const char* const gbk[] = {"GB2312", "GBK", "X-GBK", "CHINESE", "CSGB2312", "CSISO58GB231280",
                                    "GB_2312", "GB_2312-80", "ISO-IR-58", "EUC-CN", "CP936", "MS936",
                                    "WINDOWS-936"};
  for (const char* g : gbk)
    if (l == g) return "GBK";
  if (l == "UTF8" || l == "UNICODE-1-1-UTF-8" || l == "X-UNICODE20UTF8") return "UTF-8";
  // Browsers read these labels as windows-1252.
  if (l == "ISO-8859-1" || l == "US-ASCII" || l == "ASCII" || l == "LATIN1" || l == "L1") return "WINDOWS-1252";
  return l;
}

namespace {

// The value of "charset=" in Text (a header or a meta tag), "" when none.
std::string CharsetParam(const std::string& Text) {
  const std::string l = Lower(Text);
  size_t p = l.find("charset");
  while (p != std::string::npos) {
    size_t i = p + 7;
    while (i < l.size() && l[i] == ' ') ++i;
    if (i < l.size() && l[i] == '=') {
      ++i;
      while (i < l.size() && (l[i] == ' ' || l[i] == '"' || l[i] == '\'')) ++i;
      size_t e = i;
      while (e < l.size() && (isalnum(static_cast<unsigned char>(l[e])) || l[e] == '-' || l[e] == '_' ||
                              l[e] == ':' || l[e] == '.'))
        ++e;
      if (e > i) return Text.substr(i, e - i);
    }
    p = l.find("charset", p + 7);
  }
  return "";
}

}  // namespace

std::string PageCharset(const std::string& ContentType, const std::string& Body) {
  std::string cs = CharsetParam(ContentType);
  if (cs.empty()) {
    const std::string head = Lower(Body.substr(0, 4096));
    size_t p = head.find("<meta");
    while (cs.empty() && p != std::string::npos) {
      const size_t end = head.find('>', p);
      cs = CharsetParam(Body.substr(p, (end == std::string::npos ? head.size() : end) - p));
      p = head.find("<meta", p + 5);
    }
  }
  if (!cs.empty()) return NormaliseCharset(cs);
  return IsValidUtf8(Body) ? "UTF-8" : "GBK";
}

namespace {

// Page bytes -> UTF-8 (EConvertError for a charset iconv does not know).
std::string DecodePage(const std::string& Body, const std::string& Charset) {
  if (Charset == "UTF-8") return Body;
  return ConvertCharset(Body, Charset, "UTF-8");
}

// UTF-8 -> the form's charset; a character it cannot hold becomes "&#N;",
// as a browser sends it.
std::string EncodeForForm(const std::string& Utf8, const std::string& Charset) {
  if (Charset == "UTF-8") return Utf8;
  std::string out;
  size_t i = 0;
  while (i < Utf8.size()) {
    const unsigned char c = Utf8[i];
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    const std::string ch = Utf8.substr(i, n);
    i += n;
    if (c < 0x80) {
      out += ch;
      continue;
    }
    const std::string enc = ConvertCharset(ch, "UTF-8", Charset);
    if (enc != "?") {
      out += enc;
      continue;
    }
    unsigned cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < ch.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(ch[k]) & 0x3F);
    out += "&#" + std::to_string(cp) + ";";
  }
  return out;
}

// Line breaks of a submitted value as CR LF.
std::string NormaliseNewlines(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += "\r\n";
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += "\r\n";
    } else {
      out += s[i];
    }
  }
  return out;
}

// --- The parsed page -------------------------------------------------------

class TGumboDoc {
 public:
  explicit TGumboDoc(const std::string& Html) : out_(gumbo_parse_with_options(&kGumboDefaultOptions, Html.data(), Html.size())) {}
  ~TGumboDoc() {
    if (out_) gumbo_destroy_output(&kGumboDefaultOptions, out_);
  }
  TGumboDoc(const TGumboDoc&) = delete;
  TGumboDoc& operator=(const TGumboDoc&) = delete;
  GumboNode* Root() const { return out_ ? out_->document : nullptr; }

 private:
  GumboOutput* out_;
};

std::string Attr(const GumboNode* N, const char* Name, bool* Present = nullptr) {
  const GumboAttribute* a = gumbo_get_attribute(&N->v.element.attributes, Name);
  if (Present) *Present = a != nullptr;
  return a ? a->value : "";
}

bool HasAttr(const GumboNode* N, const char* Name) {
  return gumbo_get_attribute(&N->v.element.attributes, Name) != nullptr;
}

void CollectElements(GumboNode* N, std::vector<GumboNode*>& Out) {
  if (N->type != GUMBO_NODE_ELEMENT && N->type != GUMBO_NODE_DOCUMENT && N->type != GUMBO_NODE_TEMPLATE) return;
  const GumboVector& kids = N->type == GUMBO_NODE_DOCUMENT ? N->v.document.children : N->v.element.children;
  if (N->type != GUMBO_NODE_DOCUMENT) Out.push_back(N);
  for (unsigned i = 0; i < kids.length; ++i) CollectElements(static_cast<GumboNode*>(kids.data[i]), Out);
}

void CollectText(const GumboNode* N, std::string& Out) {
  switch (N->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
      Out += N->v.text.text;
      return;
    case GUMBO_NODE_DOCUMENT:
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
      if (N->type != GUMBO_NODE_DOCUMENT) {
        const GumboTag t = N->v.element.tag;
        if (t == GUMBO_TAG_SCRIPT || t == GUMBO_TAG_STYLE || t == GUMBO_TAG_NOSCRIPT || t == GUMBO_TAG_TEMPLATE)
          return;
      }
      const GumboVector& kids = N->type == GUMBO_NODE_DOCUMENT ? N->v.document.children : N->v.element.children;
      for (unsigned i = 0; i < kids.length; ++i) CollectText(static_cast<const GumboNode*>(kids.data[i]), Out);
      return;
    }
    default:
      return;
  }
}

std::string TextOf(const GumboNode* N) {
  std::string s;
  CollectText(N, s);
  return s;
}

// document.all(Name): the first element whose id or name is Name, ignoring case.
GumboNode* FindByIdOrName(const std::vector<GumboNode*>& All, const std::string& Name) {
  for (GumboNode* n : All) {
    bool hasId = false, hasName = false;
    const std::string id = Attr(n, "id", &hasId);
    const std::string name = Attr(n, "name", &hasName);
    if ((hasId && SameText(id, Name)) || (hasName && SameText(name, Name))) return n;
  }
  return nullptr;
}

GumboNode* OwnerForm(GumboNode* N) {
  for (GumboNode* p = N ? N->parent : nullptr; p; p = p->parent)
    if (p->type == GUMBO_NODE_ELEMENT && p->v.element.tag == GUMBO_TAG_FORM) return p;
  return nullptr;
}

bool IsInside(const GumboNode* N, const GumboNode* Ancestor) {
  for (const GumboNode* p = N->parent; p; p = p->parent)
    if (p == Ancestor) return true;
  return false;
}

std::string InputType(const GumboNode* N) {
  bool present = false;
  const std::string t = Lower(Trim(Attr(N, "type", &present)));
  return present && !t.empty() ? t : "text";
}

bool IsSubmitButton(const GumboNode* N) {
  if (N->type != GUMBO_NODE_ELEMENT) return false;
  if (N->v.element.tag == GUMBO_TAG_INPUT) {
    const std::string t = InputType(N);
    return t == "submit" || t == "image";
  }
  if (N->v.element.tag == GUMBO_TAG_BUTTON) {
    bool present = false;
    const std::string t = Lower(Trim(Attr(N, "type", &present)));
    return !present || t.empty() || t == "submit";
  }
  return false;
}

// An option's value: its value attribute, else its text with spaces collapsed.
std::string OptionValue(const GumboNode* N) {
  bool present = false;
  const std::string v = Attr(N, "value", &present);
  if (present) return v;
  std::string out;
  for (const std::string& w : SplitByChar(TextOf(N), ' '))
    if (!Trim(w).empty()) out += (out.empty() ? "" : " ") + Trim(w);
  return out;
}

bool Disabled(const GumboNode* N) {
  if (HasAttr(N, "disabled")) return true;
  // A control inside a disabled fieldset is disabled too.
  for (const GumboNode* p = N->parent; p; p = p->parent)
    if (p->type == GUMBO_NODE_ELEMENT && p->v.element.tag == GUMBO_TAG_FIELDSET && HasAttr(p, "disabled"))
      return true;
  return false;
}

std::string MultipartName(const std::string& Name) {
  std::string out;
  for (char c : Name) {
    if (c == '"')
      out += "%22";
    else if (c == '\r')
      out += "%0D";
    else if (c == '\n')
      out += "%0A";
    else
      out += c;
  }
  return out;
}

std::string RandomBoundary() {
  std::random_device rd;
  std::mt19937_64 gen(rd());
  static const char hex[] = "0123456789abcdef";
  std::string b = "----LorvaneFormBoundary";
  for (int i = 0; i < 16; ++i) b += hex[gen() % 16];
  return b;
}

}  // namespace

std::string PageText(const std::string& Html) {
  TGumboDoc doc(Html);
  return doc.Root() ? TextOf(doc.Root()) : "";
}

std::string FormUrlEncode(const std::string& Bytes) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : Bytes) {
    if (isalnum(c) && c < 0x80)
      out += static_cast<char>(c);
    else if (c == '*' || c == '-' || c == '.' || c == '_')
      out += static_cast<char>(c);
    else if (c == ' ')
      out += '+';
    else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

bool BuildInfoFormPost(const std::string& Html, const std::string& PageURL, const std::string& Charset,
                       const std::string& Info, const std::string& Version, TWebFormPost& Post,
                       std::string& Why) {
  TGumboDoc doc(Html);
  if (!doc.Root()) {
    Why = "页面无法解析";
    return false;
  }
  std::vector<GumboNode*> all;
  CollectElements(doc.Root(), all);
  GumboNode* info = FindByIdOrName(all, "Info");
  GumboNode* version = FindByIdOrName(all, "Version");
  GumboNode* add = FindByIdOrName(all, "Add");
  if (!info || !version || !add) {
    Why = "页面缺少元素Info、Version或Add";
    return false;
  }
  GumboNode* form = OwnerForm(add);
  if (!form) form = OwnerForm(info);
  if (!form) {
    Why = "页面的Add不在表单中";
    return false;
  }

  // Where the form goes.
  std::string base = PageURL;
  for (GumboNode* n : all)
    if (n->v.element.tag == GUMBO_TAG_BASE && HasAttr(n, "href")) {
      const std::string b = ResolveWebURL(PageURL, Attr(n, "href"));
      if (!b.empty()) base = b;
      break;
    }
  bool hasAction = false;
  const std::string action = Attr(form, "action", &hasAction);
  const std::string target = Trim(action).empty() ? PageURL : ResolveWebURL(base, action);
  if (target.empty()) {
    Why = "表单的提交地址不是http地址：" + action;
    return false;
  }
  const bool isPost = SameText(Trim(Attr(form, "method")), "post");
  const std::string enctype = Lower(Trim(Attr(form, "enctype")));

  // The charset the form is sent in: the first of accept-charset that we
  // know, else the page's.
  std::string charset = Charset;
  for (const std::string& label : SplitByChar(Trim(Attr(form, "accept-charset")), ' ')) {
    if (Trim(label).empty()) continue;
    const std::string cs = NormaliseCharset(label);
    try {
      ConvertCharset("a", "UTF-8", cs);
      charset = cs;
      break;
    } catch (const std::exception&) {
    }
  }

  // The entry list, in tree order.
  std::vector<std::pair<std::string, std::string>> entries;
  for (GumboNode* n : all) {
    if (!IsInside(n, form) || Disabled(n)) continue;
    const GumboTag tag = n->v.element.tag;
    const std::string name = Attr(n, "name");
    if (tag == GUMBO_TAG_INPUT) {
      const std::string type = InputType(n);
      if (type == "image") {
        if (n != add) continue;
        const std::string prefix = name.empty() ? "" : name + ".";
        entries.push_back({prefix + "x", "0"});
        entries.push_back({prefix + "y", "0"});
        continue;
      }
      if (name.empty()) continue;
      if (type == "submit" || type == "button" || type == "reset") {
        if (n == add && type == "submit") entries.push_back({name, Attr(n, "value")});
        continue;
      }
      if (type == "checkbox" || type == "radio") {
        if (!HasAttr(n, "checked")) continue;
        bool present = false;
        const std::string v = Attr(n, "value", &present);
        entries.push_back({name, present ? v : "on"});
        continue;
      }
      if (type == "file") {
        entries.push_back({name, ""});
        continue;
      }
      std::string v = n == info ? Info : n == version ? Version : Attr(n, "value");
      // A one-line field drops line breaks, as a browser's field does; a
      // hidden one keeps them.
      if (type == "hidden") {
        v = NormaliseNewlines(v);
      } else {
        std::string line;
        for (char c : v)
          if (c != '\r' && c != '\n') line += c;
        v = line;
      }
      entries.push_back({name, v});
    } else if (tag == GUMBO_TAG_TEXTAREA) {
      if (name.empty()) continue;
      entries.push_back({name, NormaliseNewlines(n == info ? Info : n == version ? Version : TextOf(n))});
    } else if (tag == GUMBO_TAG_SELECT) {
      if (name.empty()) continue;
      std::vector<GumboNode*> options;
      for (GumboNode* o : all)
        if (o->v.element.tag == GUMBO_TAG_OPTION && IsInside(o, n)) options.push_back(o);
      bool any = false;
      for (GumboNode* o : options)
        if (HasAttr(o, "selected") && !Disabled(o)) {
          entries.push_back({name, OptionValue(o)});
          any = true;
          if (!HasAttr(n, "multiple")) break;
        }
      if (!any && !HasAttr(n, "multiple"))
        for (GumboNode* o : options)
          if (!Disabled(o)) {
            entries.push_back({name, OptionValue(o)});
            break;
          }
    } else if (tag == GUMBO_TAG_BUTTON) {
      if (n == add && IsSubmitButton(n) && !name.empty()) entries.push_back({name, Attr(n, "value")});
    }
  }

  for (auto& e : entries) {
    e.first = EncodeForForm(e.first, charset);
    e.second = EncodeForForm(e.second, charset);
  }

  Post = TWebFormPost();
  if (isPost && enctype == "multipart/form-data") {
    const std::string boundary = RandomBoundary();
    for (const auto& e : entries)
      Post.Body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + MultipartName(e.first) +
                   "\"\r\n\r\n" + e.second + "\r\n";
    Post.Body += "--" + boundary + "--\r\n";
    Post.Method = "POST";
    Post.URL = target;
    Post.ContentType = "multipart/form-data; boundary=" + boundary;
    return true;
  }
  std::string data;
  for (const auto& e : entries) data += (data.empty() ? "" : "&") + FormUrlEncode(e.first) + "=" + FormUrlEncode(e.second);
  if (isPost) {
    Post.Method = "POST";
    Post.URL = target;
    Post.ContentType = "application/x-www-form-urlencoded";
    Post.Body = data;
  } else {
    Post.Method = "GET";
    Post.URL = target.substr(0, target.find('?')) + "?" + data;
  }
  return true;
}

// --- The network -------------------------------------------------------------

namespace {

struct TWebAnswer {
  int Status = 0;
  std::string URL;
  std::string ContentType;
  std::string Body;
};

// Bytes of a target that cannot go on a request line as they are.
std::string EscapeTarget(const std::string& Target) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : Target) {
    if (c <= ' ' || c >= 0x7F || c == '"' || c == '<' || c == '>') {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// One browsing session: the cookies the site sets, and the time left.
class TWebSession {
 public:
  std::chrono::steady_clock::time_point Deadline;
  bool TimedOut = false;

  void StartWait(int Ms) { Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms); }

  bool Fetch(std::string Method, std::string URL, std::string Body, std::string ContentType,
             const std::string& Referer, TWebAnswer& Answer, std::string& Why) {
    using namespace std::chrono;
    for (int hop = 0; hop < 10; ++hop) {
      const TWebURL u = ParseWebURL(URL);
      if (!u.Ok) {
        Why = "不是http地址：" + URL;
        return false;
      }
      const auto left = duration_cast<microseconds>(Deadline - steady_clock::now()).count();
      if (left <= 0) {
        TimedOut = true;
        Why = "等待页面超时";
        return false;
      }
      httplib::Client cli(u.Origin());
      cli.set_url_encode(false);
      cli.set_follow_location(false);
      cli.set_connection_timeout(left / 1000000, left % 1000000);
      cli.set_read_timeout(left / 1000000, left % 1000000);
      cli.set_write_timeout(left / 1000000, left % 1000000);
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
      cli.enable_server_certificate_verification(true);
#endif
      httplib::Headers headers = {
          {"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) Lorvane"},
          {"Accept", "text/html,application/xhtml+xml,*/*;q=0.8"},
          {"Accept-Language", "zh-CN,zh;q=0.9"},
      };
      if (!Referer.empty()) headers.emplace("Referer", Referer);
      const std::string cookie = CookieHeader(u.Host);
      if (!cookie.empty()) headers.emplace("Cookie", cookie);
      const std::string target = EscapeTarget(u.Target);
      httplib::Result res = Method == "POST" ? cli.Post(target.c_str(), headers, Body, ContentType.c_str())
                                             : cli.Get(target.c_str(), headers);
      if (!res) {
        TimedOut = steady_clock::now() + milliseconds(20) >= Deadline;
        Why = TimedOut ? "等待页面超时" : "无法连接：" + httplib::to_string(res.error());
        return false;
      }
      for (const auto& [k, v] : res->headers)
        if (SameText(k, "Set-Cookie")) KeepCookie(u.Host, v);
      const int status = res->status;
      const std::string location = res->get_header_value("Location");
      if ((status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
          !location.empty()) {
        const std::string next = ResolveWebURL(u.ToString(), location);
        if (next.empty()) {
          Why = "转向的地址不是http地址：" + location;
          return false;
        }
        if (status != 307 && status != 308) {
          Method = "GET";
          Body.clear();
          ContentType.clear();
        }
        URL = next;
        continue;
      }
      Answer.Status = status;
      Answer.URL = u.ToString();
      Answer.ContentType = res->get_header_value("Content-Type");
      Answer.Body = res->body;
      return true;
    }
    Why = "转向次数过多";
    return false;
  }

 private:
  // host (lower case) -> cookie name -> value
  std::map<std::string, std::map<std::string, std::string>> cookies_;

  void KeepCookie(const std::string& Host, const std::string& SetCookie) {
    const std::string pair = Trim(SetCookie.substr(0, SetCookie.find(';')));
    const size_t eq = pair.find('=');
    if (eq == std::string::npos || eq == 0) return;
    cookies_[Lower(Host)][Trim(pair.substr(0, eq))] = Trim(pair.substr(eq + 1));
  }

  std::string CookieHeader(const std::string& Host) const {
    auto it = cookies_.find(Lower(Host));
    if (it == cookies_.end()) return "";
    std::string out;
    for (const auto& [k, v] : it->second) out += (out.empty() ? "" : "; ") + k + "=" + v;
    return out;
  }
};

// One fetch of a session on a thread of its own, so that the wait for it
// ends at once when the learner cancels (Cancelled is then set): the
// abandoned fetch ends by its own deadline and holds all it uses.
bool FetchUnlessCancelled(const std::shared_ptr<TWebSession>& Session, const std::string& Method,
                          const std::string& URL, const std::string& Body, const std::string& ContentType,
                          const std::string& Referer, TWebAnswer& Answer, std::string& Why, bool& Cancelled) {
  struct TShared {
    std::mutex m;
    std::condition_variable cv;
    bool done = false, ok = false;
    TWebAnswer answer;
    std::string why;
  };
  auto shared = std::make_shared<TShared>();
  if (ProgressCancelled()) {
    Cancelled = true;
    Why = "已取消";
    return false;
  }
  std::thread([Session, shared, Method, URL, Body, ContentType, Referer] {
    TWebAnswer answer;
    std::string why;
    const bool ok = Session->Fetch(Method, URL, Body, ContentType, Referer, answer, why);
    std::lock_guard<std::mutex> lock(shared->m);
    shared->ok = ok;
    shared->answer = std::move(answer);
    shared->why = std::move(why);
    shared->done = true;
    shared->cv.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(shared->m);
  while (!shared->done) {
    if (ProgressCancelled()) {
      Cancelled = true;
      Why = "已取消";
      return false;
    }
    shared->cv.wait_for(lock, std::chrono::milliseconds(50));
  }
  Answer = std::move(shared->answer);
  Why = std::move(shared->why);
  return shared->ok;
}

}  // namespace

// --- The window ----------------------------------------------------------------

TfrmPostInfo2Web::TfrmPostInfo2Web() {
  Caption = "发送信息";
  ClientWidth = 529;
  ClientHeight = 345;
  BorderWidth = 5;
  Timer1Interval = PostInfoTimeOut();
}

bool TfrmPostInfo2Web::SubmitInfoForm(const std::string& Address, const std::string& Text,
                                      const std::string& Version) {
  PageComplete = false;
  TimedOut = false;
  Cancelled = false;
  FailReason.clear();
  const auto fail = [this](const std::string& Why) {
    FailReason = Why;
    return false;
  };
  try {
    auto session = std::make_shared<TWebSession>();
    TWebAnswer page;
    std::string why;
    session->StartWait(Timer1Interval);
    if (!FetchUnlessCancelled(session, "GET", Address, "", "", "", page, why, Cancelled)) {
      TimedOut = !Cancelled && session->TimedOut;
      return fail(why);
    }
    PageComplete = true;
    if (page.Status >= 400) return fail("页面回答" + std::to_string(page.Status));
    const std::string charset = PageCharset(page.ContentType, page.Body);
    const std::string html = DecodePage(page.Body, charset);
    if (PageText(html).find(PostInfoPageMark) == std::string::npos) return fail("页面中没有“信息”");

    TWebFormPost post;
    if (!BuildInfoFormPost(html, page.URL, charset, Text, Version, post, why)) return fail(why);

    // The click on "Add": the answer page gets the same wait as the first one,
    // so a site that never answers cannot hold the program.
    PageComplete = false;
    TWebAnswer answer;
    session->StartWait(Timer1Interval);
    if (!FetchUnlessCancelled(session, post.Method, post.URL, post.Body, post.ContentType, page.URL, answer, why,
                              Cancelled)) {
      TimedOut = !Cancelled && session->TimedOut;
      return fail(why);
    }
    PageComplete = true;
    if (answer.Status >= 400) return fail("提交后的页面回答" + std::to_string(answer.Status));
    const std::string result = DecodePage(answer.Body, PageCharset(answer.ContentType, answer.Body));
    if (PageText(result).find(PostInfoAcceptedMark) == std::string::npos) return fail("回答页面中没有“信息提交成功”");
    return true;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

int PostInfoToWeb(const std::string& Address, const std::string& Text, const std::string& Version,
                  bool Visible) {
  TfrmPostInfo2Web form;
  if (Visible) {
    form.mmoInfo = Text;
    const TPostInfoShowModal& show = ShowModalHook();
    if (!show || show(form) != mrOK) return piCancelled;
  }
  bool ok;
  {
    // Nothing but the network and the pages is touched until the answer is in.
    TOutsideWait wait;
    ok = form.SubmitInfoForm(Address, Text, Version);
  }
  if (!ok) std::fprintf(stderr, "发送信息失败：%s\n", form.FailReason.c_str());
  if (form.Cancelled) return piCancelled;
  return ok ? piAccepted : piFailed;
}
