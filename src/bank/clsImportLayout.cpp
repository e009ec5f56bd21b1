// clsImportLayout: the paragraphs of a bank as Chinese banks lay them out,
// read line by line with hand-written matching (a file of thousands of
// questions is read in one pass), gathered first and made questions at the
// end, since an answer table may come after every question it answers.
#include "bank/clsImportLayout.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "shell/clsIniText.h"
#include "shell/prg.h"

TImportParagraphs TextParagraphs(const std::string& Text) {
  TImportParagraphs out;
  std::vector<std::string> lines = SplitTextLines(Text);
  out.reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    TImportParagraph p;
    p.Text = std::move(lines[i]);
    p.Line = static_cast<int>(i) + 1;
    out.push_back(std::move(p));
  }
  return out;
}

namespace {

using sv = std::string_view;

// ---------------------------------------------------------------------------
// Characters
// ---------------------------------------------------------------------------

bool At(sv s, size_t p, sv what) { return p <= s.size() && s.substr(p, what.size()) == what; }

// The length of the first of Alts standing at p, 0 for none.
size_t EatAny(sv s, size_t p, std::initializer_list<sv> Alts) {
  for (sv a : Alts)
    if (At(s, p, a)) return a.size();
  return 0;
}

// Blanks of both widths: Word files and Chinese typing put U+3000 and
// no-break spaces where a text file has ASCII ones.
size_t SpaceAt(sv s, size_t p) {
  if (p >= s.size()) return 0;
  const char c = s[p];
  if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') return 1;
  if (At(s, p, "\xE3\x80\x80")) return 3;
  if (At(s, p, "\xC2\xA0")) return 2;
  return 0;
}

// Whether a blank stands just before p.
bool SpaceBefore(sv s, size_t p) {
  if (p == 0) return false;
  const char c = s[p - 1];
  return c == ' ' || c == '\t' || (p >= 3 && s.substr(p - 3, 3) == "\xE3\x80\x80") ||
         (p >= 2 && s.substr(p - 2, 2) == "\xC2\xA0");
}

size_t SkipSpaces(sv s, size_t p) {
  while (size_t n = SpaceAt(s, p)) p += n;
  return p;
}

size_t TrimEnd(sv s, size_t b, size_t e) {
  while (e > b) {
    const char c = s[e - 1];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') --e;
    else if (e - b >= 3 && s.substr(e - 3, 3) == "\xE3\x80\x80")
      e -= 3;
    else if (e - b >= 2 && s.substr(e - 2, 2) == "\xC2\xA0")
      e -= 2;
    else
      break;
  }
  return e;
}

sv TrimView(sv s) {
  const size_t b = SkipSpaces(s, 0);
  return s.substr(b, TrimEnd(s, b, s.size()) - b);
}

bool AsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A digit at p, ASCII or full width: its value, -1 for none; Len its bytes.
int DigitAt(sv s, size_t p, size_t& Len) {
  if (p < s.size() && s[p] >= '0' && s[p] <= '9') {
    Len = 1;
    return s[p] - '0';
  }
  if (p + 2 < s.size() && static_cast<unsigned char>(s[p]) == 0xEF && static_cast<unsigned char>(s[p + 1]) == 0xBC) {
    const unsigned char c = static_cast<unsigned char>(s[p + 2]);
    if (c >= 0x90 && c <= 0x99) {
      Len = 3;
      return c - 0x90;
    }
  }
  return -1;
}

// A number of up to five digits at p; p moves past it.
bool ReadNumber(sv s, size_t& p, int& N) {
  size_t q = p;
  int k = 0;
  N = 0;
  size_t len = 0;
  for (int d; k < 5 && (d = DigitAt(s, q, len)) >= 0; ++k) {
    N = N * 10 + d;
    q += len;
  }
  if (k == 0 || DigitAt(s, q, len) >= 0) return false;
  p = q;
  return true;
}

bool StartsWithDigit(sv s) {
  size_t len = 0;
  return DigitAt(s, 0, len) >= 0;
}

// A letter at p, ASCII or full width ("Ａ", typed with a Chinese input
// method): 'A'.. or 'a'.., 0 for none; Len its bytes.
char LetterAt(sv s, size_t p, size_t& Len) {
  if (p >= s.size()) return 0;
  const char c = s[p];
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
    Len = 1;
    return c;
  }
  if (p + 2 < s.size() && static_cast<unsigned char>(c) == 0xEF) {
    const unsigned char b = static_cast<unsigned char>(s[p + 1]), d = static_cast<unsigned char>(s[p + 2]);
    if (b == 0xBC && d >= 0xA1 && d <= 0xBA) {
      Len = 3;
      return static_cast<char>('A' + (d - 0xA1));
    }
    if (b == 0xBD && d >= 0x81 && d <= 0x9A) {
      Len = 3;
      return static_cast<char>('a' + (d - 0x81));
    }
  }
  return 0;
}

// Text with full-width letters made ASCII, so "Ｂ" answers as "B".
std::string HalfWidthLetters(sv s) {
  std::string out;
  out.reserve(s.size());
  for (size_t p = 0; p < s.size();) {
    size_t len = 0;
    if (const char c = LetterAt(s, p, len)) {
      out += c;
      p += len;
    } else {
      out += s[p++];
    }
  }
  return out;
}

void AppendLine(std::string& To, sv Text) {
  if (Text.empty()) return;
  if (!To.empty()) To += "\r\n";
  To += Text;
}

// ---------------------------------------------------------------------------
// What a line is
// ---------------------------------------------------------------------------

enum TNumStyle { nsNone, nsPlain, nsParen, nsDi };

// "1." "1、" "1．" "第1题" "(1)" "（1）": the number, its style and where the
// text after it starts.
bool QuestionNumber(sv s, int& Number, int& Style, size_t& Rest) {
  size_t p = 0;
  if (At(s, 0, "第")) {
    p = SkipSpaces(s, 3);
    if (!ReadNumber(s, p, Number)) return false;
    p = SkipSpaces(s, p);
    if (!At(s, p, "题")) return false;
    p += 3;
    p += EatAny(s, p, {".", "\xEF\xBC\x8E", "、", ":", "：", ",", "，"});
    Style = nsDi;
  } else if (size_t open = EatAny(s, 0, {"(", "（"})) {
    p = SkipSpaces(s, open);
    if (!ReadNumber(s, p, Number)) return false;
    p = SkipSpaces(s, p);
    const size_t close = EatAny(s, p, {")", "）"});
    if (!close) return false;
    p += close;
    Style = nsParen;
  } else {
    if (!ReadNumber(s, p, Number)) return false;
    const size_t sep = EatAny(s, p, {".", "\xEF\xBC\x8E", "、"});
    if (!sep) return false;
    size_t len = 0;
    // "1.5倍" is a number, not question 1.
    if (sep != 3 || s[p] != '\xE3')
      if (DigitAt(s, p + sep, len) >= 0) return false;
    p += sep;
    Style = nsPlain;
  }
  Rest = SkipSpaces(s, p);
  return true;
}

