// clsWebAddress: absolute http(s) addresses, and links and form actions
// resolved against the page they are on.
#include "feedback/clsWebAddress.h"

#include "shell/prg.h"

std::string TWebURL::Origin() const {
  const bool defaultPort = (Scheme == "http" && Port == 80) || (Scheme == "https" && Port == 443);
  return Scheme + "://" + Host + (defaultPort ? "" : ":" + std::to_string(Port));
}

// Each early return hands back u with Ok false, though fields already filled (Scheme, Host) may
// stay set, so callers must test Ok and not the fields.
TWebURL ParseWebURL(const std::string& URL) {
  TWebURL u;
  const std::string s = Trim(URL);
  const size_t colon = s.find("://");
  if (colon == std::string::npos) return u;
  u.Scheme = LowerCase(s.substr(0, colon));
  if (u.Scheme != "http" && u.Scheme != "https") return u;
  const size_t hostStart = colon + 3;
  size_t hostEnd = s.find_first_of("/?#", hostStart);
  if (hostEnd == std::string::npos) hostEnd = s.size();
  std::string authority = s.substr(hostStart, hostEnd - hostStart);
  // Credentials in an address are never sent.
  if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  std::string port;
  // A bracketed host keeps its brackets, and after "]" only ":port" may follow; anything else
  // leaves Ok false.
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos) return u;
    u.Host = authority.substr(0, close + 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return u;
      port = authority.substr(close + 2);
    }
  } else {
    // Without brackets the first colon splits host from port: "h:8080" gives port "8080", while
    // "h:" leaves it empty so the default applies.
    const size_t c = authority.find(':');
    u.Host = authority.substr(0, c);
    if (c != std::string::npos) port = authority.substr(c + 1);
  }
  if (u.Host.empty()) return u;
  for (char ch : u.Host)
    if (static_cast<unsigned char>(ch) <= ' ') return u;
  // The default is set first and a written port then replaces it; "h:0" or "h:x" fails the range
  // or number check and returns with Ok false.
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
  // The first entry of out is never popped, so for a path starting with "/" a ".." cannot climb
  // above the root.
  std::vector<std::string> out;
  const TArrString parts = SplitByChar(Path, '/');
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    const bool last = i + 1 == parts.size();
    if (p == ".") {
      // A trailing "." or ".." leaves an empty last segment, so the result keeps a final "/":
      // "/a/b/.." becomes "/a/".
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

// True only when a colon follows at least one character and every earlier character is
// alphanumeric, "+", "-" or "."; "mailto:x" is true, while "a/b:c" and ":x" are false.
bool HasScheme(const std::string& Ref) {
  for (size_t i = 0; i < Ref.size(); ++i) {
    const char c = Ref[i];
    if (c == ':') return i > 0;
    if (!(isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return false;
  }
  return false;
}

}  // namespace

// Backslashes become "/" and the fragment is cut before the scheme test, so a ref starting with
// two backslashes is taken as a scheme-relative one.
std::string ResolveWebURL(const std::string& Base, const std::string& Ref) {
  const TWebURL base = ParseWebURL(Base);
  std::string ref = Trim(Ref);
  for (char& c : ref)
    if (c == '\\') c = '/';
  if (const size_t hash = ref.find('#'); hash != std::string::npos) ref.erase(hash);
  // An absolute ref is parsed on its own and does not need Base; a non-http scheme yields "".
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
  // A query-only ref keeps the base path and replaces its query: base "/a/b?x" with ref "?y" gives
  // "/a/b?y".
  if (ref[0] == '?') return base.Origin() + basePath + ref;
  std::string path = ref, query;
  if (const size_t rq = ref.find('?'); rq != std::string::npos) {
    path = ref.substr(0, rq);
    query = ref.substr(rq);
  }
  // A relative path follows the base path's last "/": base "/a/b" with "c/../d" gives "/a/c/../d",
  // which becomes "/a/d".
  if (path[0] != '/') path = basePath.substr(0, basePath.rfind('/') + 1) + path;
  return base.Origin() + RemoveDotSegments(path) + query;
}
