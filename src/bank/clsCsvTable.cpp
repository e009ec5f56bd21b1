// clsCsvTable: reading the records of delimited text.
#include "bank/clsCsvTable.h"

// Reads one record per outer pass and one field per inner pass, moving p through Text and counting
// line at each break outside or inside quotes, so each record's Line is where it starts.
std::vector<TCsvRecord> ParseCsv(const std::string& Text, char Delimiter, const std::string& File,
                                 TBankFaults& Faults) {
  std::vector<TCsvRecord> records;
  const size_t n = Text.size();
  size_t p = 0;
  int line = 1;
  while (p < n) {
    // A line that is entirely empty holds no record.
    if (Text[p] == '\n' || Text[p] == '\r') {
      // CR LF is one break: the CR is skipped here and the LF below, so line grows once.
      if (Text[p] == '\r' && p + 1 < n && Text[p + 1] == '\n') ++p;
      ++p;
      ++line;
      continue;
    }
    TCsvRecord rec;
    rec.Line = line;
    bool dropped = false;
    while (!dropped) {
      std::string field;
      if (p < n && Text[p] == '"') {
        // Kept so an unclosed quote is reported at the line it opened, not at the file's end.
        const int openLine = line;
        ++p;
        bool closed = false;
        while (p < n) {
          char c = Text[p];
          if (c == '"') {
            // A doubled quote stays in the field as one: "a""b" gives a"b.
            if (p + 1 < n && Text[p + 1] == '"') {
              field += '"';
              p += 2;
              continue;
            }
            ++p;
            closed = true;
            break;
          }
          // A lone CR counts a line; the CR of a CR LF does not, since the LF after it does.
          if (c == '\n') ++line;
          else if (c == '\r' && !(p + 1 < n && Text[p + 1] == '\n'))
            ++line;
          field += c;
          ++p;
        }
        if (!closed) {
          Faults.push_back({File, openLine, "", "这里开始的引号直到文件末尾都没有结束"});
          dropped = true;
          // The unclosed field swallowed the rest of the text, so p = n also ends the outer loop.
          p = n;
          break;
        }
        // Only a delimiter or the end of the record may follow the closing quote.
        if (p < n && Text[p] != Delimiter && Text[p] != '\n' && Text[p] != '\r') {
          // Only the first such field of a record is reported; later ones just mark it Bad.
          if (!rec.Bad)
            Faults.push_back({File, line, "",
                              "第" + std::to_string(rec.Fields.size() + 1) +
                                  "个字段的结束引号后面还有文字（引号里的引号要写两次：\"\"）"});
          rec.Bad = true;
          while (p < n && Text[p] != Delimiter && Text[p] != '\n' && Text[p] != '\r') field += Text[p++];
        }
      } else {
        while (p < n && Text[p] != Delimiter && Text[p] != '\n' && Text[p] != '\r') field += Text[p++];
      }
      rec.Fields.push_back(std::move(field));
      // Text ending right after a field closes the record with no line break.
      if (p >= n) break;
      if (Text[p] == Delimiter) {
        ++p;  // the next field, empty when a line break or the end follows
        continue;
      }
      if (Text[p] == '\r' && p + 1 < n && Text[p + 1] == '\n') ++p;
      ++p;
      ++line;
      break;
    }
    if (!dropped) records.push_back(std::move(rec));
  }
  return records;
}
