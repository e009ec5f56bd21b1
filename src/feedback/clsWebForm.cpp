// clsWebForm: the publisher's report page read with libxml2's HTML parser:
// its text, and the
// submission a browser sends when the report's fields are filled and "Add"
// is clicked.
#include "feedback/clsWebForm.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <vector>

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

// The page as the parser takes it: line breaks as LF and every byte that is
// not UTF-8 (and NUL) as U+FFFD, as a browser reads its input stream.
std::string CleanInput(const std::string& Html) {
  std::string out;
  out.reserve(Html.size());
  size_t i = 0;
  while (i < Html.size()) {
    const char c = Html[i];
    if (c == '\r') {
      out += '\n';
      i += i + 1 < Html.size() && Html[i + 1] == '\n' ? 2 : 1;
      continue;
    }
    if (c == '\0') {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
      ++i;
      continue;
    }
    size_t bad = 0;
    const size_t n = std::min<size_t>(4, Html.size() - i);
    std::string piece = Html.substr(i, n);
    if (IsValidUtf8(piece, &bad) || bad > 0) {
      // The character at i is whole; copy it.
      const unsigned char b = static_cast<unsigned char>(c);
      const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      out.append(Html, i, len);
      i += len;
      continue;
    }
    out += "\xEF\xBF\xBD";
    ++i;
  }
  return out;
}

// Markers put into the page before parsing, so the tree knows which form a
// browser's form element pointer held when each control was read (see
// MarkFormPointers).
const char kFormMark[] = "data-lorvane-form";
const char kOwnerMark[] = "data-lorvane-owner";

bool NameChar(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':'; }

