// clsImportCsv: the rows of a question spreadsheet.
#include "bank/clsImportCsv.h"

#include <map>

#include "bank/clsCsvTable.h"
#include "bank/clsImportText.h"
#include "shell/prg.h"

const char* const CsvColumnHeaders[CsvColumnCount] = {"题型",     "题型名称", "来源",  "科目",  "章节",    "组号",
                                                      "共用题干", "题干",     "选项A", "选项B", "选项C",   "选项D",
                                                      "选项E",    "选项F",    "答案",  "解析",  "共用解析"};

int CsvColumnOf(const std::string& Header) {
  static const std::vector<std::pair<const char*, int>> names = {{"type", ccType},
                                                                 {"类型", ccType},
                                                                 {"style", ccStyle},
                                                                 {"题型名", ccStyle},
                                                                 {"source", ccSource},
                                                                 {"subject", ccSubject},
                                                                 {"chapter", ccChapter},
                                                                 {"group", ccGroup},
                                                                 {"分组", ccGroup},
                                                                 {"case", ccCase},
                                                                 {"shared stem", ccCase},
                                                                 {"材料", ccCase},
                                                                 {"stem", ccStem},
                                                                 {"question", ccStem},
                                                                 {"题目", ccStem},
                                                                 {"answer", ccAnswer},
                                                                 {"explanation", ccExplain},
                                                                 {"explain", ccExplain},
                                                                 {"group explanation", ccGroupExplain}};
  std::string h = Trim(Header);
  for (int c = 0; c < CsvColumnCount; ++c)
    if (h == CsvColumnHeaders[c]) return c;
  for (const auto& [name, col] : names)
    if (SameText(h, name)) return col;
  // Options: "A", "option A", "选项A", "A选项".
  for (int o = 0; o < BankOptionCount; ++o) {
    const std::string L(1, static_cast<char>('A' + o));
    if (SameText(h, L) || SameText(h, "option " + L) || SameText(h, "选项" + L) || SameText(h, L + "选项"))
      return ccA + o;
  }
  return -1;
}

namespace {

struct TRow {
  int Line = 0;
  std::string V[CsvColumnCount];
};

// A group being put together from its rows.
struct TGroup {
  TImportQuestion Q;
  std::map<int, int> FirstLine;  // column -> line of the row that gave its group value
  bool Bad = false;
};

std::string Cell(const TCsvRecord& r, int index) {
  if (index < 0 || index >= static_cast<int>(r.Fields.size())) return "";
  // The text mark a spreadsheet export puts before formula-like text comes off.
  return CrLfBreaks(Trim(CsvFieldText(r.Fields[index])));
}

// A true/false answer as written by hand, as a letter of the two options.
std::string TrueFalseLetter(const std::string& answer, const std::string options[]) {
  for (int o = 0; o < 2; ++o)
    if (!options[o].empty() && answer == options[o]) return std::string(1, static_cast<char>('A' + o));
  for (const char* yes : {"对", "正确", "是", "√", "T", "TRUE", "Y", "YES"})
    if (SameText(answer, yes)) return "A";
  for (const char* no : {"错", "错误", "否", "×", "F", "FALSE", "N", "NO"})
    if (SameText(answer, no)) return "B";
  return NormalizeAnswerLetters(answer);
}

// A single-choice answer: a letter, or the very text of one option.
std::string ChoiceLetters(const std::string& answer, const std::string options[]) {
  for (int o = 0; o < BankOptionCount; ++o)
    if (!options[o].empty() && answer == options[o] && answer.size() > 1)
      return std::string(1, static_cast<char>('A' + o));
  return NormalizeAnswerLetters(answer);
}

}  // namespace

void ReadImportCsv(const std::string& Text, char Delimiter, const std::string& File, TImportSet& Set) {
  // A header with tabs and no comma is a TSV file whatever it was called.
  if (Delimiter == ',') {
    const std::string first = Text.substr(0, Text.find_first_of("\r\n"));
    if (first.find('\t') != std::string::npos && first.find(',') == std::string::npos) Delimiter = '\t';
  }
  TBankFaults parse;
  std::vector<TCsvRecord> records = ParseCsv(Text, Delimiter, File, parse);
  for (auto& f : parse) Set.Faults.push_back(f);
  ReadImportRows(records, File, Set);
}

