// clsImportGift: the blocks of a brace-answer quiz file.
#include "bank/clsImportGift.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bank/clsImportText.h"
#include "shell/clsIniText.h"
#include "shell/prg.h"
#include "testbuild/clsFillInAnswer.h"

namespace {

// Removes the escapes of the format: "\:" "\~" "\=" "\#" "\{" "\}" "\\" stand
// for the character itself, "\n" for a line break (in HTML, where raw line
// breaks are blanks, a <br>).
std::string Unescape(const std::string& s, bool html) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[i + 1];
      if (n == 'n') {
        out += html ? "<br>" : "\r\n";
        ++i;
        continue;
      }
      if (std::string(":~=#{}\\").find(n) != std::string::npos) {
        out += n;
        ++i;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// The format marks a question's text may start with: [html] and [moodle]
// (the quiz engine's own, HTML too) are formatted text, [markdown] and
// [plain] are not.
const char* const FormatMarks[] = {"[html]", "[moodle]", "[markdown]", "[plain]"};

// Takes a format mark off the start of Text; true when the text is HTML: by
// its mark, or without one when it holds tags (a bank shows texts escaped, so
// tags would show as they are).
bool TakeFormatMark(std::string& Text) {
  for (const char* mark : FormatMarks) {
    const size_t n = std::strlen(mark);
    if (Text.size() >= n && SameText(Text.substr(0, n), mark)) {
      Text = TrimLeft(Text.substr(n));
      return std::strcmp(mark, "[html]") == 0 || std::strcmp(mark, "[moodle]") == 0;
    }
  }
  return HasHtmlTags(Text);
}

// The text as a bank stores it: a leading format mark dropped, escapes
// removed, HTML turned into the text it shows, blanks trimmed, line breaks
// CR LF.
std::string Clean(const std::string& s, bool html) {
  std::string t = Trim(s);
  for (const char* mark : FormatMarks) {
    const size_t n = std::strlen(mark);
    if (t.size() >= n && SameText(t.substr(0, n), mark)) t = Trim(t.substr(n));
  }
  std::string u = Unescape(t, html);
  if (html) return HtmlToImportText(u);
  // Lines of one paragraph are joined as a browser would show them.
  return Trim(CrLfBreaks(u));
}

// Position of the first unescaped C in s from From, npos when none.
size_t FindPlain(const std::string& s, char c, size_t from = 0) {
  for (size_t i = from; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
      continue;
    }
    if (s[i] == c) return i;
  }
  return std::string::npos;
}

size_t FindPlainText(const std::string& s, const std::string& what, size_t from = 0) {
  for (size_t i = from; i + what.size() <= s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
      continue;
    }
    if (s.compare(i, what.size(), what) == 0) return i;
  }
  return std::string::npos;
}

struct TGiftAnswer {
  char Mark = '=';    // '=' right, '~' other
  double Weight = 0;  // "%50%"; 0 when not given
  bool Weighted = false;
  std::string Text;      // raw, before the feedback
  std::string Feedback;  // raw
  // The share of the points it earns: its weight, else all for "=" and none
  // for "~".
  double Credit() const { return Weighted ? Weight : (Mark == '=' ? 100 : 0); }
};

// The answers of a choice block: each starts with an unescaped "=" or "~".
std::vector<TGiftAnswer> SplitAnswers(const std::string& body) {
  std::vector<TGiftAnswer> list;
  size_t i = 0;
  while (i < body.size()) {
    if (body[i] == '\\') {
      if (!list.empty()) list.back().Text += body.substr(i, 2);
      i += 2;
      continue;
    }
    // "->" of a matching pair is not a start.
    if ((body[i] == '=' || body[i] == '~') && !(body[i] == '=' && i > 0 && body[i - 1] == '-')) {
      TGiftAnswer a;
      a.Mark = body[i];
      ++i;
      if (i < body.size() && body[i] == '%') {
        const size_t end = body.find('%', i + 1);
        if (end != std::string::npos) {
          a.Weight = std::atof(body.substr(i + 1, end - i - 1).c_str());
          a.Weighted = true;
          i = end + 1;
        }
      }
      list.push_back(a);
      continue;
    }
    if (!list.empty()) list.back().Text += body[i];
    ++i;
  }
  for (TGiftAnswer& a : list) {
    const size_t hash = FindPlain(a.Text, '#');
    if (hash != std::string::npos) {
      a.Feedback = a.Text.substr(hash + 1);
      a.Text = a.Text.substr(0, hash);
    }
  }
  return list;
}

struct TGiftBlock {
  int Line = 0;
  std::string Text;
};

}  // namespace

