// clsIniText: reading INI lines and changing an INI text key by key.
#include "shell/clsIniText.h"

#include "shell/prg.h"

std::vector<std::string> SplitTextLines(std::string Text) {
  // A UTF-8 byte-order mark is dropped so it cannot stick to the first key or section name.
  if (Text.compare(0, 3, "\xEF\xBB\xBF") == 0) Text.erase(0, 3);
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == '\n' || c == '\r') {
      lines.push_back(std::move(cur));
      cur.clear();
      // CR LF counts as one line end, while a lone CR or LF each ends a line.
      if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  // Only a non-empty tail is added, so "a\n" gives {"a"}, while "a\n\n" gives {"a", ""}.
  if (!cur.empty()) lines.push_back(std::move(cur));
  return lines;
}

TIniLine ReadIniLine(const std::string& Line) {
  TIniLine l;
  l.Text = Trim(Line);
  if (l.Text.empty()) return l;
  if (l.Text[0] == ';') {
    l.Kind = ilkComment;
    return l;
  }
  if (l.Text[0] == '[') {
    l.Kind = ilkSection;
    const size_t close = l.Text.find(']');
    l.Closed = close != std::string::npos;
    // With "]" this takes the bytes between the brackets; without it, everything after "[".
    l.Section = Trim(l.Text.substr(1, l.Closed ? close - 1 : std::string::npos));
    if (l.Closed) l.After = Trim(l.Text.substr(close + 1));
    return l;
  }
  // The split is at the first '=', so a value may itself hold '='.
  const size_t eq = l.Text.find('=');
  if (eq == std::string::npos) {
    l.Kind = ilkOther;
    return l;
  }
  l.Kind = ilkKey;
  l.Key = Trim(l.Text.substr(0, eq));
  l.Value = Trim(l.Text.substr(eq + 1));
  return l;
}

std::string StripIniComment(const std::string& Value) {
  for (size_t p = 0; p < Value.size(); ++p)
    if (Value[p] == ';' && (p == 0 || Value[p - 1] == ' ' || Value[p - 1] == '\t')) return Value.substr(0, p);
  return Value;
}

// Unlike SplitTextLines, only LF ends a line here, one CR before it is dropped, and no byte-order
// mark is removed.
TIniLines::TIniLines(const std::string& Bytes) {
  std::string line;
  for (char c : Bytes) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines_.push_back(line);
}

// A "[" line without "]" does not end a section, so Write and FindSection treat it as an ordinary
// line.
static bool IsSectionLine(const TIniLine& L) { return L.Kind == ilkSection && L.Closed; }

void TIniLines::Write(const std::string& Section, const std::string& Key, const std::string& Value) {
  const std::string entry = Key + "=" + Value;
  const size_t sec = FindSection(Section);
  if (sec == lines_.size()) {
    // A blank line separates the new section from a non-blank last line.
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.push_back("");
    lines_.push_back("[" + Section + "]");
    lines_.push_back(entry);
    return;
  }
  size_t end = sec + 1;
  while (end < lines_.size() && !IsSectionLine(ReadIniLine(lines_[end]))) ++end;
  // New keys go after the section's last non-blank line, so blank lines before the next header
  // stay after the insert.
  size_t lastUsed = sec;
  for (size_t i = sec + 1; i < end; ++i) {
    const TIniLine l = ReadIniLine(lines_[i]);
    if (l.Kind == ilkBlank) continue;
    lastUsed = i;
    // Only the first matching key is replaced; later duplicates are left as they are.
    if (l.Kind == ilkKey && SameText(l.Key, Key)) {
      lines_[i] = entry;
      return;
    }
  }
  lines_.insert(lines_.begin() + static_cast<long>(lastUsed) + 1, entry);
}

std::string TIniLines::Text() const {
  std::string out;
  // Every line, including the last, gets CR LF, whatever ends the input had.
  for (const std::string& l : lines_) out += l + "\r\n";
  return out;
}

// The first closed header whose name matches in any case wins.
size_t TIniLines::FindSection(const std::string& Section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const TIniLine l = ReadIniLine(lines_[i]);
    if (IsSectionLine(l) && SameText(l.Section, Section)) return i;
  }
  return lines_.size();
}
