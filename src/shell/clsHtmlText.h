// clsHtmlText: a text put into a page as text, never as markup. Texts of the
// bank, of the learner and of the system (names, versions, paths, messages)
// all reach pages through it.
#pragma once

#include <string>

/// Text with & < > " written as their character references, so that it
/// shows as typed inside an element or a quoted attribute.
inline std::string HtmlText(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (char c : Text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}