void ReadImportGift(const std::string& Text, const std::string& File, const std::string& Subject,
                    const std::string& Chapter, TImportSet& Set) {
  std::vector<std::string> lines = SplitTextLines(Text);
  // Blocks: paragraphs between blank lines, comments left out; a brace left
  // open keeps the block going.
  std::vector<TGiftBlock> blocks;
  TGiftBlock cur;
  int depth = 0;
  auto close = [&]() {
    if (!Trim(cur.Text).empty()) blocks.push_back(cur);
    cur = TGiftBlock();
    depth = 0;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string t = Trim(lines[i]);
    if (t.compare(0, 2, "//") == 0) continue;
    if (t.empty()) {
      if (depth == 0) close();
      else
        cur.Text += "\n";
      continue;
    }
    if (t.compare(0, 10, "$CATEGORY:") == 0) {
      close();
      blocks.push_back({static_cast<int>(i) + 1, t});
      continue;
    }
    if (cur.Text.empty()) cur.Line = static_cast<int>(i) + 1;
    else
      cur.Text += "\n";
    cur.Text += lines[i];
    for (size_t p = 0; p < lines[i].size(); ++p) {
      if (lines[i][p] == '\\') {
        ++p;
        continue;
      }
      if (lines[i][p] == '{') ++depth;
      if (lines[i][p] == '}' && depth > 0) --depth;
    }
  }
  close();

  std::string subject = Subject, chapter = Chapter;
  for (const TGiftBlock& b : blocks) {
    std::string s = b.Text;
    auto unmapped = [&](const std::string& why) { Set.Unmapped.push_back({File, b.Line, "", "未导入：" + why}); };
    auto fault = [&](const std::string& why) {
      Set.Faults.push_back({File, b.Line, "", why});
      ++Set.Rejected;
    };
    if (s.compare(0, 10, "$CATEGORY:") == 0) {
      std::vector<std::string> parts;
      for (const std::string& p : SplitByChar(Trim(s.substr(10)), '/')) {
        const std::string t = Trim(p);
        if (t.empty() || t[0] == '$' || t == "top") continue;
        parts.push_back(t);
      }
      if (parts.size() >= 2) {
        subject = parts.front();
        chapter = parts.back();
      } else if (parts.size() == 1) {
        subject = Subject;
        chapter = parts.front();
      }
      continue;
    }
    s = Trim(s);
    if (s.compare(0, 2, "::") == 0) {
      const size_t end = s.find("::", 2);
      if (end != std::string::npos) s = Trim(s.substr(end + 2));
    }
    // One format for the question's every text: its stem says it.
    const bool html = TakeFormatMark(s);
    auto clean = [html](const std::string& t) { return Clean(t, html); };
    // The explanation: the general feedback, then that of the right answers.
    auto explain = [](std::string& into, const std::string& more) {
      if (more.empty() || into.find(more) != std::string::npos) return;
      into += (into.empty() ? "" : "\r\n") + more;
    };
    const size_t open = FindPlain(s, '{');
    if (open == std::string::npos) {
      unmapped("没有答案块的文字（是说明，不是题目）");
      continue;
    }
    const size_t closeAt = FindPlain(s, '}', open + 1);
    if (closeAt == std::string::npos) {
      fault("答案块的“{”没有对应的“}”");
      continue;
    }
    const std::string before = Trim(s.substr(0, open));
    const std::string after = Trim(s.substr(closeAt + 1));
    std::string body = Trim(s.substr(open + 1, closeAt - open - 1));
    std::string general;
    const size_t g = FindPlainText(body, "####");
    if (g != std::string::npos) {
      general = clean(body.substr(g + 4));
      body = Trim(body.substr(0, g));
    }

    TImportQuestion q;
    q.File = File;
    q.Line = b.Line;
    q.Subject = subject;
    q.Chapter = chapter;
    q.Q.Q = clean(after.empty() ? before : before + " ____ " + after);
    q.Q.Explain = general;

    if (body.empty()) {
      if (general.empty()) {
        unmapped("论述题没有可作为答案的参考答案（“####……”）");
        continue;
      }
      q.Q.Type = JDTEST;
      q.Q.Answer = general;
      q.Q.Explain.clear();
      AddImportQuestion(Set, std::move(q));
      continue;
    }
    if (body[0] == '#') {
      unmapped("数值题（这里没有判断数值的题型）");
      continue;
    }
    {
      std::string word = body;
      std::string feedback;
      const size_t hash = FindPlain(body, '#');
      if (hash != std::string::npos) {
        word = Trim(body.substr(0, hash));
        std::string rest = body.substr(hash + 1);
        // "{T#right#wrong}": the first feedback is for a right reply.
        const size_t second = FindPlain(rest, '#');
        if (second != std::string::npos) rest = rest.substr(0, second);
        feedback = clean(rest);
      }
      const bool yes = SameText(word, "T") || SameText(word, "TRUE");
      const bool no = SameText(word, "F") || SameText(word, "FALSE");
      if (yes || no) {
        q.Q.Type = PDTEST;
        q.Q.Options[0] = "正确";
        q.Q.Options[1] = "错误";
        q.Q.Answer = yes ? "A" : "B";
        explain(q.Q.Explain, feedback);
        AddImportQuestion(Set, std::move(q));
        continue;
      }
    }
    std::vector<TGiftAnswer> answers = SplitAnswers(body);
    if (answers.empty()) {
      fault("答案块中没有以“=”或“~”开头的答案");
      continue;
    }
    bool anyOther = false, allPairs = true, anyPair = false;
    for (const TGiftAnswer& a : answers) {
      if (a.Mark == '~') anyOther = true;
      const bool pair = FindPlainText(a.Text, "->") != std::string::npos;
      anyPair = anyPair || pair;
      allPairs = allPairs && pair;
    }
    // A block of "=" answers only, every one a pair, is matching; with "~"
    // among them it is a choice, whose "->" is text of an option.
    if (!anyOther && anyPair) {
      if (!allPairs) {
        fault("配对题的每个答案都应写成“=左边 -> 右边”");
        continue;
      }
      // Matching: the right-hand sides become the shared options.
      q.Q.Type = BTEST;
      std::vector<std::string> options;
      bool tooMany = false;
      for (const TGiftAnswer& a : answers) {
        const size_t arrow = FindPlainText(a.Text, "->");
        const std::string left = clean(a.Text.substr(0, arrow));
        const std::string right = clean(a.Text.substr(arrow + 2));
        size_t o = 0;
        while (o < options.size() && options[o] != right) ++o;
        if (o == options.size()) options.push_back(right);
        if (options.size() > 5) {
          tooMany = true;
          break;
        }
        if (left.empty()) continue;  // an answer no item names
        TBankItem item;
        item.Line = b.Line;
        item.Q = left;
        item.Answer = std::string(1, static_cast<char>('A' + o));
        q.Q.Items.push_back(item);
      }
      if (tooMany) {
        unmapped("配对题有五个以上不同的答案（小题只能从A到E中选）");
        continue;
      }
      for (size_t o = 0; o < options.size(); ++o) q.Q.Options[o] = options[o];
      AddImportQuestion(Set, std::move(q));
      continue;
    }
    // Which answers are right: those of full credit ("=", "=%100%",
    // "~%100%"); without any, those of some credit. A negative weight is never
    // right.
    int full = 0, some = 0;
    for (const TGiftAnswer& a : answers) {
      if (a.Credit() >= 100) ++full;
      else if (a.Credit() > 0)
        ++some;
    }
    auto right = [full](const TGiftAnswer& a) { return full > 0 ? a.Credit() >= 100 : a.Credit() > 0; };
    if (!anyOther) {
      // Only accepted answers: a blank to fill in, any of them right.
      q.Q.Type = TKTEST;
      std::vector<std::string> accepted;
      for (const TGiftAnswer& a : answers) {
        if (!right(a)) continue;
        const std::string t = clean(a.Text);
        if (!t.empty() && std::find(accepted.begin(), accepted.end(), t) == accepted.end()) accepted.push_back(t);
        explain(q.Q.Explain, clean(a.Feedback));
      }
      for (const std::string& t : accepted) q.Q.Answer += (q.Q.Answer.empty() ? "" : FillInAlternativeMark) + t;
      AddImportQuestion(Set, std::move(q));
      continue;
    }
    if (answers.size() > static_cast<size_t>(BankOptionCount)) {
      unmapped("有" + std::to_string(answers.size()) + "个选项（一道题最多六个选项，A到F）");
      continue;
    }
    if (full == 0 && some == 0) {
      fault("选择题没有正确答案（用“=选项”或“~%50%选项”标出）");
      continue;
    }
    // One option of full credit is a single choice, whatever partial credit
    // the others earn; several right options make a multiple choice.
    std::string letters;
    for (size_t i = 0; i < answers.size(); ++i) {
      const TGiftAnswer& a = answers[i];
      q.Q.Options[i] = clean(a.Text);
      if (!right(a)) continue;
      letters += static_cast<char>('A' + i);
      explain(q.Q.Explain, clean(a.Feedback));
    }
    q.Q.Type = letters.size() > 1 ? XTEST : ATEST;
    q.Q.Answer = letters;
    AddImportQuestion(Set, std::move(q));
  }
}