// An option's marker at p: "A." "A、" "A．" "A:" "A：" "A)" "A）" "(A)" "（A）".
// Its letter (0 = A), -1 for none; Len its bytes. Lower admits a to f.
int OptionMarker(sv s, size_t p, bool Lower, size_t& Len) {
  size_t ll = 0;
  auto letter = [&](size_t q) {
    const char c = LetterAt(s, q, ll);
    if (c >= 'A' && c <= 'F') return c - 'A';
    if (Lower && c >= 'a' && c <= 'f') return c - 'a';
    return -1;
  };
  if (size_t open = EatAny(s, p, {"(", "（"})) {
    const int l = letter(p + open);
    if (l < 0) return -1;
    const size_t close = EatAny(s, p + open + ll, {")", "）"});
    if (!close) return -1;
    Len = open + ll + close;
    return l;
  }
  const int l = letter(p);
  if (l < 0) return -1;
  const size_t sep = EatAny(s, p + ll, {".", "\xEF\xBC\x8E", "、", ":", "：", ")", "）"});
  if (!sep) return -1;
  Len = ll + sep;
  return l;
}

struct TOptionPart {
  int Letter = 0;
  size_t Mark = 0;  // where its marker starts
  size_t Begin = 0, End = 0;
};

// The options of a line that has a marker at P: "A.甲  B.乙  C.丙". Each later
// option is the next letter's marker standing after a blank or after a
// character that is no ASCII letter or digit ("AB." is no marker of B).
std::vector<TOptionPart> OptionRun(sv s, size_t P, bool Lower) {
  std::vector<TOptionPart> parts;
  size_t len = 0;
  const int first = OptionMarker(s, P, Lower, len);
  if (first < 0) return parts;
  TOptionPart cur{first, P, P + len, 0};
  size_t q = P + len;
  while (q < s.size()) {
    const int next = cur.Letter + 1;
    const char c = s[q];
    if (next < BankOptionCount && q > cur.Begin &&
        (c == '(' || c == '\xEF' || c == 'A' + next || (Lower && c == 'a' + next)) &&
        !AsciiAlnum(static_cast<unsigned char>(s[q - 1]))) {
      size_t ml = 0;
      if (OptionMarker(s, q, Lower, ml) == next) {
        cur.End = q;
        parts.push_back(cur);
        cur = TOptionPart{next, q, q + ml, 0};
        q += ml;
        continue;
      }
    }
    ++q;
  }
  cur.End = s.size();
  parts.push_back(cur);
  for (TOptionPart& o : parts) {
    o.Begin = SkipSpaces(s, o.Begin);
    o.End = TrimEnd(s, o.Begin, o.End);
  }
  return parts;
}

struct TTypeWord {
  sv Word;
  ATestStyleType Type;
};

// Section headings, longer words first where one starts another.
const TTypeWord HeadingWords[] = {
    {"单项选择题", ATEST},  {"单选题", ATEST},      {"单项选择", ATEST},      {"最佳选择题", ATEST},
    {"A1/A2型题", ATEST},   {"A1型题", ATEST},      {"A2型题", ATEST},        {"A型题", ATEST},
    {"多项选择题", XTEST},  {"多选题", XTEST},      {"多项选择", XTEST},      {"不定项选择题", XTEST},
    {"X型题", XTEST},       {"判断正误题", PDTEST}, {"判断题", PDTEST},       {"是非题", PDTEST},
    {"填空题", TKTEST},     {"简答题", JDTEST},     {"问答题", JDTEST},       {"名词解释", JDTEST},
    {"论述题", JDTEST},     {"简述题", JDTEST},     {"计算题", JDTEST},       {"A3/A4型题", A3TEST},
    {"A3型题", A3TEST},     {"A4型题", A3TEST},     {"案例分析题", A3TEST},   {"案例题", A3TEST},
    {"共用题干题", A3TEST}, {"B1型题", BTEST},      {"B型题", BTEST},         {"配伍选择题", BTEST},
    {"配伍题", BTEST},      {"共用选项题", BTEST},  {"共用备选答案题", BTEST}};

const sv ChineseDigits[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "百", "零", "〇"};

size_t ChineseNumeral(sv s, size_t p) {
  size_t q = p;
  for (bool more = true; more;) {
    more = false;
    for (sv d : ChineseDigits)
      if (At(s, q, d)) {
        q += d.size();
        more = true;
        break;
      }
  }
  return q - p;
}

// Past the numbering of a heading: "一、" "二." "（三）" "(四)" "第一部分" "1、".
size_t SkipHeadingNumber(sv s) {
  size_t p = 0;
  if (At(s, 0, "第")) {
    const size_t n = ChineseNumeral(s, 3);
    if (n && At(s, 3 + n, "部分")) return SkipSpaces(s, 3 + n + 6);
    return 0;
  }
  if (size_t open = EatAny(s, 0, {"(", "（"})) {
    const size_t n = ChineseNumeral(s, open);
    if (!n) return 0;
    const size_t close = EatAny(s, open + n, {")", "）"});
    return close ? SkipSpaces(s, open + n + close) : 0;
  }
  if (size_t n = ChineseNumeral(s, 0)) {
    p = n;
  } else {
    int number = 0;
    if (!ReadNumber(s, p, number)) return 0;
  }
  const size_t sep = EatAny(s, p, {"、", ".", "\xEF\xBC\x8E", " ", "\xE3\x80\x80"});
  return sep ? SkipSpaces(s, p + sep) : 0;
}

// What may follow a heading's words: nothing, a note, a colon.
bool HeadingTail(sv s, size_t p) {
  p = SkipSpaces(s, p);
  return p >= s.size() ||
         EatAny(s, p, {"（", "(", "：", ":", "【", "[", "，", ",", "。", "—", "-", "\xEF\xBC\x8E", "."}) > 0;
}

// "一、单项选择题（每题1分，共20分）": the type of the questions under it.
bool SectionHeading(sv s, ATestStyleType& Type) {
  const size_t p = SkipHeadingNumber(s);
  for (const TTypeWord& w : HeadingWords)
    if (At(s, p, w.Word) && HeadingTail(s, p + w.Word.size())) {
      Type = w.Type;
      return true;
    }
  return false;
}

// "第一章 …" / "第3节 …": a title between chapters of one file.
bool ChapterTitle(sv s) {
  if (!At(s, 0, "第")) return false;
  size_t p = 3 + ChineseNumeral(s, 3);
  int n = 0;
  if (p == 3 && !ReadNumber(s, p, n)) return false;
  p = SkipSpaces(s, p);
  return At(s, p, "章") || At(s, p, "节") || At(s, p, "单元");
}

const sv BlockWords[] = {"参考答案及解析", "参考答案与解析", "参考答案和解析", "答案及解析", "答案与解析", "答案和解析",
                         "参考答案",       "标准答案",       "习题答案",       "练习答案",   "答案"};

// A heading over an answer table: "参考答案", "四、参考答案：", "【答案】"
// alone. Marked: written with a colon or in 【】, as a question's own answer
// label is too.
bool BlockHeading(sv s, bool& Marked) {
  size_t p = SkipHeadingNumber(s);
  const size_t open = EatAny(s, p, {"【", "["});
  p += open;
  for (sv w : BlockWords) {
    if (!At(s, p, w)) continue;
    size_t q = p + w.size();
    if (open) {
      const size_t close = EatAny(s, q, {"】", "]"});
      if (!close) return false;
      q += close;
    }
    q = SkipSpaces(s, q);
    const size_t colon = EatAny(s, q, {":", "："});
    q = SkipSpaces(s, q + colon);
    // A note in brackets may follow; anything else is an answer.
    if (q < s.size() && !EatAny(s, q, {"（", "("})) return false;
    Marked = open || colon;
    return true;
  }
  return false;
}

