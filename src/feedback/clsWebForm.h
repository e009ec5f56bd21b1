// clsWebForm: the publisher's report page read as a browser reads it: its
// text, and the submission a browser sends when the report's fields are
// filled and "Add" is clicked.
#pragma once

#include <string>

/// The text of the page (UTF-8) as its document element's innerText holds
/// it: every text node outside script, style, noscript and template.
std::string PageText(const std::string& Html);

/// A form submission ready to send.
struct TWebFormPost {
  std::string Method;       // "GET" or "POST"
  std::string URL;          // absolute; for GET with the data as its query
  std::string ContentType;  // POST only
  std::string Body;         // POST only
};

/// The form submission that filling "Info" with Info and "Version" with
/// Version (UTF-8) and clicking "Add" sends from the page Html (UTF-8) at
/// PageURL whose charset is Charset. The elements are found by id or name,
/// ignoring case, the first in document order. The form is the one holding
/// "Add" (else the one holding "Info"); its fields are sent as a browser
/// would: names and values in the form's accept-charset or the page's
/// charset (characters it cannot hold as "&#N;"), urlencoded or multipart.
/// False with Why when an element or the form is missing or the action is
/// not an http(s) address.
bool BuildInfoFormPost(const std::string& Html, const std::string& PageURL, const std::string& Charset,
                       const std::string& Info, const std::string& Version, TWebFormPost& Post, std::string& Why);

/// application/x-www-form-urlencoded bytes: alphanumerics and "*-._" kept,
/// a space as "+", everything else as %XX.
std::string FormUrlEncode(const std::string& Bytes);
