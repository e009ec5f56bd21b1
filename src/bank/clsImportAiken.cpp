// clsImportAiken: the paragraphs of a choice-question file.
#include "bank/clsImportAiken.h"

#include <cstring>

#include "shell/clsIniText.h"
#include "shell/prg.h"

namespace {

// "A. text", "A) text", "A、text": the option's index (0 = A) and its text.
bool OptionLine(const std::string& line, int& index, std::string& text) {
  if (line.size() < 2 || line[0] < 'A' || line[0] > 'Z') return false;
  size_t p = 1;
  if (line[p] == '.' || line[p] == ')') {
    // "A.text" could be a stem ("A.B. 型题"); the format puts a blank after.
    p += 1;
    if (p < line.size() && line[p] != ' ' && line[p] != '\t') return false;
  } else if (line.compare(p, 3, "、") == 0 || line.compare(p, 3, "．") == 0 || line.compare(p, 3, "）") == 0) {
    p += 3;  // Chinese typing puts no blank after these
  } else {
    return false;
  }
  index = line[0] - 'A';
  text = Trim(line.substr(p));
  return true;
}

// "ANSWER: B" (also "答案：B"): the letters after it.
bool AnswerLine(const std::string& line, std::string& answer) {
  for (const char* key : {"ANSWER", "答案"}) {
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
};

}  // namespace

void ReadImportAiken(const std::string& Text, const std::string& File, const std::string& Subject,
                     const std::string& Chapter, TImportSet& Set) {
  std::vector<std::string> lines = SplitTextLines(Text);
  TAikenQuestion q;
  bool open = false;
  auto fault = [&](int line, const std::string& what) {
    Set.Faults.push_back({File, line, "", what});
    q.Bad = true;
  };
  auto finish = [&](const std::string& answer) {
    if (q.Options.empty()) fault(q.Line, "a question without options (\"A. text\" lines)");
    if (q.Bad) {
      ++Set.Rejected;
    } else if (q.Options.size() > static_cast<size_t>(BankOptionCount)) {
      Set.Unmapped.push_back({File, q.Line, "",
                              "not imported: " + std::to_string(q.Options.size()) +
                                  " options (a question here holds at most six, A to F)"});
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
      if (AnswerLine(t, answer) || OptionLine(t, index, optionText)) {
        Set.Faults.push_back({File, lineNo, "", "an option or ANSWER line before any question text"});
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
      if (answer.empty()) fault(lineNo, "ANSWER without a letter");
      finish(answer);
      continue;
    }
    if (OptionLine(t, index, optionText)) {
      if (index != static_cast<int>(q.Options.size()))
        fault(lineNo, std::string("option ") + t[0] + " out of order (expected " +
                          static_cast<char>('A' + q.Options.size()) + ")");
      q.Options.push_back(optionText);
      continue;
    }
    if (q.Options.empty()) {
      // The question text may run over several lines.
      q.Stem += "\r\n" + t;
      continue;
    }
    // After the options only ANSWER may come: the question before has none.
    fault(q.Line, "no ANSWER line after the options");
    finish("");
    q.Line = lineNo;
    q.Stem = t;
    open = true;
  }
  if (open) {
    fault(q.Line, "no ANSWER line after the options");
    finish("");
  }
}