const sv AnswerLabels[] = {"正确答案", "参考答案", "标准答案", "答案", "答"};
const sv ExplainLabels[] = {"答案解析", "试题解析", "解析"};

// "答案：B" "正确答案:B" "【答案】B" "【参考答案】：B": where the value starts.
bool LabelLine(sv s, const sv* Labels, size_t Count, size_t& Value) {
  const size_t open = EatAny(s, 0, {"【", "["});
  for (size_t i = 0; i < Count; ++i) {
    const sv w = Labels[i];
    if (!At(s, open, w)) continue;
    size_t q = open + w.size();
    if (open) {
      const size_t close = EatAny(s, q, {"】", "]"});
      if (!close) continue;
      q += close;
      q = SkipSpaces(s, q);
      q += EatAny(s, q, {":", "："});
    } else {
      q = SkipSpaces(s, q);
      const size_t colon = EatAny(s, q, {":", "："});
      if (!colon) continue;
      q += colon;
    }
    Value = SkipSpaces(s, q);
    return true;
  }
  return false;
}

bool AnswerLine(sv s, size_t& Value) { return LabelLine(s, AnswerLabels, std::size(AnswerLabels), Value); }

bool ExplainLine(sv s, size_t& Value) { return LabelLine(s, ExplainLabels, std::size(ExplainLabels), Value); }

// Where an explanation label stands inside an answer line ("B 【解析】…"),
// npos for none; Value where its text starts.
size_t ExplainInside(sv s, size_t& Value) {
  for (size_t k = s.find("解析"); k != sv::npos; k = s.find("解析", k + 1))
    for (size_t back : {9, 6, 3, 1, 0}) {
      if (k < back) continue;
      size_t v = 0;
      if (ExplainLine(s.substr(k - back), v)) {
        Value = k - back + v;
        return k - back;
      }
    }
  return sv::npos;
}

// "（1～3题共用题干）" "(4-6题共用备选答案)": the group's type, the numbers
// it names (0 when none) and where the text after it starts.
bool GroupMarker(sv s, ATestStyleType& Type, int& From, int& To, size_t& Rest) {
  size_t p = 0;
  const size_t open = EatAny(s, 0, {"(", "（", "【", "["});
  p = SkipSpaces(s, open);
  From = To = 0;
  if (ReadNumber(s, p, From)) {
    p = SkipSpaces(s, p);
    if (size_t dash = EatAny(s, p, {"～", "~", "-", "—", "–", "－", "至", "到", "〜"})) {
      p = SkipSpaces(s, p + dash);
      while (size_t more = EatAny(s, p, {"—", "-"})) p += more;
      if (!ReadNumber(s, p, To)) return false;
    } else {
      To = From;
    }
    p = SkipSpaces(s, p);
    p += EatAny(s, p, {"题"});
    p = SkipSpaces(s, p);
  }
  if (At(s, p, "共用题干")) {
    Type = A3TEST;
    p += 12;
  } else if (size_t w = EatAny(s, p, {"共用备选答案", "共用选项", "共用答案"})) {
    Type = BTEST;
    p += w;
  } else {
    return false;
  }
  p = SkipSpaces(s, p);
  if (open) {
    const size_t close = EatAny(s, p, {")", "）", "】", "]"});
    if (!close) return false;
    p += close;
  }
  p = SkipSpaces(s, p);
  p += EatAny(s, p, {":", "："});
  Rest = SkipSpaces(s, p);
  return true;
}

// ---------------------------------------------------------------------------
// Answers
// ---------------------------------------------------------------------------

// 1 for a mark of true, 0 of false, -1 for neither; Letters admits T and F
// in upper case (where F is no option letter).
int TrueFalseOf(sv t, bool Letters) {
  t = TrimView(t);
  for (sv w : {"正确", "对", "√", "✓", "✔", "是"})
    if (t == w) return 1;
  for (sv w : {"错误", "错", "×", "✗", "✘", "否", "╳"})
    if (t == w) return 0;
  const std::string u = UpperCase(std::string(t));
  if (u == "TRUE" || (Letters && t == "T")) return 1;
  if (u == "FALSE" || (Letters && t == "F")) return 0;
  return -1;
}

// Letters only (A to F; a to f too with Lower), with blanks and , ， 、
// between.
bool LetterAnswer(sv t, std::string& Letters, bool Lower = true) {
  Letters.clear();
  for (size_t p = 0; p < t.size();) {
    size_t len = 0;
    const char c = LetterAt(t, p, len);
    if ((c >= 'A' && c <= 'F') || (Lower && c >= 'a' && c <= 'f')) {
      Letters += static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
      p += len;
    } else if (size_t n = SpaceAt(t, p)) {
      p += n;
    } else if (size_t k = EatAny(t, p, {",", "，", "、"})) {
      p += k;
    } else {
      return false;
    }
  }
  return !Letters.empty() && Letters.size() <= static_cast<size_t>(BankOptionCount);
}

// The stem's answer in its last brackets: "（B）" "( AB )" "（√）". The
// brackets stay, emptied.
bool TakeBracketAnswer(std::string& Stem, bool Letters, bool Tf, std::string& Answer) {
  size_t end = Stem.size();
  while (end > 0) {
    size_t close = sv(Stem).rfind("）", end - 1);
    size_t close2 = sv(Stem).rfind(')', end - 1);
    size_t clen = 3;
    if (close == sv::npos || (close2 != sv::npos && close2 > close)) {
      close = close2;
      clen = 1;
    }
    if (close == sv::npos) return false;
    const size_t open = sv(Stem).rfind(clen == 3 ? "（" : "(", close);
    if (open == sv::npos) return false;
    const size_t olen = clen == 3 ? 3 : 1;
    const sv inner = sv(Stem).substr(open + olen, close - open - olen);
    if (inner.size() <= 24) {
      std::string letters;
      const sv t = TrimView(inner);
      // Upper case only: "f(a)" in a stem is no answer.
      if ((Letters && LetterAnswer(t, letters, false)) || (Tf && TrueFalseOf(t, true) >= 0)) {
        Answer = std::string(t);
        Stem.replace(open + olen, close - open - olen, "  ");
        return true;
      }
    }
    end = open;
  }
  return false;
}

// Blanks of a fill-in stem: runs of underscores (either width) and empty
// brackets ("（）", "（ ）", "( )"; not "()", as in "main()").
int CountBlanks(sv s) {
  int n = 0;
  for (size_t p = 0; p < s.size();) {
    if (s[p] == '_' || At(s, p, "＿")) {
      ++n;
      while (p < s.size() && (s[p] == '_' || At(s, p, "＿"))) p += s[p] == '_' ? 1 : 3;
      continue;
    }
    if (size_t open = EatAny(s, p, {"（", "("})) {
      const size_t q = SkipSpaces(s, p + open);
      const size_t close = EatAny(s, q, {"）", ")"});
      if (close && (open == 3 || q > p + open)) {
        ++n;
        p = q + close;
        continue;
      }
      p += open;
      continue;
    }
    ++p;
  }
  return n;
}

