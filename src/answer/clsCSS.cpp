// clsCSS: parsing and writing the style sheet the question pages link.
#include "answer/clsCSS.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/clsPlatformFile.h"
#include "shell/prg.h"

namespace {

const char* const CRLF = "\r\n";

// Writes Text to FileName and flushes it to the disk, or throws EInOutError
// (removing what it wrote).
void WriteWholeFile(const std::string& Text, const std::string& FileName, unsigned Mode) {
  TPlatformFile file;
  // The mode is the one Save picks: the existing style sheet's permission bits, or 0644 for a new
  // file.
  if (!file.Open(FileName, TPlatformOpen::Create, Mode))
    throw EInOutError("无法创建文件：" + FileName + "（" + std::strerror(errno) + "）");
  bool ok = file.Write(Text.data(), Text.size());
  // errno is saved right after the write, before Sync and Close can overwrite it. A failure that
  // shows up only in Sync or Close gives a message without a reason.
  const int err = ok ? 0 : errno;
  // The rename below must never expose a file whose bytes are still only in memory.
  if (ok && !file.Sync()) ok = false;
  if (!file.Close()) ok = false;
  if (!ok) {
    // The partly written file is removed before throwing, so a failed write leaves nothing behind.
    PlatformRemoveFile(FileName);
    throw EInOutError("写入文件失败：" + FileName + (err ? std::string("（") + std::strerror(err) + "）" : ""));
  }
}

}  // namespace

std::string CleanText(const std::string& Text) { return Trim(ReplaceText(Text, CRLF, "")); }

TStyleCollection ParseStyles(const std::string& Declarations) {
  TStyleCollection styles;
  for (const std::string& piece : SplitByChar(Declarations, ';')) {
    // Skips pieces with no colon, such as the blank text after the last ';' of "color:red; ".
    if (piece.find(':') == std::string::npos) continue;
    const TArrString parts = SplitByChar(piece, ':');
    TStyleRec style;
    style.Name = CleanText(parts[0]);
    style.Value = parts.size() > 1 ? CleanText(parts[1]) : std::string();
    styles.push_back(style);
  }
  return styles;
}

TRuleCollection ParseRules(const std::string& Text) {
  TRuleCollection rules;
  // Each piece runs from just after the previous '}' to the next one, so a comment between two
  // rules lands in the following rule's piece. Text after the last '}' has no '{' and is dropped.
  for (const std::string& raw : SplitByChar(Text, '}')) {
    const std::string piece = Trim(raw);
    if (piece.find('{') == std::string::npos) continue;

    TRuleRec rule;
    std::string rest = piece;
    if (piece.find("*/") != std::string::npos) {
      // A comment written just before a rule belongs to that rule.
      const TArrString parts = SplitByText(piece, "*/");
      rule.Comment = parts.empty() ? std::string() : parts[0];
      rest = parts.size() > 1 ? parts[1] : std::string();
      if (rule.Comment.find("/*") != std::string::npos) {
        const TArrString c = SplitByText(rule.Comment, "/*");
        rule.Comment = c.size() > 1 ? c[1] : std::string();
      }
    }
    const TArrString sel = SplitByChar(rest, '{');
    rule.Selector = sel.empty() ? std::string() : CleanText(sel[0]);
    // Styles stay empty when the only '{' sat inside the comment part.
    if (sel.size() > 1) rule.Styles = ParseStyles(sel[1]);
    rules.push_back(rule);
  }
  return rules;
}

std::string RulesToText(const TRuleCollection& Rules) {
  std::string all;
  for (const TRuleRec& rule : Rules) {
    std::string body;
    for (const TStyleRec& style : rule.Styles) body += "  " + style.Name + ":" + style.Value + ";" + CRLF;
    // Drops the CR LF after the last declaration, because the line break before "}" is added
    // below. One style color:red gives "sel\r\n{\r\n  color:red;\r\n}". With no styles the result
    // is "sel\r\n{\r\n\r\n}".
    if (body.size() >= 2) body.resize(body.size() - 2);
    std::string text = rule.Selector + CRLF + "{" + CRLF + body + CRLF + "}";
    if (!rule.Comment.empty()) text = "/*" + rule.Comment + "*/" + CRLF + text;
    all += text + CRLF;
  }
  // Removes the CR LF after the last rule. No rules gives "".
  if (all.size() >= 2) all.resize(all.size() - 2);
  return all;
}

void SetStyleValue(const std::string& Name, const std::string& Value, TStyleCollection& Styles) {
  for (TStyleRec& style : Styles) {
    // Only the first match changes; any later style with the same name keeps its value.
    if (SameText(style.Name, Name)) {
      style.Value = Value;
      return;
    }
  }
  Styles.push_back({Name, Value});
}

// --- TCssFile ----------------------------------------------------------------

TCssFile::TCssFile(const std::string& AFileName) {
  if (!FileExists(AFileName)) throw std::runtime_error(Format("错误：文件：%s不存在！", AFileName));
  FileName = AFileName;
  Load();
}

void TCssFile::Load() { Rules = ParseRules(LoadTextFile(FileName)); }

void TCssFile::Save() {
  const std::string text = RulesToText(Rules);
  const TPlatformFileFacts facts = PlatformFileFacts(FileName);
  const unsigned mode = facts.Exists ? facts.Mode : 0644;
  const std::string temp = TempFileName();
  WriteWholeFile(text, temp, mode);
  // errno is saved before PlatformRemoveFile can change it. The temporary file is then removed, so
  // the old style sheet stays untouched and no stale .tmp is left.
  if (!PlatformReplaceFile(temp, FileName)) {
    const int err = errno;
    PlatformRemoveFile(temp);
    throw EInOutError("写入文件失败：" + FileName + "（" + std::strerror(err) + "）");
  }
}

void TCssFile::GetRule(const std::string& Selector, TRuleRec& Rule) const {
  for (const TRuleRec& rule : Rules) {
    // Only the first rule with a matching selector is used when several share it.
    if (SameText(rule.Selector, Selector)) {
      Rule = rule;
      return;
    }
  }
}

bool TCssFile::SetRule(const TRuleRec& Rule) {
  for (TRuleRec& rule : Rules) {
    if (SameText(rule.Selector, Rule.Selector)) {
      rule = Rule;
      return true;
    }
  }
  return false;
}
