// clsImportCsv: the rows of a question spreadsheet.
#include "bank/clsImportCsv.h"

#include <map>

#include <cstring>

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
  std::string t = CsvFieldText(r.Fields[index]);
  // A cell copied from a web page keeps its tags; a page shows texts escaped.
  if (HasHtmlTags(t)) return HtmlToImportText(t);
  return CrLfBreaks(Trim(t));
}

// A column holding all options of a row in one cell, "甲|乙|丙".
bool IsOptionsColumn(const std::string& Header) {
  const std::string h = Trim(Header);
  for (const char* name : {"选项", "options", "choices"})
    if (SameText(h, name)) return true;
  return false;
}

// The options of one cell split at "|" (or "｜"), each without the letter a
// copied list puts before it ("A. 甲|B. 乙").
std::vector<std::string> SplitOptionsCell(const std::string& Cell) {
  std::vector<std::string> options;
  std::string cur;
  auto push = [&]() {
    std::string t = Trim(cur);
    const char letter = static_cast<char>('A' + options.size());
    if (t.size() > 1 && (t[0] == letter || t[0] == letter - 'A' + 'a')) {
      for (const char* mark : {".", ")", "、", "．", "）", ":", "："})
        if (t.compare(1, std::strlen(mark), mark) == 0) {
          t = Trim(t.substr(1 + std::strlen(mark)));
          break;
        }
    }
    options.push_back(t);
    cur.clear();
  };
  for (size_t i = 0; i < Cell.size(); ++i) {
    if (Cell[i] == '|') {
      push();
    } else if (Cell.compare(i, 3, "｜") == 0) {
      push();
      i += 2;
    } else {
      cur += Cell[i];
    }
  }
  push();
  return options;
}

const char* const TrueWords[] = {"对", "正确", "是", "√", "T", "TRUE", "Y", "YES"};
const char* const FalseWords[] = {"错", "错误", "否", "×", "F", "FALSE", "N", "NO"};

// Whether Stem holds a blank to fill in: "____", "＿＿", or brackets holding
// only blanks, "（  ）" "( )".
bool HasBlank(const std::string& Stem) {
  if (Stem.find("__") != std::string::npos || Stem.find("＿") != std::string::npos) return true;
  for (const auto& [open, close] :
       {std::pair<const char*, const char*>{"（", "）"}, {"(", ")"}, {"（", ")"}, {"(", "）"}}) {
    for (size_t p = Stem.find(open); p != std::string::npos; p = Stem.find(open, p + 1)) {
      size_t q = p + std::strlen(open);
      while (q < Stem.size()) {
        if (Stem[q] == ' ' || Stem[q] == '\t') ++q;
        else if (Stem.compare(q, 3, "　") == 0)
          q += 3;
        else
          break;
      }
      if (Stem.compare(q, std::strlen(close), close) == 0) return true;
    }
  }
  return false;
}

// The type of a row of a file that names none: options and one letter a
// single choice, several letters a multiple choice; 对/错 (and the like) a
// true/false question; without options a fill-in when the stem has a blank,
// else a short answer. An answer naming an option by its text is a single
// choice.
ATestStyleType InferredType(const std::string& Stem, const std::string Options[], const std::string& Answer) {
  bool anyOption = false;
  for (int o = 0; o < BankOptionCount; ++o) anyOption = anyOption || !Options[o].empty();
  const std::string letters = NormalizeAnswerLetters(Answer);
  const bool isLetters = !letters.empty() && letters.find_first_not_of("ABCDEF") == std::string::npos &&
                         Trim(Answer).find_first_not_of("ABCDEFabcdef ,;/|\t，、；　｜") == std::string::npos;
  if (anyOption && isLetters) return letters.size() > 1 ? XTEST : ATEST;
  bool trueFalse = false;
  for (const char* w : TrueWords) trueFalse = trueFalse || SameText(Trim(Answer), w);
  for (const char* w : FalseWords) trueFalse = trueFalse || SameText(Trim(Answer), w);
  if (trueFalse) return PDTEST;
  if (anyOption) return ATEST;
  return HasBlank(Stem) ? TKTEST : JDTEST;
}