// "(1)" "（2）" before one part of a fill-in answer: P moves past it.
bool NumberedPart(sv s, size_t& P) {
  int number = 0, style = 0;
  size_t rest = 0;
  if (!QuestionNumber(s, number, style, rest) || style != nsParen) return false;
  P += rest;
  return true;
}

// A fill-in answer for Blanks blanks: its parts in order ("北京；上海",
// "(1)北京 (2)上海", "①北京②上海") joined with "，", the way the bank writes
// several values in one answer; as written when the parts do not match the
// blanks.
std::string FillAnswer(const std::string& Answer, int Blanks) {
  const std::string t = Trim(Answer);
  if (Blanks < 2) return t;
  std::vector<std::string> parts;
  std::string cur;
  auto flush = [&]() {
    if (!cur.empty()) parts.push_back(cur);
    cur.clear();
  };
  const sv s(t);
  for (size_t p = 0; p < s.size();) {
    if (size_t n = SpaceAt(s, p)) {
      flush();
      p += n;
    } else if (size_t k = EatAny(s, p, {"；", ";", "，", ",", "、", "|", "｜"})) {
      flush();
      p += k;
    } else if (size_t c = EatAny(s, p, {"①", "②", "③", "④", "⑤", "⑥", "⑦", "⑧", "⑨", "⑩"})) {
      flush();
      p += c;
    } else if (cur.empty() && (s[p] == '(' || At(s, p, "（")) && NumberedPart(s.substr(p), p)) {
      continue;
    } else {
      cur += s[p];
      ++p;
    }
  }
  flush();
  if (static_cast<int>(parts.size()) != Blanks) return t;
  std::string out;
  for (const std::string& x : parts) out += (out.empty() ? "" : "，") + x;
  return out;
}

// ---------------------------------------------------------------------------
// The reader
// ---------------------------------------------------------------------------

enum TFrom { fLine, fBracket, fRed, fBlock };
const char* const FromNames[] = {"“答案”行", "题干括号", "红色标记", "答案表"};

struct TGiven {
  int From = fLine;
  std::string Text;
  int Line = 0;
};

enum TMode { mStem, mOptions, mAnswer, mExplain };

struct TQuestion {
  int Line = 0;
  int Number = 0;
  int Style = nsNone;
  int Section = 0;
  int Group = -1;
  std::string Stem;
  std::string Options[BankOptionCount];
  bool Red[BankOptionCount] = {};
  int RedLine = 0;
  int Last = -1;  // the last option read
  std::vector<TGiven> Given;
  int AnswerIndex = -1;     // the answer line later lines continue
  std::string AnswerMarks;  // pictures of answer lines
  bool BlockAnswered = false;
  std::string Explain;
  std::vector<std::string> Pictures;
  TBankFaults Faults;
  TMode Mode = mStem;
};

struct TGroup {
  ATestStyleType Type = A3TEST;
  int Line = 0;
  int From = 0, To = 0;  // the numbers its marker names; 0: none
  bool Marked = false;
  std::string Case;
  std::string Options[BankOptionCount];
  int Last = -1;
  std::vector<size_t> Items;
  std::string Explain;
  std::vector<std::string> Pictures;
  TBankFaults Faults;
  bool Explaining = false;
};

struct TSection {
  bool Typed = false;
  ATestStyleType Type = ATEST;
  bool BlockAnswered = false;
};

// One reading of one file: every paragraph is taken for what it is (in the
// order of Line's checks), questions and groups are gathered with every
// answer found for them, and only after the last paragraph — when an answer
// table at the end has had its say — made into questions in file order.
class TLayoutReader {
 public:
  TLayoutReader(const TImportParagraphs& paragraphs, const std::string& file, const std::string& subject,
                const std::string& chapter, TImportSet& set)
      : paras_(paragraphs), file_(file), subject_(subject), chapter_(chapter), set_(set) {
    sections_.push_back({});
  }

  void Run() {
    for (size_t i = 0; i < paras_.size(); ++i) Line(i);
    // A question is large: growing the list one by one would copy every
    // question read so far again and again.
    set_.Questions.reserve(set_.Questions.size() + entries_.size());
    for (const auto& [isGroup, index] : entries_) {
      if (isGroup) FinishGroup(groups_[index]);
      else
        FinishSingle(questions_[index]);
    }
  }

 private:
  // ---- reading ------------------------------------------------------------

  // Reads paragraph i: a group's marker, a chapter title, a heading, an
  // answer table's heading or line, an answer, an explanation, a question,
  // options, or text of what is being read, in that order of precedence.
  void Line(size_t i) {
    const TImportParagraph& para = paras_[i];
    const sv full(para.Text);
    const size_t base = SkipSpaces(full, 0);
    const sv t = full.substr(base, TrimEnd(full, base, full.size()) - base);
    line_ = para.Line;
    base_ = base;
    red_ = &para.Red;
    std::string marks;
    for (const std::string& p : para.Pictures) marks += "[" + p + "]";
    pictures_ = &para.Pictures;
    if (t.empty()) {
      if (!marks.empty()) Continue(t, marks);
      return;
    }
    if (inBlock_ && BlockLine(t)) return;

    ATestStyleType type = ATEST;
    int from = 0, to = 0;
    size_t rest = 0;
    if (GroupMarker(t, type, from, to, rest)) {
      Close();
      TGroup g;
      g.Type = type;
      g.Line = line_;
      g.From = from;
      g.To = to;
      g.Marked = true;
      if (type == A3TEST) AppendLine(g.Case, t.substr(rest));
      g.Case += type == A3TEST ? marks : "";
      if (type == A3TEST) TakePictures(g.Pictures);
      OpenGroup(std::move(g));
      return;
    }
    if (ChapterTitle(t)) {
      Close();
      return;
    }
    if (SectionHeading(t, type)) {
      Close();
      sections_.push_back({true, type, false});
      return;
    }
    bool marked = false;
    if (BlockHeading(t, marked) && StartsBlock(i, marked)) {
      Close();
      inBlock_ = true;
      blockType_ = -1;
      blockLast_ = -1;
      return;
    }
    size_t value = 0;
    if (AnswerLine(t, value)) {
      AnswerText(t, value, marks);
      return;
    }
    if (ExplainLine(t, value)) {
      Explanation(t.substr(value), marks);
      return;
    }
    if (StartsWithDigit(t) && AnswerTableLine(t, false)) {
      Close();
      inBlock_ = true;
      blockType_ = -1;
      blockLast_ = -1;
      BlockLine(t);
      return;
    }
    int number = 0, style = 0;
    if (QuestionNumber(t, number, style, rest) && NewQuestion(number, style)) {
      StartQuestion(t, number, style, rest, marks);
      return;
    }
    if (OptionLine(t, marks)) return;
    Continue(t, marks);
  }

  void TakePictures(std::vector<std::string>& into) { into.insert(into.end(), pictures_->begin(), pictures_->end()); }

  // Ends the question and the group being read.
  void Close() {
    cur_ = -1;
    group_ = -1;
  }

  void OpenGroup(TGroup g) {
    group_ = static_cast<int>(groups_.size());
    entries_.push_back({true, groups_.size()});
    groups_.push_back(std::move(g));
  }

