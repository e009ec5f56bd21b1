// clsImportAiken: the paragraphs of a choice-question file.
#include "bank/clsImportAiken.h"

#include <cstring>

#include "shell/clsIniText.h"
#include "shell/prg.h"

namespace {

// An option line: "A. text", "A) text", or with the marks Chinese typing
// puts after the letter ("A、" "A．" "A：" "A）"), with or without a blank
// after the mark: the option's index (0 = A) and its text. Loose is for the
// lines after a question's stem, where a letter and its mark can be nothing
// else; the stem's own first line ("A.B. 型题……") is an option only with a
// blank after the mark, as the format writes it.
bool OptionLine(const std::string& line, bool loose, int& index, std::string& text) {
  if (line.size() < 2 || line[0] < 'A' || line[0] > 'Z') return false;
  size_t p = 1;
  bool wide = false;
  if (line[p] == '.' || line[p] == ')' || line[p] == ':') {
    p += 1;
  } else {
    for (const char* mark : {"、", "．", "）", "："})
      if (line.compare(p, std::strlen(mark), mark) == 0) {
        p += std::strlen(mark);
        wide = true;
        break;
      }
    if (!wide) return false;
  }
  // Chinese typing puts no blank after a full-width mark.
  const bool blank = p < line.size() && (line[p] == ' ' || line[p] == '\t');
  if (!loose && !wide && !blank) return false;
  index = line[0] - 'A';
  text = Trim(line.substr(p));
  return true;
}

// The answer line: "ANSWER: B", also "答案：B", "正确答案：B", "【正确答案】B",
// "【答案】B" (the colon ASCII or full-width): the letters after it.
bool AnswerLine(const std::string& line, std::string& answer) {
  for (const char* key : {"【正确答案】", "【答案】"}) {
    const size_t k = std::strlen(key);
    if (line.compare(0, k, key) != 0) continue;
    std::string rest = TrimLeft(line.substr(k));
    if (rest.compare(0, 1, ":") == 0) rest = rest.substr(1);
    else if (rest.compare(0, 3, "：") == 0)
      rest = rest.substr(3);
    answer = Trim(rest);
    return true;
  }
  for (const char* key : {"ANSWER", "正确答案", "答案"}) {
    const size_t k = std::strlen(key);
    if (line.size() < k || !SameText(line.substr(0, k), key)) continue;
    std::string rest = TrimLeft(line.substr(k));
    if (rest.compare(0, 1, ":") == 0) rest = rest.substr(1);
    else if (rest.compare(0, 3, "：") == 0)
      rest = rest.substr(3);
    else
      continue;
    answer = Trim(rest);
    return true;
  }
  return false;
}

struct TAikenQuestion {
  int Line = 0;
  std::string Stem;
  std::vector<std::string> Options;
  bool Bad = false;
  TBankFaults Faults;  // its own, kept with it for a preview
};

}  // namespace

void ReadImportAiken(const std::string& Text, const std::string& File, const std::string& Subject,
                     const std::string& Chapter, TImportSet& Set) {
  std::vector<std::string> lines = SplitTextLines(Text);
  TAikenQuestion q;
  bool open = false;
  auto fault = [&](int line, const std::string& what) {
    q.Faults.push_back({File, line, "", what});
    q.Bad = true;
  };
  auto finish = [&](const std::string& answer) {
    if (q.Options.empty()) fault(q.Line, "题目没有选项（选项应写成“A. 选项内容”这样的行）");
    // A preview keeps a faulty question, its faults with it, so the learner
    // can mend it; otherwise its faults alone are told.
    const bool keep = Set.KeepFaulty && q.Options.size() <= static_cast<size_t>(BankOptionCount);
    if (q.Bad && !keep) {
      Set.Faults.insert(Set.Faults.end(), q.Faults.begin(), q.Faults.end());
      ++Set.Rejected;
    } else if (q.Options.size() > static_cast<size_t>(BankOptionCount)) {
      Set.Unmapped.push_back(
          {File, q.Line, "", "未导入：有" + std::to_string(q.Options.size()) + "个选项（一道题最多六个选项，A到F）"});
    } else {
      TImportQuestion iq;
      iq.File = File;
      iq.Line = q.Line;
      iq.Subject = Subject;
      iq.Chapter = Chapter;
      iq.Q.Q = q.Stem;
      for (size_t o = 0; o < q.Options.size(); ++o) iq.Q.Options[o] = q.Options[o];
      iq.Q.Answer = NormalizeAnswerLetters(answer);
      iq.Q.Type =
          iq.Q.Answer.size() > 1 && iq.Q.Answer.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos
              ? XTEST
              : ATEST;
      iq.Faults = std::move(q.Faults);
      AddImportQuestion(Set, std::move(iq));
    }
    q = TAikenQuestion();
    open = false;
  };

  for (size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    const std::string t = Trim(lines[i]);
    if (t.empty()) continue;
    std::string answer;
    int index = 0;
    std::string optionText;
    if (!open) {
      if (AnswerLine(t, answer) || OptionLine(t, false, index, optionText)) {
        Set.Faults.push_back({File, lineNo, "", "选项或答案行前面没有题干"});
        ++Set.Rejected;
        // Skip to the end of this broken paragraph.
        while (i + 1 < lines.size() && !Trim(lines[i + 1]).empty()) ++i;
        continue;
      }
      q.Line = lineNo;
      q.Stem = t;
      open = true;
      continue;
    }
    if (AnswerLine(t, answer)) {
      if (answer.empty()) fault(lineNo, "答案行没有写出答案字母");
      finish(answer);
      continue;
    }
    if (OptionLine(t, true, index, optionText)) {
      if (index != static_cast<int>(q.Options.size()))
        fault(lineNo, std::string("选项") + t[0] + "的顺序不对（这里应是选项" +
                          static_cast<char>('A' + q.Options.size()) + "）");
      q.Options.push_back(optionText);
      continue;
    }
    if (q.Options.empty()) {
      // The question text may run over several lines.
      q.Stem += "\r\n" + t;
      continue;
    }
    // After the options only ANSWER may come: the question before has none.
    fault(q.Line, "选项后面缺少答案行（如“答案：B”）");
    finish("");
    q.Line = lineNo;
    q.Stem = t;
    open = true;
  }
  if (open) {
    fault(q.Line, "选项后面缺少答案行（如“答案：B”）");
    finish("");
  }
}
