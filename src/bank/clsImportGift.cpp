// clsImportGift: the blocks of a brace-answer quiz file.
#include "bank/clsImportGift.h"

#include <cstdlib>

#include "shell/clsIniText.h"
#include "shell/prg.h"

namespace {

// Removes the escapes of the format: "\:" "\~" "\=" "\#" "\{" "\}" "\\" stand
// for the character itself, "\n" for a line break.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[i + 1];
      if (n == 'n') {
        out += "\r\n";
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

// The text as a bank stores it: escapes removed, a leading format mark
// ("[html]", "[plain]", "[markdown]") dropped, blanks trimmed, line breaks CR LF.
std::string Clean(const std::string& s) {
  std::string t = Trim(s);
  for (const char* mark : {"[html]", "[plain]", "[markdown]"})
    if (t.compare(0, std::string(mark).size(), mark) == 0) t = Trim(t.substr(std::string(mark).size()));
  std::string u = Unescape(t);
  // Lines of one paragraph are joined as a browser would show them.
  std::string out;
  for (size_t i = 0; i < u.size(); ++i) {
    if (u[i] == '\r' && i + 1 < u.size() && u[i + 1] == '\n') {
      out += "\r\n";
      ++i;
    } else if (u[i] == '\n') {
      out += "\r\n";
    } else {
      out += u[i];
    }
  }
  return Trim(out);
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
  std::string Text;  // raw, before the feedback
  std::string Feedback;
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
      a.Feedback = Clean(a.Text.substr(hash + 1));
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
    auto unmapped = [&](const std::string& why) { Set.Unmapped.push_back({File, b.Line, "", "not imported: " + why}); };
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
    const size_t open = FindPlain(s, '{');
    if (open == std::string::npos) {
      unmapped("a text without an answer block (a description, not a question)");
      continue;
    }
    const size_t closeAt = FindPlain(s, '}', open + 1);
    if (closeAt == std::string::npos) {
      fault("the answer block \"{\" is never closed");
      continue;
    }
    const std::string before = Trim(s.substr(0, open));
    const std::string after = Trim(s.substr(closeAt + 1));
    std::string body = Trim(s.substr(open + 1, closeAt - open - 1));
    std::string general;
    const size_t g = FindPlainText(body, "####");
    if (g != std::string::npos) {
      general = Clean(body.substr(g + 4));
      body = Trim(body.substr(0, g));
    }

    TImportQuestion q;
    q.File = File;
    q.Line = b.Line;
    q.Subject = subject;
    q.Chapter = chapter;
    q.Q.Q = Clean(after.empty() ? before : before + " ____ " + after);
    q.Q.Explain = general;

    if (body.empty()) {
      if (general.empty()) {
        unmapped("an essay question without a reference text (\"####…\") to serve as its answer");
        continue;
      }
      q.Q.Type = JDTEST;
      q.Q.Answer = general;
      q.Q.Explain.clear();
      AddImportQuestion(Set, std::move(q));
      continue;
    }
    if (body[0] == '#') {
      unmapped("a numerical question (no type here checks numbers)");
      continue;
    }
    {
      std::string word = body;
      std::string feedback;
      const size_t hash = FindPlain(body, '#');
      if (hash != std::string::npos) {
        word = Trim(body.substr(0, hash));
        feedback = Clean(body.substr(hash + 1));
        // "{T#right#wrong}": the first feedback is for a right reply.
        const size_t second = FindPlain(feedback, '#');
        if (second != std::string::npos) feedback = Trim(feedback.substr(0, second));
      }
      const bool yes = SameText(word, "T") || SameText(word, "TRUE");
      const bool no = SameText(word, "F") || SameText(word, "FALSE");
      if (yes || no) {
        q.Q.Type = PDTEST;
        q.Q.Options[0] = "正确";
        q.Q.Options[1] = "错误";
        q.Q.Answer = yes ? "A" : "B";
        if (q.Q.Explain.empty()) q.Q.Explain = feedback;
        AddImportQuestion(Set, std::move(q));
        continue;
      }
    }
    std::vector<TGiftAnswer> answers = SplitAnswers(body);
    if (answers.empty()) {
      fault("the answer block holds no \"=\" or \"~\" answer");
      continue;
    }
    bool anyOther = false, allPairs = true, anyPair = false;
    for (const TGiftAnswer& a : answers) {
      if (a.Mark == '~') anyOther = true;
      const bool pair = FindPlainText(a.Text, "->") != std::string::npos;
      anyPair = anyPair || pair;
      allPairs = allPairs && pair;
    }
    if (anyPair) {
      if (!allPairs || anyOther) {
        fault("a matching block needs \"=left -> right\" for every answer");
        continue;
      }
      // Matching: the right-hand sides become the shared options.
      q.Q.Type = BTEST;
      std::vector<std::string> options;
      bool tooMany = false;
      for (const TGiftAnswer& a : answers) {
        const size_t arrow = FindPlainText(a.Text, "->");
        const std::string left = Clean(a.Text.substr(0, arrow));
        const std::string right = Clean(a.Text.substr(arrow + 2));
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
        unmapped("a matching question with more than five different answers (an item chooses among A to E)");
        continue;
      }
      for (size_t o = 0; o < options.size(); ++o) q.Q.Options[o] = options[o];
      AddImportQuestion(Set, std::move(q));
      continue;
    }
    if (!anyOther) {
      // Only accepted answers: a blank to fill in.
      q.Q.Type = TKTEST;
      q.Q.Answer = Clean(answers.front().Text);
      std::string more;
      for (size_t i = 1; i < answers.size(); ++i) more += (more.empty() ? "" : "；") + Clean(answers[i].Text);
      if (!more.empty()) q.Q.Explain = (q.Q.Explain.empty() ? "" : q.Q.Explain + "\r\n") + "其他可接受的答案：" + more;
      AddImportQuestion(Set, std::move(q));
      continue;
    }
    if (answers.size() > static_cast<size_t>(BankOptionCount)) {
      unmapped(std::to_string(answers.size()) + " options (a question here holds at most six, A to F)");
      continue;
    }
    int right = 0;
    std::string letters, feedback;
    for (size_t i = 0; i < answers.size(); ++i) {
      const TGiftAnswer& a = answers[i];
      q.Q.Options[i] = Clean(a.Text);
      const bool ok = a.Mark == '=' || (a.Weighted && a.Weight > 0);
      if (!ok) continue;
      ++right;
      letters += static_cast<char>('A' + i);
      if (!a.Feedback.empty()) feedback += (feedback.empty() ? "" : "\r\n") + a.Feedback;
    }
    if (right == 0) {
      fault("a choice without a right answer (\"=text\" or \"~%50%text\")");
      continue;
    }
    q.Q.Type = right > 1 ? XTEST : ATEST;
    q.Q.Answer = letters;
    if (q.Q.Explain.empty()) q.Q.Explain = feedback;
    AddImportQuestion(Set, std::move(q));
  }
}