  TQuestion* Cur() { return cur_ >= 0 ? &questions_[cur_] : nullptr; }
  TGroup* Group() { return group_ >= 0 ? &groups_[group_] : nullptr; }

  TBankFault Fault(int line, int number, const std::string& what) const {
    return {file_, line, number > 0 ? "第" + std::to_string(number) + "题" : std::string(), what};
  }

  // Whether a numbered line starts a question or goes on with the one being
  // read: a numbered list inside a stem ("(1)…" under "1.") or an answer
  // ("1.要点" under question 5) is text of it.
  bool NewQuestion(int number, int style) {
    const TQuestion* q = Cur();
    if (!q) return true;
    if (style != q->Style) return false;
    if (q->Mode == mAnswer || q->Mode == mExplain) return number > q->Number;
    return true;
  }

  void StartQuestion(sv t, int number, int style, size_t rest, const std::string& marks) {
    cur_ = -1;
    TGroup* g = Group();
    if (g && g->Marked && g->To > 0 && (number < g->From || number > g->To)) g = nullptr;
    if (!g) group_ = -1;
    TQuestion q;
    q.Line = line_;
    q.Number = number;
    q.Style = style;
    q.Section = static_cast<int>(sections_.size()) - 1;
    q.Group = group_;
    const size_t idx = questions_.size();
    byNumber_[number].push_back(idx);
    if (g) {
      g->Items.push_back(idx);
      g->Explaining = false;
    } else {
      entries_.push_back({false, idx});
    }
    questions_.push_back(std::move(q));
    cur_ = static_cast<int>(idx);
    TQuestion& c = questions_[idx];
    TakePictures(c.Pictures);
    // Options on the question's own line: "1.题干 A.甲 B.乙".
    const sv s = t.substr(rest);
    for (size_t p = 0; p < s.size(); ++p) {
      const char ch = s[p];
      if ((ch != 'A' && ch != '(' && ch != '\xEF') || !SpaceBefore(s, p)) continue;
      size_t len = 0;
      if (OptionMarker(s, p, false, len) != 0) continue;
      std::vector<TOptionPart> parts = OptionRun(s, p, false);
      if (parts.size() < 2) continue;
      AppendLine(c.Stem, TrimView(s.substr(0, p)));
      AddOptions(c.Options, c.Last, &c.Red, &c.RedLine, c.Faults, c.Number, s, base_ + (t.size() - s.size()), parts,
                 marks);
      c.Mode = mOptions;
      return;
    }
    AppendLine(c.Stem, s);
    c.Stem += marks;
  }

  // Options of a line into Options (a question's or a group's shared ones).
  void AddOptions(std::string* options, int& last, bool (*red)[BankOptionCount], int* redLine, TBankFaults& faults,
                  int number, sv s, size_t offset, const std::vector<TOptionPart>& parts, const std::string& marks) {
    for (size_t k = 0; k < parts.size(); ++k) {
      const TOptionPart& o = parts[k];
      const char letter = static_cast<char>('A' + o.Letter);
      if (o.Letter <= last) {
        faults.push_back(Fault(line_, number, std::string("选项") + letter + "出现了两次，只保留了第一个"));
        continue;
      }
      if (o.Letter > last + 1)
        faults.push_back(
            Fault(line_, number, std::string("选项") + letter + "之前缺少选项" + static_cast<char>('A' + last + 1)));
      options[o.Letter] = std::string(s.substr(o.Begin, o.End - o.Begin));
      if (k + 1 == parts.size()) options[o.Letter] += marks;
      last = o.Letter;
      if (red && IsRed(offset + o.Mark, offset + o.End)) {
        (*red)[o.Letter] = true;
        *redLine = line_;
      }
    }
  }

  // Whether bytes [b, e) of the paragraph hold red text.
  bool IsRed(size_t b, size_t e) const {
    for (const auto& [rb, re] : *red_)
      if (rb < e && re > b) return true;
    return false;
  }

  bool OptionLine(sv t, const std::string& marks) {
    TQuestion* q = Cur();
    TGroup* g = Group();
    const int expected = q && (q->Mode == mStem || q->Mode == mOptions)    ? q->Last + 1
                         : !q && g && g->Type == BTEST && g->Items.empty() ? g->Last + 1
                                                                           : 0;
    const bool expecting = (q && (q->Mode == mStem || q->Mode == mOptions)) || (!q && g && g->Type == BTEST);
    size_t len = 0;
    bool lower = false;
    int letter = OptionMarker(t, 0, false, len);
    if (letter < 0) {
      // "a." only where an option is due: elsewhere it is text.
      letter = OptionMarker(t, 0, true, len);
      if (letter < 0 || !expecting || letter != expected) return false;
      lower = true;
    }
    const std::vector<TOptionPart> parts = OptionRun(t, 0, lower);
    // The shared options of a 配伍题 group.
    if (!q && g && g->Type == BTEST && g->Items.empty()) {
      AddOptions(g->Options, g->Last, nullptr, nullptr, g->Faults, 0, t, base_, parts, marks);
      TakePictures(g->Pictures);
      return true;
    }
    const ATestStyleType sectionType = sections_.back().Type;
    const bool bSection = sections_.back().Typed && sectionType == BTEST;
    if (q && (q->Mode == mStem || q->Mode == mOptions) && !(q->Group >= 0 && groups_[q->Group].Type == BTEST)) {
      AddOptions(q->Options, q->Last, &q->Red, &q->RedLine, q->Faults, q->Number, t, base_, parts, marks);
      TakePictures(q->Pictures);
      q->Mode = mOptions;
      return true;
    }
    // Options after the items of a 配伍题 group, or under a 配伍题 heading,
    // start the next group.
    if (letter == 0 && (bSection || (g && g->Type == BTEST))) {
      Close();
      TGroup n;
      n.Type = BTEST;
      n.Line = line_;
      OpenGroup(std::move(n));
      TGroup& ng = groups_.back();
      AddOptions(ng.Options, ng.Last, nullptr, nullptr, ng.Faults, 0, t, base_, parts, marks);
      TakePictures(ng.Pictures);
      return true;
    }
    if (q || g) return false;  // text of what is being read
    set_.Faults.push_back(Fault(line_, 0, "选项前面没有题目（题号缺失？），这一行没有导入"));
    return true;
  }

  // A line that is no question, option, answer or heading: text of whatever
  // is being read; before the first question it is ignored.
  void Continue(sv t, const std::string& marks) {
    // A picture in a paragraph of its own stands on a line of its own.
    const std::string piece = std::string(t) + marks;
    if (TQuestion* q = Cur()) {
      TakePictures(q->Pictures);
      switch (q->Mode) {
        case mStem: AppendLine(q->Stem, piece); break;
        case mOptions:
          if (!t.empty()) BrokenOptions(t, q->Last, q->Faults, q->Number);
          q->Options[q->Last] += "\r\n" + piece;
          break;
        case mAnswer:
          if (q->AnswerIndex >= 0) AppendLine(q->Given[q->AnswerIndex].Text, t);
          q->AnswerMarks += marks;
          break;
        case mExplain: AppendLine(q->Explain, piece); break;
      }
      return;
    }
    if (TGroup* g = Group()) {
      if (g->Explaining) {
        AppendLine(g->Explain, piece);
      } else if (g->Type == A3TEST) {
        AppendLine(g->Case, piece);
      } else if (g->Last >= 0) {
        if (!t.empty()) BrokenOptions(t, g->Last, g->Faults, 0);
        g->Options[g->Last] += "\r\n" + piece;
      } else {
        return;
      }
      TakePictures(g->Pictures);
    }
  }