void ReadImportRows(const std::vector<TCsvRecord>& records, const std::string& File, TImportSet& Set) {
  if (records.empty()) {
    Set.Faults.push_back({File, 0, "", "no header row (the file is empty)"});
    return;
  }

  // The header.
  const TCsvRecord& head = records.front();
  int index[CsvColumnCount];
  for (int& i : index) i = -1;
  bool headerOk = !head.Bad;
  for (size_t i = 0; i < head.Fields.size(); ++i) {
    const std::string h = Trim(head.Fields[i]);
    if (h.empty()) continue;
    const int c = CsvColumnOf(h);
    if (c < 0) {
      Set.Faults.push_back({File, head.Line, "",
                            "unknown column \"" + h +
                                "\" (题型, 题型名称, 来源, 科目, 章节, 组号, 共用题干, 题干, "
                                "选项A…选项F, 答案, 解析, 共用解析, or their English names)"});
      headerOk = false;
    } else if (index[c] >= 0) {
      Set.Faults.push_back({File, head.Line, "", "column \"" + h + "\" given twice"});
      headerOk = false;
    } else {
      index[c] = static_cast<int>(i);
    }
  }
  for (int c : {ccType, ccSubject, ccChapter, ccStem, ccAnswer})
    if (index[c] < 0) {
      Set.Faults.push_back({File, head.Line, "", std::string("the header has no column ") + CsvColumnHeaders[c]});
      headerOk = false;
    }
  if (!headerOk) {
    Set.Rejected += static_cast<int>(records.size()) - 1;
    return;
  }

  // The rows, in order; groups gathered by subject, chapter and group value.
  struct TEntry {
    bool IsGroup;
    size_t Index;
  };
  std::vector<TEntry> order;
  std::vector<TImportQuestion> singles;
  std::vector<bool> singleBad;
  std::vector<TGroup> groups;
  std::map<std::string, size_t> groupOf;  // key -> index in groups

  for (size_t r = 1; r < records.size(); ++r) {
    const TCsvRecord& rec = records[r];
    TRow row;
    row.Line = rec.Line;
    bool blank = true;
    for (int c = 0; c < CsvColumnCount; ++c) {
      row.V[c] = Cell(rec, index[c]);
      if (!row.V[c].empty()) blank = false;
    }
    if (blank && !rec.Bad) continue;
    bool bad = rec.Bad;
    for (size_t i = 0; i < rec.Fields.size(); ++i) {
      bool known = false;
      for (int c = 0; c < CsvColumnCount; ++c) known = known || index[c] == static_cast<int>(i);
      if (!known && !Trim(rec.Fields[i]).empty()) {
        Set.Faults.push_back({File, rec.Line, "", "field " + std::to_string(i + 1) + " has no column in the header"});
        bad = true;
        break;
      }
    }
    ATestStyleType type = ATEST;
    if (!ImportTypeOf(row.V[ccType], type)) {
      Set.Faults.push_back({File, rec.Line, "",
                            row.V[ccType].empty() ? std::string("missing type")
                                                  : "unknown type \"" + row.V[ccType] +
                                                        "\" (单选题, 多选题, 判断题, 填空题, 简答题, 案例题, 配伍题)"});
      bad = true;
    }
    const bool group = type == A3TEST || type == BTEST;
    if (!bad && !group && !row.V[ccGroup].empty()) {
      Set.Faults.push_back({File, rec.Line, "",
                            "a group value is only for " + std::string(ImportTypeNames[A3TEST]) + " and " +
                                ImportTypeNames[BTEST] + " rows"});
      bad = true;
    }
    if (!bad && !group && !row.V[ccGroupExplain].empty()) {
      Set.Faults.push_back({File, rec.Line, "", "a shared explanation is only for group rows"});
      bad = true;
    }

    if (!group) {
      TImportQuestion q;
      q.File = File;
      q.Line = rec.Line;
      q.Source = row.V[ccSource];
      q.Subject = row.V[ccSubject];
      q.Chapter = row.V[ccChapter];
      q.Style = row.V[ccStyle];
      q.Q.Type = type;
      q.Q.Q = row.V[ccStem];
      q.Q.Case = row.V[ccCase];
      q.Q.Explain = row.V[ccExplain];
      for (int o = 0; o < BankOptionCount; ++o) q.Q.Options[o] = row.V[ccA + o];
      if (type == PDTEST && q.Q.Options[0].empty() && q.Q.Options[1].empty()) {
        q.Q.Options[0] = "正确";
        q.Q.Options[1] = "错误";
      }
      const std::string& a = row.V[ccAnswer];
      q.Q.Answer = type == PDTEST                     ? TrueFalseLetter(a, q.Q.Options)
                   : (type == ATEST || type == XTEST) ? ChoiceLetters(a, q.Q.Options)
                                                      : a;
      order.push_back({false, singles.size()});
      singles.push_back(std::move(q));
      singleBad.push_back(bad);
      continue;
    }

    // An item of a group.
    const std::string key = row.V[ccSource] + '\x1f' + row.V[ccSubject] + '\x1f' + row.V[ccChapter] + '\x1f' +
                            (row.V[ccGroup].empty() ? "#" + std::to_string(rec.Line) : "=" + row.V[ccGroup]);
    auto found = groupOf.find(key);
    if (found == groupOf.end()) {
      TGroup g;
      g.Q.File = File;
      g.Q.Line = rec.Line;
      g.Q.Source = row.V[ccSource];
      g.Q.Subject = row.V[ccSubject];
      g.Q.Chapter = row.V[ccChapter];
      g.Q.Style = row.V[ccStyle];
      g.Q.Q.Type = type;
      found = groupOf.emplace(key, groups.size()).first;
      order.push_back({true, groups.size()});
      groups.push_back(std::move(g));
    }
    TGroup& g = groups[found->second];
    if (bad) {
      g.Bad = true;  // its faults are reported; the group goes without it or not at all
      continue;
    }
    if (g.Q.Q.Type != type) {
      Set.Faults.push_back({File, rec.Line, "",
                            "group \"" + row.V[ccGroup] + "\" started at line " + std::to_string(g.Q.Line) + " as " +
                                ImportTypeNames[g.Q.Q.Type] + ", not " + ImportTypeNames[type]});
      g.Bad = true;
      continue;
    }
    if (row.V[ccStyle] != g.Q.Style) {
      Set.Faults.push_back(
          {File, rec.Line, "",
           "group \"" + row.V[ccGroup] + "\" has style \"" + g.Q.Style + "\" at line " + std::to_string(g.Q.Line)});
      g.Bad = true;
    }
    // Values of the group: given once, repeated only unchanged.
    auto shared = [&](int col, std::string& into, const char* what) {
      const std::string& v = row.V[col];
      if (v.empty()) return;
      if (into.empty()) {
        into = v;
        g.FirstLine[col] = rec.Line;
      } else if (into != v) {
        Set.Faults.push_back(
            {File, rec.Line, "",
             std::string(what) + " differs from the group's at line " + std::to_string(g.FirstLine[col])});
        g.Bad = true;
      }
    };
    shared(ccCase, type == A3TEST ? g.Q.Q.Case : g.Q.Q.Q, "the shared stem");
    shared(ccGroupExplain, g.Q.Q.Explain, "the shared explanation");
    TBankItem item;
    item.Line = rec.Line;
    item.Q = row.V[ccStem];
    item.Explain = row.V[ccExplain];
    if (type == BTEST) {
      for (int o = 0; o < BankOptionCount; ++o) shared(ccA + o, g.Q.Q.Options[o], "a shared option");
      item.Answer = NormalizeAnswerLetters(row.V[ccAnswer]);
    } else {
      for (int o = 0; o < BankOptionCount; ++o) item.Options[o] = row.V[ccA + o];
      item.Answer = ChoiceLetters(row.V[ccAnswer], item.Options);
    }
    g.Q.Q.Items.push_back(std::move(item));
  }

  for (const TEntry& e : order) {
    if (e.IsGroup) {
      TGroup& g = groups[e.Index];
      if (g.Bad) {
        ++Set.Rejected;
        continue;
      }
      AddImportQuestion(Set, std::move(g.Q));
    } else if (singleBad[e.Index]) {
      ++Set.Rejected;
    } else {
      AddImportQuestion(Set, std::move(singles[e.Index]));
    }
  }
}
