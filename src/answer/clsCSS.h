// clsCSS: the style sheet css/main.css as a list of rules (selector,
// declarations, comment), read and written whole. The display settings live
// in its .TestBody rule.
#pragma once

#include <string>
#include <vector>

/// One declaration: property name and value as written.
struct TStyleRec {
  std::string Name;
  std::string Value;
};
using TStyleCollection = std::vector<TStyleRec>;

/// One rule; Comment is the text of the comment written just before it ("" if none).
struct TRuleRec {
  std::string Selector;
  TStyleCollection Styles;
  std::string Comment;
};
using TRuleCollection = std::vector<TRuleRec>;

/// Removes every CR LF pair, then trims bytes <= ' ' at both ends.
std::string CleanText(const std::string& Text);
/// The declarations of one rule body ("color:red; font-size:12px"). Pieces
/// without ":" are skipped; a value holding ":" keeps only its part before it.
TStyleCollection ParseStyles(const std::string& Declarations);
/// The rules of a style sheet, in file order. Text outside rules is dropped.
TRuleCollection ParseRules(const std::string& Text);
/// The normalised layout of Rules: "/*comment*/", selector, "{", one
/// "  name:value;" line per style, "}", lines ending in CR LF, no line break
/// after the last "}".
std::string RulesToText(const TRuleCollection& Rules);
/// Sets the value of the first style named Name (ASCII case ignored), or
/// appends the style when there is none.
void SetStyleValue(const std::string& Name, const std::string& Value, TStyleCollection& Styles);

class TCssFile {
 public:
  /// Throws std::runtime_error "错误：文件：%s不存在！" when FileName is not a
  /// file; otherwise loads it (EInOutError when it cannot be read).
  explicit TCssFile(const std::string& AFileName);

  /// Reads the file again into Rules.
  void Load();
  /// Writes RulesToText(Rules) over the file. The text goes to TempFileName()
  /// first and is then renamed over the file, so a failed write (EInOutError)
  /// leaves the old style sheet as it was.
  void Save();
  /// The first rule whose selector equals Selector (ASCII case ignored) is
  /// copied into Rule; without one Rule is left as it was.
  void GetRule(const std::string& Selector, TRuleRec& Rule) const;
  /// Replaces the first rule whose selector equals Rule.Selector (ASCII case
  /// ignored) as a whole; false (and nothing changes) when there is none.
  bool SetRule(const TRuleRec& Rule);

  /// Where Save writes before the rename: FileName + ".tmp".
  std::string TempFileName() const { return FileName + ".tmp"; }

  std::string FileName;
  TRuleCollection Rules;
};
