// clsWebAddress: absolute http(s) addresses, and links and form actions
// resolved against the page they are on, as a browser resolves them.
#pragma once

#include <string>

/// An absolute http(s) address split up; Ok false for anything else.
struct TWebURL {
  bool Ok = false;
  std::string Scheme;  // "http" or "https", lower case
  std::string Host;    // as written (brackets of an IPv6 address kept)
  int Port = 0;        // the scheme's default when none is written
  std::string Target;  // path and query, at least "/"; no fragment
  /// scheme://host[:port] as the HTTP client wants it.
  std::string Origin() const;
  std::string ToString() const { return Origin() + Target; }
};
TWebURL ParseWebURL(const std::string& URL);
/// Ref resolved against the absolute address Base, as a link or a form's
/// action is; the fragment is dropped. "" when the result is not http(s).
std::string ResolveWebURL(const std::string& Base, const std::string& Ref);