// A true/false answer as written by hand, as a letter of the two options.
std::string TrueFalseLetter(const std::string& answer, const std::string options[]) {
  for (int o = 0; o < 2; ++o)
    if (!options[o].empty() && answer == options[o]) return std::string(1, static_cast<char>('A' + o));
  for (const char* yes : TrueWords)
    if (SameText(answer, yes)) return "A";
  for (const char* no : FalseWords)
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

void ReadImportCsv(const std::string& Text, char Delimiter, const std::string& File, TImportSet& Set,
                   const std::string& Subject, const std::string& Chapter) {
  // A header with tabs and no comma is a TSV file whatever it was called.
  if (Delimiter == ',') {
    const std::string first = Text.substr(0, Text.find_first_of("\r\n"));
    if (first.find('\t') != std::string::npos && first.find(',') == std::string::npos) Delimiter = '\t';
  }
  TBankFaults parse;
  std::vector<TCsvRecord> records = ParseCsv(Text, Delimiter, File, parse);
  for (auto& f : parse) Set.Faults.push_back(f);
  ReadImportRows(records, File, Set, Subject, Chapter);
}

void ReadImportRows(const std::vector<TCsvRecord>& records, const std::string& File, TImportSet& Set,
                    const std::string& Subject, const std::string& Chapter) {
  if (records.empty()) {
    Set.Faults.push_back({File, 0, "", "文件是空的，没有标题行"});
    return;
  }

  // The header. Columns without a name or of a name not known here (an
  // index column a program wrote, notes of one's own) are passed over.
  const TCsvRecord& head = records.front();
  int index[CsvColumnCount];
  for (int& i : index) i = -1;
  int optionsIndex = -1;                  // the column of all options in one cell
  std::vector<size_t> unnamed;            // columns without a name
  std::vector<std::string> unknownNames;  // "第6列“难度”"
  bool headerOk = !head.Bad;
  for (size_t i = 0; i < head.Fields.size(); ++i) {
    const std::string h = Trim(head.Fields[i]);
    const std::string where = "第" + std::to_string(i + 1) + "列";
    if (h.empty()) {
      unnamed.push_back(i);
      continue;
    }
    const int c = CsvColumnOf(h);
    if (c < 0 && IsOptionsColumn(h)) {
      if (optionsIndex >= 0) {
        Set.Faults.push_back(
            {File, head.Line, "", where + "“" + h + "”重复：第" + std::to_string(optionsIndex + 1) + "列已是选项列"});
        headerOk = false;
      } else {
        optionsIndex = static_cast<int>(i);
      }
    } else if (c < 0) {
      unknownNames.push_back(where + "“" + h + "”");
    } else if (index[c] >= 0) {
      Set.Faults.push_back(
          {File, head.Line, "",
           where + "“" + h + "”重复：第" + std::to_string(index[c] + 1) + "列已是" + CsvColumnHeaders[c] + "列"});
      headerOk = false;
    } else {
      index[c] = static_cast<int>(i);
    }
  }
  for (int c : {ccStem, ccAnswer})
    if (index[c] < 0) {
      Set.Faults.push_back({File, head.Line, "", std::string("标题行缺少“") + CsvColumnHeaders[c] + "”列"});
      headerOk = false;
    }
  // Without subject or chapter columns the questions go where those of the
  // other formats go.
  const std::string* defaults[CsvColumnCount] = {};
  defaults[ccSubject] = &Subject;
  defaults[ccChapter] = &Chapter;
  for (int c : {ccSubject, ccChapter})
    if (index[c] < 0 && defaults[c]->empty()) {
      Set.Faults.push_back({File, head.Line, "", std::string("标题行缺少“") + CsvColumnHeaders[c] + "”列"});
      headerOk = false;
    }
  if (!headerOk) {
    Set.Rejected += static_cast<int>(records.size()) - 1;
    return;
  }
  // Told once, after the rows: an unnamed column only when a row fills it.
  std::vector<bool> unnamedUsed(unnamed.size(), false);
  auto noteIgnored = [&]() {
    std::string list;
    for (size_t u = 0; u < unnamed.size(); ++u)
      if (unnamedUsed[u])
        list += (list.empty() ? "" : "、") + ("第" + std::to_string(unnamed[u] + 1) + "列（没有列名）");
    for (const std::string& n : unknownNames) list += (list.empty() ? "" : "、") + n;
    if (!list.empty())
      Set.Notes.push_back({File, head.Line, "",
                           "已忽略无法识别的列：" + list +
                               "（可用的列：题型、题型名称、来源、科目、章节、组号、共用题干、题干、选项A…选项F或选项、"
                               "答案、解析、共用解析，或它们的英文名）"});
  };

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
    const std::string optionsCell = Cell(rec, optionsIndex);
    if (!optionsCell.empty()) blank = false;
    for (size_t u = 0; u < unnamed.size(); ++u)
      if (!Cell(rec, static_cast<int>(unnamed[u])).empty()) unnamedUsed[u] = true;
    if (blank && !rec.Bad) continue;
    bool bad = rec.Bad;
    for (size_t i = head.Fields.size(); i < rec.Fields.size(); ++i) {
      if (!Trim(rec.Fields[i]).empty()) {
        Set.Faults.push_back(
            {File, rec.Line, "", "第" + std::to_string(i + 1) + "个字段超出了标题行的列数（是不是多了一个分隔符？）"});
        bad = true;
        break;
      }
    }
    for (int c : {ccSubject, ccChapter})
      if (index[c] < 0) row.V[c] = *defaults[c];
    if (!optionsCell.empty() && !bad) {
      bool separate = false;
      for (int o = 0; o < BankOptionCount; ++o) separate = separate || !row.V[ccA + o].empty();
      const std::vector<std::string> options = SplitOptionsCell(optionsCell);
      if (separate) {
        Set.Faults.push_back({File, rec.Line, "", "选项列与选项A…选项F列不能同时填写"});
        bad = true;
      } else if (options.size() > static_cast<size_t>(BankOptionCount)) {
        Set.Faults.push_back(
            {File, rec.Line, "", "选项列分出了" + std::to_string(options.size()) + "个选项，一道题最多六个（A到F）"});
        bad = true;
      } else {
        for (size_t o = 0; o < options.size(); ++o) row.V[ccA + o] = options[o];
      }
    }
    ATestStyleType type = ATEST;
    if (row.V[ccType].empty()) {
      // A file without types (a published exam set): the row says what it is.
      type = InferredType(row.V[ccStem], &row.V[ccA], row.V[ccAnswer]);
    } else if (!ImportTypeOf(row.V[ccType], type)) {
      Set.Faults.push_back(
          {File, rec.Line, "",
           "无法识别的题型“" + row.V[ccType] + "”（可用：单选题、多选题、判断题、填空题、简答题、案例题、配伍题）"});
      bad = true;
    }
    const bool group = type == A3TEST || type == BTEST;
    if (!bad && !group && !row.V[ccGroup].empty()) {
      Set.Faults.push_back(
          {File, rec.Line, "",
           "只有" + std::string(ImportTypeNames[A3TEST]) + "和" + ImportTypeNames[BTEST] + "的行才能填写组号"});
      bad = true;
    }
    if (!bad && !group && !row.V[ccGroupExplain].empty()) {
      Set.Faults.push_back(
          {File, rec.Line, "",
           "只有" + std::string(ImportTypeNames[A3TEST]) + "和" + ImportTypeNames[BTEST] + "的行才能填写共用解析"});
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
                            "组“" + row.V[ccGroup] + "”在第" + std::to_string(g.Q.Line) + "行是" +
                                ImportTypeNames[g.Q.Q.Type] + "，这一行却是" + ImportTypeNames[type]});
      g.Bad = true;
      continue;
    }
    if (row.V[ccStyle] != g.Q.Style) {
      Set.Faults.push_back({File, rec.Line, "",
                            "组“" + row.V[ccGroup] + "”在第" + std::to_string(g.Q.Line) + "行的题型名称是“" +
                                g.Q.Style + "”，这一行的却是“" + row.V[ccStyle] + "”"});
      g.Bad = true;
    }
    // Values of the group: given once, repeated only unchanged.
    auto shared = [&](int col, std::string& into, const std::string& what) {
      const std::string& v = row.V[col];
      if (v.empty()) return;
      if (into.empty()) {
        into = v;
        g.FirstLine[col] = rec.Line;
      } else if (into != v) {
        Set.Faults.push_back(
            {File, rec.Line, "", std::string(what) + "与本组第" + std::to_string(g.FirstLine[col]) + "行的不一致"});
        g.Bad = true;
      }
    };
    shared(ccCase, type == A3TEST ? g.Q.Q.Case : g.Q.Q.Q, "共用题干");
    shared(ccGroupExplain, g.Q.Q.Explain, "共用解析");
    TBankItem item;
    item.Line = rec.Line;
    item.Q = row.V[ccStem];
    item.Explain = row.V[ccExplain];
    if (type == BTEST) {
      for (int o = 0; o < BankOptionCount; ++o)
        shared(ccA + o, g.Q.Q.Options[o], "共用选项" + std::string(1, static_cast<char>('A' + o)));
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
  noteIgnored();
}
