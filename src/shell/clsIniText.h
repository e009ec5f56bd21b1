// clsIniText: INI texts as the program reads and writes them: the bank
// sources (bank.ini) and the export of error reports. Works on the text's
// bytes: section names and keys are ASCII, and neither UTF-8 nor GBK uses
// '=', '[', ']' or ';' inside a character.
#pragma once

#include <string>
#include <vector>

/// The lines of a text, without their ends (LF, CR LF or CR); a leading
/// UTF-8 byte-order mark is dropped, a last empty line is not a line.
std::vector<std::string> SplitTextLines(std::string Text);

enum TIniLineKind { ilkBlank, ilkComment, ilkSection, ilkKey, ilkOther };

/// How one line reads. Blanks are bytes <= ' ' (Trim).
struct TIniLine {
  TIniLineKind Kind = ilkBlank;
  std::string Text;  // the line, trimmed
  // ilkSection ("[" first): the text between the brackets, trimmed; Closed
  // is false without "]", and After is what follows "]", trimmed.
  std::string Section;
  bool Closed = false;
  std::string After;
  // ilkKey ("Key = Value"): both trimmed; the value as written, comment
  // included (StripIniComment).
  std::string Key;
  std::string Value;
};
/// ";" first is a comment; "[" first a section header; a line with "=" a
/// key; anything else ilkOther.
TIniLine ReadIniLine(const std::string& Line);

/// Value without a trailing comment: from a ";" that starts the value or
/// follows a blank or tab.
std::string StripIniComment(const std::string& Value);

/// An INI text changed key by key: a key (any case) is replaced where it
/// stands, a missing key goes after the last line of its section and a
/// missing section at the end, so the rest of the text stays as it was.
class TIniLines {
 public:
  explicit TIniLines(const std::string& Bytes);
  void Write(const std::string& Section, const std::string& Key, const std::string& Value);
  /// Every line followed by CR LF.
  std::string Text() const;

 private:
  std::vector<std::string> lines_;
  size_t FindSection(const std::string& Section) const;  // lines_.size() when none
};