  // A line between options that looks like part of an option list torn
  // apart ("D" alone, ".丁", "乙  C.丙") is joined to the option before it
  // and told: the learner mends it, the reader does not guess.
  void BrokenOptions(sv t, int last, TBankFaults& faults, int number) {
    bool broken = EatAny(t, 0, {".", "\xEF\xBC\x8E", "、", ")", "）", ":", "："}) > 0;
    if (!broken && t.size() == 1 && t[0] >= 'A' && t[0] <= 'F') broken = true;
    for (size_t p = 0; !broken && p < t.size(); ++p) {
      const char c = t[p];
      if (!((c >= 'A' && c <= 'F') || c == '(' || c == '\xEF')) continue;
      if (p > 0 && !SpaceBefore(t, p)) continue;
      size_t len = 0;
      const int l = OptionMarker(t, p, false, len);
      broken = l > last;
    }
    if (!broken) return;
    faults.push_back(Fault(line_, number,
                           "选项跨行断开：“" + std::string(t) + "”像是被拆开的选项，已接在选项" +
                               static_cast<char>('A' + last) + "后面，请核对选项"));
  }

  void AnswerText(sv t, size_t value, const std::string& marks) {
    TQuestion* q = Cur();
    if (!q) {
      set_.Faults.push_back(Fault(line_, 0, "“答案”行前面没有题目，这一行没有导入"));
      return;
    }
    sv v = t.substr(value);
    size_t ev = 0;
    const size_t at = ExplainInside(v, ev);
    sv explain;
    if (at != sv::npos) {
      explain = v.substr(ev);
      v = TrimView(v.substr(0, at));
    }
    q->Given.push_back({fLine, std::string(v), line_});
    q->AnswerIndex = static_cast<int>(q->Given.size()) - 1;
    q->AnswerMarks += marks;
    TakePictures(q->Pictures);
    q->Mode = mAnswer;
    if (at != sv::npos) {
      AppendLine(q->Explain, explain);
      q->Mode = mExplain;
    }
  }

  void Explanation(sv v, const std::string& marks) {
    if (TQuestion* q = Cur()) {
      AppendLine(q->Explain, v);
      q->Explain += marks;
      TakePictures(q->Pictures);
      q->Mode = mExplain;
    } else if (TGroup* g = Group()) {
      AppendLine(g->Explain, v);
      g->Explain += marks;
      TakePictures(g->Pictures);
      g->Explaining = true;
    }
  }

  // ---- answer tables ------------------------------------------------------

  // The next line with text after paragraph i.
  sv NextText(size_t i) const {
    for (size_t k = i + 1; k < paras_.size(); ++k) {
      const sv t = TrimView(paras_[k].Text);
      if (!t.empty()) return t;
    }
    return {};
  }

  // Whether a heading "参考答案" starts an answer table rather than labels
  // the answer of the question being read.
  bool StartsBlock(size_t i, bool marked) {
    if (cur_ < 0) return true;
    const sv next = NextText(i);
    ATestStyleType type = ATEST;
    if (SectionHeading(next, type)) return true;
    if (!marked) return StartsWithDigit(next);
    return StartsWithDigit(next) && AnswerTableLine(next, true);
  }

  struct TEntry {
    int Number = 0;
    std::string Answer;
  };

  // A line of an answer table: "1-5 BCABD", "1～5：BCABD", "1.B 2.C 3.A",
  // "11-13 AB ACD BC", and with Texts "1.北京 2.上海" too. A range or at
  // least two entries; a range whose answers do not match its numbers sets
  // Bad.
  bool ParseTableLine(sv s, bool Texts, std::vector<TEntry>& out, std::string& bad, bool& range) const {
    out.clear();
    range = false;
    size_t p = 0;
    auto separator = [&](size_t q) {
      if (size_t n = SpaceAt(s, q)) return n;
      return EatAny(s, q, {",", "，", ";", "；", "、"});
    };
    while (true) {
      while (size_t n = separator(p)) p += n;
      if (p >= s.size()) break;
      int from = 0, to = 0;
      if (!ReadNumber(s, p, from)) return false;
      p = SkipSpaces(s, p);
      to = from;
      if (size_t dash = EatAny(s, p, {"～", "~", "-", "—", "–", "－", "至", "〜"})) {
        p = SkipSpaces(s, p + dash);
        if (!ReadNumber(s, p, to) || to < from || to - from > 200) return false;
        range = true;
        p = SkipSpaces(s, p);
      }
      p += EatAny(s, p, {"题"});
      p += EatAny(s, p, {".", "\xEF\xBC\x8E", "、", ":", "：", ")", "）"});
      p = SkipSpaces(s, p);
      // The value runs to the next number.
      size_t e = p;
      size_t len = 0;
      while (e < s.size() && DigitAt(s, e, len) < 0) e += 1;
      sv value = TrimView(s.substr(p, e - p));
      while (!value.empty()) {
        const size_t n = value.size();
        if (value.back() == ',' || value.back() == ';') value.remove_suffix(1);
        else if (n >= 3 && (value.substr(n - 3) == "，" || value.substr(n - 3) == "；" || value.substr(n - 3) == "、"))
          value.remove_suffix(3);
        else
          break;
        value = TrimView(value);
      }
      p = e;
      if (value.empty()) return false;
      const int count = to - from + 1;
      std::vector<std::string> answers;
      if (!Symbols(value, count, answers)) {
        if (!range && Texts) {
          out.push_back({from, std::string(value)});
          continue;
        }
        if (!range) return false;
        bad = "答案表“" + std::string(TrimView(s)) + "”中第" + std::to_string(from) + "～" + std::to_string(to) +
              "题的答案与题数（" + std::to_string(count) + "）对不上，这一行没有用上";
        return true;
      }
      for (int k = 0; k < count; ++k) out.push_back({from + k, answers[k]});
    }
    return range || out.size() >= 2;
  }

