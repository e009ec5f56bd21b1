// clsWebForm: the publisher's report page read with gumbo: its text, and the
// submission a browser sends when the report's fields are filled and "Add"
// is clicked.
#include "feedback/clsWebForm.h"

#include <gumbo.h>

#include <random>

#include "feedback/clsWebAddress.h"
#include "feedback/clsWebCharset.h"
#include "shell/prg.h"

namespace {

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

class TGumboDoc {
 public:
  explicit TGumboDoc(const std::string& Html)
      : out_(gumbo_parse_with_options(&kGumboDefaultOptions, Html.data(), Html.size())) {}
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
    case GUMBO_NODE_CDATA: Out += N->v.text.text; return;
    case GUMBO_NODE_DOCUMENT:
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
      if (N->type != GUMBO_NODE_DOCUMENT) {
        const GumboTag t = N->v.element.tag;
        if (t == GUMBO_TAG_SCRIPT || t == GUMBO_TAG_STYLE || t == GUMBO_TAG_NOSCRIPT || t == GUMBO_TAG_TEMPLATE) return;
      }
      const GumboVector& kids = N->type == GUMBO_NODE_DOCUMENT ? N->v.document.children : N->v.element.children;
      for (unsigned i = 0; i < kids.length; ++i) CollectText(static_cast<const GumboNode*>(kids.data[i]), Out);
      return;
    }
    default: return;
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
  const std::string t = LowerCase(Trim(Attr(N, "type", &present)));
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
    const std::string t = LowerCase(Trim(Attr(N, "type", &present)));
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
    if (p->type == GUMBO_NODE_ELEMENT && p->v.element.tag == GUMBO_TAG_FIELDSET && HasAttr(p, "disabled")) return true;
  return false;
}

std::string MultipartName(const std::string& Name) {
  std::string out;
  for (char c : Name) {
    if (c == '"') out += "%22";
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
    if (isalnum(c) && c < 0x80) out += static_cast<char>(c);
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
                       const std::string& Info, const std::string& Version, TWebFormPost& Post, std::string& Why) {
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
  const std::string enctype = LowerCase(Trim(Attr(form, "enctype")));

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
  for (const auto& e : entries)
    data += (data.empty() ? "" : "&") + FormUrlEncode(e.first) + "=" + FormUrlEncode(e.second);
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