// The page with the form element pointer of a browser's parser written into
// it: the form start tag that sets the pointer gets kFormMark="k", and each
// control read while it is set gets kOwnerMark="k"; "</form>" clears it, and
// a form start tag while it is set is ignored. A browser keeps a control in
// its form this way even where the tree does not hold the control inside
// the form (a form that a table cell or a misnested tag closed early).
std::string MarkFormPointers(const std::string& Html) {
  static const char* const rawText[] = {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"};
  static const char* const controls[] = {"input", "select", "textarea", "button"};
  std::string out;
  out.reserve(Html.size() + Html.size() / 8);
  int forms = 0, pointer = 0;
  size_t i = 0;
  while (i < Html.size()) {
    const size_t lt = Html.find('<', i);
    if (lt == std::string::npos || lt + 1 >= Html.size()) break;
    out.append(Html, i, lt - i);
    i = lt;
    if (Html.compare(i, 4, "<!--") == 0) {
      const size_t e = Html.find("-->", i + 4);
      const size_t end = e == std::string::npos ? Html.size() : e + 3;
      out.append(Html, i, end - i);
      i = end;
      continue;
    }
    if (Html[i + 1] == '!' || Html[i + 1] == '?') {
      const size_t e = Html.find('>', i);
      const size_t end = e == std::string::npos ? Html.size() : e + 1;
      out.append(Html, i, end - i);
      i = end;
      continue;
    }
    const bool closing = Html[i + 1] == '/';
    size_t n = i + (closing ? 2 : 1);
    if (n >= Html.size() || !isalpha(static_cast<unsigned char>(Html[n]))) {
      out += '<';
      ++i;
      continue;
    }
    size_t e = n;
    while (e < Html.size() && NameChar(Html[e])) ++e;
    const std::string name = LowerCase(Html.substr(n, e - n));
    // The end of the tag: the first ">" outside a quoted value.
    size_t end = e;
    char quote = 0;
    for (; end < Html.size(); ++end) {
      const char c = Html[end];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        // Only a quote that opens a value counts.
        size_t k = end;
        while (k > e && (Html[k - 1] == ' ' || Html[k - 1] == '\t' || Html[k - 1] == '\n')) --k;
        if (k > e && Html[k - 1] == '=') quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (end < Html.size()) ++end;
    std::string mark;
    if (closing) {
      if (name == "form") pointer = 0;
    } else if (name == "form") {
      if (pointer == 0) {
        pointer = ++forms;
        mark = std::string(" ") + kFormMark + "=\"" + std::to_string(pointer) + "\"";
      }
    } else if (pointer != 0) {
      for (const char* c : controls)
        if (name == c) mark = std::string(" ") + kOwnerMark + "=\"" + std::to_string(pointer) + "\"";
    }
    out.append(Html, i, e - i);
    out += mark;
    out.append(Html, e, end - e);
    i = end;
    if (closing) continue;
    for (const char* r : rawText) {
      if (name != r) continue;
      // The text up to the element's end tag is no markup.
      size_t close = i;
      while (true) {
        close = PosText("</" + name, Html, close);
        if (close == std::string::npos) break;
        const size_t after = close + 2 + name.size();
        if (after >= Html.size() || !NameChar(Html[after])) break;
        close = after;
      }
      const size_t stop = close == std::string::npos ? Html.size() : close;
      out.append(Html, i, stop - i);
      i = stop;
      break;
    }
  }
  if (i < Html.size()) out.append(Html, i, std::string::npos);
  return out;
}

// A parsed page, freed with it.
class THtmlDoc {
 public:
  explicit THtmlDoc(const std::string& Html) {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
    const std::string clean = CleanInput(Html);
    doc_ = htmlReadMemory(
        clean.data(), static_cast<int>(clean.size()), nullptr, "UTF-8",
        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC);
  }
  ~THtmlDoc() {
    if (doc_) xmlFreeDoc(doc_);
  }
  THtmlDoc(const THtmlDoc&) = delete;
  THtmlDoc& operator=(const THtmlDoc&) = delete;
  xmlNode* Root() const { return reinterpret_cast<xmlNode*>(doc_); }

 private:
  htmlDocPtr doc_ = nullptr;
};

bool IsElement(const xmlNode* N, const char* Tag) {
  return N && N->type == XML_ELEMENT_NODE && N->name && xmlStrcasecmp(N->name, BAD_CAST Tag) == 0;
}

const xmlAttr* FindAttr(const xmlNode* N, const char* Name) {
  if (!N || N->type != XML_ELEMENT_NODE) return nullptr;
  for (const xmlAttr* a = N->properties; a; a = a->next)
    if (a->name && xmlStrcasecmp(a->name, BAD_CAST Name) == 0) return a;
  return nullptr;
}

std::string Attr(const xmlNode* N, const char* Name, bool* Present = nullptr) {
  const xmlAttr* a = FindAttr(N, Name);
  if (Present) *Present = a != nullptr;
  if (!a || !a->children) return "";
  xmlChar* v = xmlNodeListGetString(N->doc, a->children, 1);
  std::string s = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return s;
}

bool HasAttr(const xmlNode* N, const char* Name) { return FindAttr(N, Name) != nullptr; }

void CollectElements(xmlNode* N, std::vector<xmlNode*>& Out) {
  for (xmlNode* k = N->children; k; k = k->next) {
    if (k->type != XML_ELEMENT_NODE) continue;
    Out.push_back(k);
    CollectElements(k, Out);
  }
}

// Elements whose first line break right after the start tag is no text.
bool DropsFirstNewline(const xmlNode* N) {
  return IsElement(N, "textarea") || IsElement(N, "pre") || IsElement(N, "listing");
}

void CollectText(const xmlNode* N, std::string& Out) {
  for (const xmlNode* k = N->children; k; k = k->next) {
    switch (k->type) {
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE: {
        const char* t = k->content ? reinterpret_cast<const char*>(k->content) : "";
        if (k == N->children && DropsFirstNewline(N) && *t == '\n') ++t;
        Out += t;
        break;
      }
      case XML_ELEMENT_NODE:
        if (IsElement(k, "script") || IsElement(k, "style") || IsElement(k, "noscript") || IsElement(k, "template"))
          break;
        CollectText(k, Out);
        break;
      default: break;
    }
  }
}

std::string TextOf(const xmlNode* N) {
  std::string s;
  CollectText(N, s);
  return s;
}

// document.all(Name): the first element whose id or name is Name, ignoring case.
xmlNode* FindByIdOrName(const std::vector<xmlNode*>& All, const std::string& Name) {
  for (xmlNode* n : All) {
    bool hasId = false, hasName = false;
    const std::string id = Attr(n, "id", &hasId);
    const std::string name = Attr(n, "name", &hasName);
    if ((hasId && SameText(id, Name)) || (hasName && SameText(name, Name))) return n;
  }
  return nullptr;
}

// The form a control belongs to, as a browser finds it: the form its form
// attribute names (none when that names no form), else the form around it,
// else the form the parser's form element pointer held when it was read.
// Only a tree read from MarkFormPointers' output has its forms marked.
xmlNode* OwnerForm(const xmlNode* N, const std::vector<xmlNode*>& All) {
  if (!N) return nullptr;
  bool hasForm = false;
  const std::string formId = Attr(N, "form", &hasForm);
  if (hasForm) {
    for (xmlNode* n : All)
      if (Attr(n, "id") == formId) return IsElement(n, "form") ? n : nullptr;
    return nullptr;
  }
  // A form start tag read while another form is open makes no form.
  for (xmlNode* p = N->parent; p; p = p->parent)
    if (IsElement(p, "form") && HasAttr(p, kFormMark)) return p;
  bool marked = false;
  const std::string owner = Attr(N, kOwnerMark, &marked);
  if (!marked) return nullptr;
  for (xmlNode* n : All)
    if (IsElement(n, "form") && Attr(n, kFormMark) == owner) return n;
  return nullptr;
}

bool IsInside(const xmlNode* N, const xmlNode* Ancestor) {
  for (const xmlNode* p = N->parent; p; p = p->parent)
    if (p == Ancestor) return true;
  return false;
}

std::string InputType(const xmlNode* N) {
  bool present = false;
  const std::string t = LowerCase(Trim(Attr(N, "type", &present)));
  return present && !t.empty() ? t : "text";
}

bool IsSubmitButton(const xmlNode* N) {
  if (IsElement(N, "input")) {
    const std::string t = InputType(N);
    return t == "submit" || t == "image";
  }
  if (IsElement(N, "button")) {
    bool present = false;
    const std::string t = LowerCase(Trim(Attr(N, "type", &present)));
    return !present || t.empty() || t == "submit";
  }
  return false;
}

// An option's value: its value attribute, else its text with spaces collapsed.
std::string OptionValue(const xmlNode* N) {
  bool present = false;
  const std::string v = Attr(N, "value", &present);
  if (present) return v;
  std::string out;
  for (const std::string& w : SplitByChar(TextOf(N), ' '))
    if (!Trim(w).empty()) out += (out.empty() ? "" : " ") + Trim(w);
  return out;
}

bool Disabled(const xmlNode* N) {
  if (HasAttr(N, "disabled")) return true;
  // A control inside a disabled fieldset is disabled too.
  for (const xmlNode* p = N->parent; p; p = p->parent)
    if (IsElement(p, "fieldset") && HasAttr(p, "disabled")) return true;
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
  THtmlDoc doc(Html);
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
  THtmlDoc doc(MarkFormPointers(Html));
  if (!doc.Root()) {
    Why = "页面无法解析";
    return false;
  }
  std::vector<xmlNode*> all;
  CollectElements(doc.Root(), all);
  xmlNode* info = FindByIdOrName(all, "Info");
  xmlNode* version = FindByIdOrName(all, "Version");
  xmlNode* add = FindByIdOrName(all, "Add");
  if (!info || !version || !add) {
    Why = "页面缺少元素Info、Version或Add";
    return false;
  }
  xmlNode* form = OwnerForm(add, all);
  if (!form) form = OwnerForm(info, all);
  if (!form) {
    Why = "页面的Add不在表单中";
    return false;
  }

  // Where the form goes.
  std::string base = PageURL;
  for (xmlNode* n : all)
    if (IsElement(n, "base") && HasAttr(n, "href")) {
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
  for (xmlNode* n : all) {
    const bool input = IsElement(n, "input"), textarea = IsElement(n, "textarea"), select = IsElement(n, "select"),
               button = IsElement(n, "button");
    if (!input && !textarea && !select && !button) continue;
    if (OwnerForm(n, all) != form || Disabled(n)) continue;
    const std::string name = Attr(n, "name");
    if (input) {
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
    } else if (textarea) {
      if (name.empty()) continue;
      entries.push_back({name, NormaliseNewlines(n == info ? Info : n == version ? Version : TextOf(n))});
    } else if (select) {
      if (name.empty()) continue;
      std::vector<xmlNode*> options;
      for (xmlNode* o : all)
        if (IsElement(o, "option") && IsInside(o, n)) options.push_back(o);
      bool any = false;
      for (xmlNode* o : options)
        if (HasAttr(o, "selected") && !Disabled(o)) {
          entries.push_back({name, OptionValue(o)});
          any = true;
          if (!HasAttr(n, "multiple")) break;
        }
      if (!any && !HasAttr(n, "multiple"))
        for (xmlNode* o : options)
          if (!Disabled(o)) {
            entries.push_back({name, OptionValue(o)});
            break;
          }
    } else if (button) {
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