  // The answers of Count questions in Value: one symbol each ("BCABD",
  // "√×√"), or groups between blanks ("AB ACD BC").
  static bool Symbols(sv value, int count, std::vector<std::string>& out) {
    std::vector<std::string> symbols;
    std::vector<std::string> groups;
    std::string group;
    bool allSingle = true;
    for (size_t p = 0; p < value.size();) {
      if (size_t n = SpaceAt(value, p)) {
        if (!group.empty()) groups.push_back(group);
        group.clear();
        p += n;
        continue;
      }
      if (size_t k = EatAny(value, p, {",", "，", "、", ";", "；"})) {
        if (!group.empty()) groups.push_back(group);
        group.clear();
        p += k;
        continue;
      }
      size_t w = 0;
      const char c = value[p];
      if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == 'T' || c == 't') w = 1;
      else
        w = EatAny(value, p, {"√", "×", "✓", "✗", "✔", "✘", "对", "错", "╳"});
      if (!w) {
        // 正确 / 错误 as one answer each.
        w = EatAny(value, p, {"正确", "错误"});
        if (!w) return false;
        allSingle = false;
      }
      symbols.emplace_back(value.substr(p, w));
      group += value.substr(p, w);
      p += w;
    }
    if (!group.empty()) groups.push_back(group);
    if (allSingle && static_cast<int>(symbols.size()) == count && (count > 1 || groups.size() == 1)) {
      out = symbols;
      if (count == 1) out = {groups[0]};
      return true;
    }
    if (static_cast<int>(groups.size()) == count) {
      out = groups;
      return true;
    }
    if (count == 1 && !groups.empty()) {
      std::string all;
      for (const auto& x : groups) all += x;
      std::string letters;
      if (LetterAnswer(all, letters)) {
        out = {letters};
        return true;
      }
    }
    return false;
  }

  // Whether S is a line of an answer table (Texts: answers as text admitted).
  bool AnswerTableLine(sv s, bool Texts) const {
    std::vector<TEntry> entries;
    std::string bad;
    bool range = false;
    return ParseTableLine(s, Texts, entries, bad, range);
  }

  // A line inside an answer table; false when it ends the table (the line
  // is then read as any other).
  bool BlockLine(sv t) {
    ATestStyleType type = ATEST;
    int from = 0, to = 0;
    size_t rest = 0;
    bool marked = false;
    if (SectionHeading(t, type)) {
      if (Pending(type)) {
        blockType_ = type;
        blockLast_ = -1;
        return true;
      }
      return LeaveBlock();
    }
    if (ChapterTitle(t) || GroupMarker(t, type, from, to, rest)) return LeaveBlock();
    if (BlockHeading(t, marked)) return true;
    std::vector<TEntry> entries;
    std::string bad;
    bool range = false;
    if (ParseTableLine(t, true, entries, bad, range)) {
      if (!bad.empty()) set_.Faults.push_back(Fault(line_, 0, bad));
      for (const TEntry& e : entries) Assign(e.Number, e.Answer);
      blockMode_ = mAnswer;
      return true;
    }
    int number = 0, style = 0;
    if (QuestionNumber(t, number, style, rest)) {
      // "1. B" or "1. 北京" or "1．B 【解析】…": one question's answer.
      sv v = t.substr(rest);
      size_t ev = 0;
      const size_t at = ExplainInside(v, ev);
      sv explain;
      if (at != sv::npos) {
        explain = v.substr(ev);
        v = TrimView(v.substr(0, at));
      }
      size_t av = 0;
      if (AnswerLine(v, av)) v = v.substr(av);
      if (v.empty() && at != sv::npos) {
        // "2. 解析：…" after "1-5 BCABD": the explanation of a question the
        // table has answered.
        blockLast_ = Answered(number);
      } else {
        Assign(number, std::string(v));
      }
      blockMode_ = mAnswer;
      if (at != sv::npos && blockLast_ >= 0) {
        AppendLine(questions_[blockLast_].Explain, explain);
        blockMode_ = mExplain;
      }
      return true;
    }
    size_t value = 0;
    if (ExplainLine(t, value)) {
      if (blockLast_ >= 0) AppendLine(questions_[blockLast_].Explain, t.substr(value));
      blockMode_ = mExplain;
      return true;
    }
    if (blockLast_ >= 0) {
      TQuestion& q = questions_[blockLast_];
      if (blockMode_ == mExplain) AppendLine(q.Explain, t);
      else if (!q.Given.empty())
        AppendLine(q.Given.back().Text, t);
    }
    return true;
  }

  bool LeaveBlock() {
    inBlock_ = false;
    floor_ = questions_.size();
    return false;
  }

  // Whether a section of Type since the last table has had no answer from
  // this one yet: the table's heading of that type names it.
  bool Pending(ATestStyleType type) const {
    for (size_t k = floor_; k < questions_.size(); ++k) {
      const TSection& s = sections_[questions_[k].Section];
      if (s.Typed && s.Type == type && !s.BlockAnswered) return true;
    }
    return false;
  }

  // The question of that number this table has answered, -1 for none.
  long Answered(int number) const {
    const auto found = byNumber_.find(number);
    if (found == byNumber_.end()) return -1;
    long last = -1;
    for (size_t idx : found->second)
      if (idx >= floor_ && questions_[idx].BlockAnswered) last = static_cast<long>(idx);
    return last;
  }

  // The answer of question Number in the table: the first question of that
  // number since the last table (of the table's current heading type, when
  // it has one of that number) that the table has not answered, one
  // without any answer first. None: a fault of the table's line.
  void Assign(int number, const std::string& answer) {
    const auto found = byNumber_.find(number);
    long best = -1;
    // A heading of the table that names another section than the numbers
    // belong to does not lose them: without a question of its type the
    // number goes to any section.
    for (int pass = blockType_ >= 0 ? 0 : 1; found != byNumber_.end() && best < 0 && pass < 2; ++pass)
      for (size_t idx : found->second) {
        if (idx < floor_) continue;
        const TQuestion& q = questions_[idx];
        if (q.BlockAnswered) continue;
        if (pass == 0 && !(sections_[q.Section].Typed && sections_[q.Section].Type == blockType_)) continue;
        if (q.Given.empty()) {
          best = static_cast<long>(idx);
          break;
        }
        if (best < 0) best = static_cast<long>(idx);
      }
    if (best < 0) {
      set_.Faults.push_back(Fault(line_, number, "答案表中有第" + std::to_string(number) + "题的答案，但没有这道题"));
      blockLast_ = -1;
      return;
    }
    TQuestion& q = questions_[best];
    q.Given.push_back({fBlock, answer, line_});
    q.BlockAnswered = true;
    sections_[q.Section].BlockAnswered = true;
    blockLast_ = best;
  }

  // ---- making questions ---------------------------------------------------

  TImportQuestion NewImport(int line) const {
    TImportQuestion iq;
    iq.File = file_;
    iq.Line = line;
    iq.Subject = subject_;
    iq.Chapter = chapter_;
    return iq;
  }

  // The answers of q found in its stem's brackets and its red options, after
  // those of its lines and the table.
  void GatherAnswers(TQuestion& q, bool letters, bool tf) {
    std::string bracket;
    if (TakeBracketAnswer(q.Stem, letters, tf, bracket)) q.Given.push_back({fBracket, bracket, q.Line});
    std::string red;
    for (int o = 0; o < BankOptionCount; ++o)
      if (q.Red[o] && !q.Options[o].empty()) red += static_cast<char>('A' + o);
    if (!red.empty()) q.Given.push_back({fRed, red, q.RedLine});
    std::stable_sort(q.Given.begin(), q.Given.end(), [](const TGiven& a, const TGiven& b) { return a.From < b.From; });
  }

  // The answer Q's givens agree on, each made regular by Regular; a fault
  // for a question without one and for givens that differ.
  std::string Agreed(TQuestion& q, const std::function<std::string(const std::string&)>& Regular, TBankFaults& faults) {
    std::string answer;
    int first = -1;
    for (size_t k = 0; k < q.Given.size(); ++k) {
      const std::string a = Regular(q.Given[k].Text);
      if (a.empty()) continue;
      if (first < 0) {
        first = static_cast<int>(k);
        answer = a;
      } else if (a != answer) {
        faults.push_back(Fault(q.Given[k].Line, q.Number,
                               std::string("答案前后不一致：") + FromNames[q.Given[first].From] + "为" + answer + "，" +
                                   FromNames[q.Given[k].From] + "为" + a + "；用了前者，请核对"));
      }
    }
    if (first < 0) faults.push_back(Fault(q.Line, q.Number, "没有找到答案"));
    return answer;
  }

  static bool HasOptions(const TQuestion& q) {
    for (const auto& o : q.Options)
      if (!o.empty()) return true;
    return false;
  }

  static std::string ChoiceLetters(const std::string& a, const std::string options[]) {
    const std::string t = Trim(a);
    std::string letters;
    if (LetterAnswer(t, letters, false)) return NormalizeAnswerLetters(letters);
    for (int o = 0; o < BankOptionCount; ++o)
      if (!options[o].empty() && t == options[o] && t.size() > 1) return std::string(1, static_cast<char>('A' + o));
    return NormalizeAnswerLetters(t);
  }

  static std::string TrueFalseLetter(const std::string& a, const std::string options[]) {
    const std::string t = Trim(a);
    for (int o = 0; o < 2; ++o)
      if (!options[o].empty() && t == options[o]) return std::string(1, static_cast<char>('A' + o));
    const int v = TrueFalseOf(HalfWidthLetters(t), true);
    if (v >= 0) {
      for (int o = 0; o < 2; ++o)
        if (TrueFalseOf(options[o], false) == v) return std::string(1, static_cast<char>('A' + o));
      return v ? "A" : "B";
    }
    return NormalizeAnswerLetters(HalfWidthLetters(t));
  }

  void FinishSingle(TQuestion& q) {
    const TSection& section = sections_[q.Section];
    const bool options = HasOptions(q);
    GatherAnswers(q, options, true);
    ATestStyleType type = ATEST;
    const std::string first = q.Given.empty() ? std::string() : Trim(q.Given.front().Text);
    std::string letters;
    if (section.Typed && section.Type != A3TEST && section.Type != BTEST) {
      type = section.Type;
    } else if (options) {
      type = TrueFalseOf(first, false) >= 0                       ? PDTEST
             : LetterAnswer(first, letters) && letters.size() > 1 ? XTEST
                                                                  : ATEST;
    } else {
      type = TrueFalseOf(first, true) >= 0 ? PDTEST : CountBlanks(q.Stem) > 0 ? TKTEST : JDTEST;
    }
    TImportQuestion iq = NewImport(q.Line);
    iq.Faults = std::move(q.Faults);
    TBankQuestion& b = iq.Q;
    b.Type = type;
    b.Q = Trim(q.Stem);
    for (int o = 0; o < BankOptionCount; ++o) b.Options[o] = q.Options[o];
    std::function<std::string(const std::string&)> regular;
    switch (type) {
      case ATEST:
      case XTEST: regular = [&](const std::string& a) { return ChoiceLetters(a, b.Options); }; break;
      case PDTEST:
        if (b.Options[0].empty() && b.Options[1].empty()) {
          b.Options[0] = "正确";
          b.Options[1] = "错误";
        }
        regular = [&](const std::string& a) { return TrueFalseLetter(a, b.Options); };
        break;
      case TKTEST: {
        const int blanks = CountBlanks(b.Q);
        regular = [blanks](const std::string& a) { return FillAnswer(a, blanks); };
        break;
      }
      default: regular = [](const std::string& a) { return Trim(a); };
    }
    b.Answer = Agreed(q, regular, iq.Faults);
    if (type == ATEST && section.Typed && LetterAnswer(b.Answer, letters) && letters.size() > 1 && b.Answer == letters)
      iq.Faults.push_back(Fault(q.Line, q.Number,
                                "单选题给出了多个答案" + b.Answer + "：仍按单选题导入，请确认答案，或把它改为多选题"));
    b.Explain = Trim(q.Explain);
    if (!q.AnswerMarks.empty()) {
      if (type == JDTEST || type == TKTEST) b.Answer += q.AnswerMarks;
      else
        b.Explain += q.AnswerMarks;
    }
    iq.Pictures = std::move(q.Pictures);
    AddImportQuestion(set_, std::move(iq));
  }

  void FinishGroup(TGroup& g) {
    TImportQuestion iq = NewImport(g.Line);
    iq.Faults = std::move(g.Faults);
    TBankQuestion& b = iq.Q;
    b.Type = g.Type;
    if (g.Type == A3TEST) b.Case = Trim(g.Case);
    for (int o = 0; o < BankOptionCount; ++o) b.Options[o] = g.Options[o];
    b.Explain = Trim(g.Explain);
    iq.Pictures = std::move(g.Pictures);
    if (g.Items.empty()) {
      const std::string names =
          g.Marked && g.From > 0 ? "（第" + std::to_string(g.From) + "～" + std::to_string(g.To) + "题）" : "";
      iq.Faults.push_back(Fault(g.Line, 0, (g.Type == A3TEST ? "共用题干" : "共用备选答案") + names + "下面没有题目"));
    }
    for (size_t idx : g.Items) {
      TQuestion& q = questions_[idx];
      iq.Faults.insert(iq.Faults.end(), q.Faults.begin(), q.Faults.end());
      TBankItem it;
      it.Line = q.Line;
      if (g.Type == A3TEST) {
        GatherAnswers(q, true, false);
        for (int o = 0; o < BankOptionCount; ++o) it.Options[o] = q.Options[o];
        it.Q = Trim(q.Stem);
        it.Answer = Agreed(
            q, [&](const std::string& a) { return ChoiceLetters(a, it.Options); }, iq.Faults);
      } else {
        GatherAnswers(q, true, false);
        it.Q = Trim(q.Stem);
        it.Answer = Agreed(
            q, [](const std::string& a) { return NormalizeAnswerLetters(HalfWidthLetters(a)); }, iq.Faults);
      }
      it.Explain = Trim(q.Explain) + q.AnswerMarks;
      iq.Pictures.insert(iq.Pictures.end(), q.Pictures.begin(), q.Pictures.end());
      b.Items.push_back(std::move(it));
    }
    AddImportQuestion(set_, std::move(iq));
  }

  const TImportParagraphs& paras_;
  const std::string& file_;
  const std::string& subject_;
  const std::string& chapter_;
  TImportSet& set_;

  std::vector<TQuestion> questions_;
  std::vector<TGroup> groups_;
  std::vector<TSection> sections_;
  std::vector<std::pair<bool, size_t>> entries_;  // file order: (group?, index)
  std::unordered_map<int, std::vector<size_t>> byNumber_;
  int cur_ = -1;
  int group_ = -1;

  bool inBlock_ = false;
  int blockType_ = -1;
  long blockLast_ = -1;
  TMode blockMode_ = mAnswer;
  size_t floor_ = 0;

  // The paragraph being read.
  int line_ = 0;
  size_t base_ = 0;  // bytes of its text before the trimmed line
  const std::vector<std::pair<size_t, size_t>>* red_ = nullptr;
  const std::vector<std::string>* pictures_ = nullptr;
};

}  // namespace

void ReadImportLayout(const TImportParagraphs& Paragraphs, const std::string& File, const std::string& Subject,
                      const std::string& Chapter, TImportSet& Set) {
  TLayoutReader(Paragraphs, File, Subject, Chapter, Set).Run();
}
