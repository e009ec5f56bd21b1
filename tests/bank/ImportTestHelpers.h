// ImportTestHelpers: imported questions and faults as short texts, so the
// tables of the import tests read like the files they come from.
#pragma once

#include <string>
#include <vector>

#include "bank/clsBankImport.h"

/// One question in one line: "TYPE subject/chapter[@style] [src:…] Q:… Case:…
/// A:… … =ANSWER #EXPLAIN" and each item as " {Q:… A:… =ANSWER #EXPLAIN}";
/// empty parts left out, CR LF shown as "¶".
inline std::string DescribeImport(const TImportQuestion& q) {
  auto text = [](std::string s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s.compare(i, 2, "\r\n") == 0) {
        out += "¶";
        ++i;
      } else {
        out += s[i];
      }
    }
    return out;
  };
  auto part = [&](std::string& out, const std::string& tag, const std::string& v) {
    if (!v.empty()) out += " " + tag + text(v);
  };
  auto options = [&](std::string& out, const std::string o[]) {
    for (int i = 0; i < BankOptionCount; ++i) part(out, std::string(1, char('A' + i)) + ":", o[i]);
  };
  std::string out = std::string(ImportTypeNames[q.Q.Type]) + " " + q.Subject + "/" + q.Chapter;
  if (!q.Style.empty()) out += "@" + q.Style;
  part(out, "src:", q.Source);
  part(out, "Q:", q.Q.Q);
  part(out, "Case:", q.Q.Case);
  options(out, q.Q.Options);
  part(out, "=", q.Q.Answer);
  part(out, "#", q.Q.Explain);
  for (const TBankItem& it : q.Q.Items) {
    std::string item;
    part(item, "Q:", it.Q);
    options(item, it.Options);
    part(item, "=", it.Answer);
    part(item, "#", it.Explain);
    out += " {" + item.substr(item.empty() ? 0 : 1) + "}";
  }
  return out;
}

inline std::vector<std::string> DescribeImports(const TImportSet& s) {
  std::vector<std::string> out;
  for (const auto& q : s.Questions) out.push_back(DescribeImport(q));
  return out;
}

inline std::vector<std::string> FormatFaults(const TBankFaults& f) {
  std::vector<std::string> out;
  for (const auto& x : f) out.push_back(FormatBankFault(x));
  return out;
}
