// clsCsvCell: the text mark and the quoting of a CSV cell.
#include "shell/clsCsvCell.h"

namespace {

bool StartsLikeFormula(char C) { return C == '=' || C == '+' || C == '-' || C == '@' || C == '\t' || C == '\r'; }

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// "-1", "-0.5": '-', digits, and at most one '.' with digits on both sides.
bool IsNegativeNumber(const std::string& Text) {
  // For "-0.5" the digit loop stops at the '.' (i = 2), which has a digit after it, so the result
  // is true; "-.5" fails at i == 1 and "-1." fails because nothing follows the '.'.
  if (Text.size() < 2 || Text[0] != '-') return false;
  size_t i = 1;
  while (i < Text.size() && IsDigit(Text[i])) ++i;
  if (i == 1) return false;
  if (i == Text.size()) return true;
  if (Text[i] != '.' || i + 1 == Text.size()) return false;
  for (++i; i < Text.size(); ++i)
    if (!IsDigit(Text[i])) return false;
  return true;
}

}  // namespace

bool CsvNeedsTextMark(const std::string& Text) {
  const size_t first = Text.find_first_not_of('\'');
  if (first == std::string::npos || !StartsLikeFormula(Text[first])) return false;
  // Any leading "'" forces the mark, so "'-1" is written as "''-1" and reads back unchanged; only
  // a bare "-" start is checked for a plain number.
  return first > 0 || !IsNegativeNumber(Text);
}

std::string CsvField(const std::string& Text, char Delimiter) {
  const std::string value = CsvNeedsTextMark(Text) ? "'" + Text : Text;
  // The unsigned cast keeps UTF-8 bytes (0x80 and up) from counting as blanks; only control bytes
  // and spaces at either end force quotes.
  bool quote = !value.empty() &&
               (static_cast<unsigned char>(value.front()) <= ' ' || static_cast<unsigned char>(value.back()) <= ' ');
  for (char c : value)
    if (c == Delimiter || c == '"' || c == '\n' || c == '\r') quote = true;
  if (!quote) return value;
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string CsvFieldText(const std::string& Field) {
  if (Field.empty() || Field[0] != '\'') return Field;
  const std::string rest = Field.substr(1);
  // "'=1" gives "=1", but "'abc" stays "'abc" because "abc" would never have been marked.
  return CsvNeedsTextMark(rest) ? rest : Field;
}
