// clsImportDocx: a Word file's body walked into paragraphs.
#include "bank/clsImportDocx.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "bank/clsOfficeXml.h"
#include "shell/prg.h"

namespace {

// The XML namespaces that element and attribute lookups in this file match against:
// WordprocessingML for the body, DrawingML for picture blips, Office math, VML for older image
// data, and markup compatibility for alternate content.
constexpr const char* W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* A = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* M = "http://schemas.openxmlformats.org/officeDocument/2006/math";
constexpr const char* V = "urn:schemas-microsoft-com:vml";
constexpr const char* MC = "http://schemas.openxmlformats.org/markup-compatibility/2006";
// A list has levels 0 to 8: each ilvl outside that range is skipped, and each per-list array is
// sized by this count.
constexpr int LevelCount = 9;

// Encodes one code point as UTF-8 bytes, using 1 to 4 bytes by range; for example 0x4E00 gives E4
// B8 80.
std::string Utf8Of(uint32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// A toggle such as <w:vanish/> or <w:vanish w:val="0"/>.
bool IsOn(const xmlNode* Property) {
  // A missing property element is off; a present one with no val attribute (empty string) counts
  // as on.
  if (!Property) return false;
  const std::string v = OfficeAttr(Property, W, "val");
  return v != "0" && v != "false" && v != "off";
}

const xmlNode* Child(const xmlNode* Node, const char* Local) {
  // A null Node yields null, so calls like Child(Child(s, "pPr"), "numPr") can be chained without
  // checks.
  for (const xmlNode* c = Node ? Node->children : nullptr; c; c = c->next)
    if (IsOfficeElement(c, W, Local)) return c;
  return nullptr;
}

int IntOr(const std::string& Text, int Default) {
  // Anything over nine characters falls back to Default, so std::stoi never sees a value that
  // could overflow an int; signs and blanks also give Default.
  if (Text.empty() || Text.size() > 9) return Default;
  for (char ch : Text)
    if (ch < '0' || ch > '9') return Default;
  return std::stoi(Text);
}

// A red as a bank marks right answers with: the red channel high, green and
// blue low and well below it ("FF0000", "C00000", "E60000", "FF3333").
bool IsRedColour(const std::string& Hex) {
  // Example: "C00000" gives 192, 0, 0 and passes; "FF8080" fails because green 0x80 is above 0x50;
  // "auto" fails on length.
  if (Hex.size() != 6) return false;
  int rgb[3];
  for (int i = 0; i < 3; ++i) {
    const std::string pair = Hex.substr(2 * i, 2);
    if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    rgb[i] = std::stoi(pair, nullptr, 16);
  }
  return rgb[0] >= 0xA0 && rgb[1] <= 0x50 && rgb[2] <= 0x50;
}

bool IsRedRun(const xmlNode* RunProps) {
  if (!RunProps) return false;
  // Either a font colour in the red range or a red or darkRed highlight marks the run as red.
  if (IsRedColour(OfficeAttr(Child(RunProps, "color"), W, "val"))) return true;
  const std::string highlight = OfficeAttr(Child(RunProps, "highlight"), W, "val");
  return highlight == "red" || highlight == "darkRed";
}

// What a symbol of a picture font shows, by its code within the font; ""
// when this table does not know it.
std::string SymbolText(const std::string& Font, unsigned Code) {
  static const std::map<unsigned, const char*> symbol = {
      {0xB4, "×"}, {0xB8, "÷"}, {0xB1, "±"}, {0xA3, "≤"}, {0xB3, "≥"}, {0xB9, "≠"}, {0xBB, "≈"}, {0xD6, "√"},
      {0xAE, "→"}, {0xAC, "←"}, {0xAD, "↑"}, {0xAF, "↓"}, {0xB0, "°"}, {0xA5, "∞"}, {0xB7, "•"}, {0x2D, "−"},
      {0x61, "α"}, {0x62, "β"}, {0x67, "γ"}, {0x64, "δ"}, {0x65, "ε"}, {0x7A, "ζ"}, {0x68, "η"}, {0x71, "θ"},
      {0x6C, "λ"}, {0x6D, "μ"}, {0x70, "π"}, {0x72, "ρ"}, {0x73, "σ"}, {0x74, "τ"}, {0x66, "φ"}, {0x77, "ω"},
      {0x44, "Δ"}, {0x53, "Σ"}, {0x50, "Π"}, {0x46, "Φ"}, {0x57, "Ω"}, {0xA2, "′"}, {0xB2, "″"}};
  // The check marks and crosses of judgement answers as the answer readers
  // know them.
  static const std::map<unsigned, const char*> wingdings = {{0xFC, "√"}, {0xFE, "√"}, {0xFB, "×"},
                                                            {0xFD, "×"}, {0xA8, "□"}, {0x6F, "□"},
                                                            {0x9F, "•"}, {0x6C, "●"}, {0xA1, "○"}};
  static const std::map<unsigned, const char*> wingdings2 = {
      {0x50, "√"}, {0x52, "√"}, {0x4F, "×"}, {0x54, "×"}, {0xA3, "□"}};
  // Font names are compared in lower case, so "Wingdings 2" and "wingdings 2" choose the same
  // table; any other font gets no table and "".
  const std::string font = LowerCase(Font);
  const std::map<unsigned, const char*>* table = font == "symbol"        ? &symbol
                                                 : font == "wingdings"   ? &wingdings
                                                 : font == "wingdings 2" ? &wingdings2
                                                                         : nullptr;
  if (!table) return "";
  auto found = table->find(Code);
  if (found != table->end()) return found->second;
  // Digits and punctuation of the Symbol font are themselves.
  if (table == &symbol && Code >= 0x20 && Code < 0x40) return std::string(1, static_cast<char>(Code));
  return "";
}

// ---------------------------------------------------------------------------
// Automatic numbering

std::string Roman(int N, bool Upper) {
  // Greedy subtraction from the largest value; for example 1994 gives m, cm, xc, iv, so "mcmxciv".
  static const std::pair<int, const char*> parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                                      {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                                      {5, "v"},    {4, "iv"},   {1, "i"}};
  std::string out;
  for (const auto& [value, text] : parts)
    while (N >= value) {
      out += text;
      N -= value;
    }
  return Upper ? UpperCase(out) : out;
}

std::string ChineseCount(int N) {
  static const char* const digits[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  // Valid only for 0 to 99, which FormatNumber enforces: 10 gives "十" (the empty digit for 0), 15
  // gives "十五", 20 gives "二十", 35 gives "三十五".
  if (N < 10) return digits[N];
  if (N < 20) return std::string("十") + digits[N - 10];
  return std::string(digits[N / 10]) + "十" + digits[N % 10];
}

// N in the number format Fmt of a list level; formats this reader does not
// know, and numbers beyond a format's range, are decimal.
std::string FormatNumber(int N, const std::string& Fmt) {
  // Zero and negative numbers are always plain decimal, because every table below is indexed from
  // 1.
  if (N < 1) return std::to_string(N);
  if (Fmt == "none") return "";
  if (Fmt == "upperLetter" || Fmt == "lowerLetter") {
    // A … Z, AA … ZZ, AAA …: Word repeats the letter.
    const char letter = static_cast<char>((Fmt == "upperLetter" ? 'A' : 'a') + (N - 1) % 26);
    return std::string(static_cast<size_t>((N - 1) / 26 + 1), letter);
  }
  if ((Fmt == "upperRoman" || Fmt == "lowerRoman") && N < 4000) return Roman(N, Fmt == "upperRoman");
  if ((Fmt == "chineseCounting" || Fmt == "chineseCountingThousand" || Fmt == "japaneseCounting" ||
       Fmt == "taiwaneseCounting" || Fmt == "taiwaneseCountingThousand") &&
      N < 100)
    return ChineseCount(N);
  if (Fmt == "chineseLegalSimplified" && N <= 10) {
    static const char* const legal[] = {"壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖", "拾"};
    return legal[N - 1];
  }
  if (Fmt == "ideographTraditional" && N <= 10) {
    static const char* const stems[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
    return stems[N - 1];
  }
  if (Fmt == "ideographZodiac" && N <= 12) {
    static const char* const branches[] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
    return branches[N - 1];
  }
  if ((Fmt == "decimalEnclosedCircle" || Fmt == "decimalEnclosedCircleChinese") && N <= 20)
    return Utf8Of(0x2460 + N - 1);
  if (Fmt == "decimalEnclosedParen" && N <= 20) return Utf8Of(0x2474 + N - 1);
  if (Fmt == "decimalEnclosedFullstop" && N <= 20) return Utf8Of(0x2488 + N - 1);
  if (Fmt == "decimalFullWidth" || Fmt == "decimalFullWidth2") {
    std::string out;
    // Each ASCII digit is shifted to its full-width form, so 12 gives two full-width characters,
    // U+FF11 U+FF12.
    for (char d : std::to_string(N)) out += Utf8Of(0xFF10 + (d - '0'));
    return out;
  }
  // Only single digits are padded: 7 gives "07", while 12 stays "12".
  if (Fmt == "decimalZero" && N < 10) return "0" + std::to_string(N);
  return std::to_string(N);
}

struct TLevel {
  // The defaults stand for a level that numbering.xml does not define: its Text stays empty, so
  // Next gives no number for it.
  int Start = 1;
  std::string Fmt = "decimal";
  std::string Text;  // "%1." …; empty when the level is not defined
  std::string Suffix = "tab";
  bool Legal = false;  // every number of the text in decimal
};

// The lists of numbering.xml and where each one counts.
class TNumbering {
 public:
  // Reads the file in two passes: first each abstract list's level definitions by abstractNumId,
  // then each concrete list (num), which copies its abstract's levels and applies any
  // startOverride per level.
  void Load(const xmlDoc* Doc) {
    std::map<std::string, std::array<TLevel, LevelCount>> abstracts;
    const xmlNode* root = xmlDocGetRootElement(Doc);
    for (const xmlNode* a = root->children; a; a = a->next) {
      if (!IsOfficeElement(a, W, "abstractNum")) continue;
      // operator[] creates the entry, so an abstractNum with no valid levels still exists with
      // nine default levels.
      std::array<TLevel, LevelCount>& levels = abstracts[OfficeAttr(a, W, "abstractNumId")];
      for (const xmlNode* l = a->children; l; l = l->next) {
        if (!IsOfficeElement(l, W, "lvl")) continue;
        const int i = IntOr(OfficeAttr(l, W, "ilvl"), -1);
        if (i < 0 || i >= LevelCount) continue;
        TLevel& level = levels[i];
        level.Start = IntOr(OfficeAttr(Child(l, "start"), W, "val"), 1);
        if (const xmlNode* f = Child(l, "numFmt")) level.Fmt = OfficeAttr(f, W, "val");
        if (const xmlNode* t = Child(l, "lvlText")) level.Text = OfficeAttr(t, W, "val");
        if (const xmlNode* s = Child(l, "suff")) level.Suffix = OfficeAttr(s, W, "val");
        level.Legal = IsOn(Child(l, "isLgl"));
      }
    }
    for (const xmlNode* n = root->children; n; n = n->next) {
      if (!IsOfficeElement(n, W, "num")) continue;
      auto found = abstracts.find(OfficeAttr(Child(n, "abstractNumId"), W, "val"));
      // A num whose abstract is not defined is dropped, and Next then gives "" for its numId.
      if (found == abstracts.end()) continue;
      TList list;
      list.Levels = found->second;
      for (const xmlNode* o = n->children; o; o = o->next) {
        if (!IsOfficeElement(o, W, "lvlOverride")) continue;
        const int i = IntOr(OfficeAttr(o, W, "ilvl"), -1);
        if (i < 0 || i >= LevelCount) continue;
        if (const xmlNode* s = Child(o, "startOverride")) list.Levels[i].Start = IntOr(OfficeAttr(s, W, "val"), 1);
      }
      // A repeated numId replaces the earlier list.
      lists_[OfficeAttr(n, W, "numId")] = std::move(list);
    }
  }

  /// The number text of the next paragraph of list NumId at Level (counted
  /// now), "" for none: no such list, a bullet, or an empty level text.
  std::string Next(const std::string& NumId, int Level) {
    auto found = lists_.find(NumId);
    if (found == lists_.end() || Level < 0 || Level >= LevelCount) return "";
    TList& list = found->second;
    const TLevel& level = list.Levels[Level];
    // A level with no text yields nothing and is not counted, except format "none", which is still
    // counted so that deeper levels quoting it stay right.
    if (level.Text.empty() && level.Fmt != "none") return "";
    // The first paragraph at a level takes the level's Start; each later one adds 1.
    list.Value[Level] = list.Started[Level] ? list.Value[Level] + 1 : level.Start;
    list.Started[Level] = true;
    // Starting or continuing a level resets every deeper level, so a new item restarts its
    // sub-items at their Start.
    for (int lower = Level + 1; lower < LevelCount; ++lower) list.Started[lower] = false;
    // Bullets advance the count like numbers but show no text.
    if (level.Fmt == "bullet") return "";
    std::string out;
    const std::string& t = level.Text;
    for (size_t i = 0; i < t.size(); ++i) {
      // "%1" to "%9" refer to levels 0 to 8 of the same list; any other text is copied as it
      // stands.
      if (t[i] == '%' && i + 1 < t.size() && t[i + 1] >= '1' && t[i + 1] <= '9') {
        const int k = t[i + 1] - '1';
        // A referenced level that has not yet been counted shows its Start. Example: level 0 "%1."
        // then level 1 "%1.%2." with decimal formats gives "1. ", "1.1. ", "1.2. ", then "2. "
        // and, after that, "2.1. ".
        const int value = list.Started[k] ? list.Value[k] : list.Levels[k].Start;
        // With isLgl every placeholder is decimal, whatever the referenced level's own format is.
        out += FormatNumber(value, level.Legal ? "decimal" : list.Levels[k].Fmt);
        ++i;
      } else {
        out += t[i];
      }
    }
    if (out.empty()) return "";
    // Any suffix other than "nothing" (tab or space) is given as one space after the number.
    return level.Suffix == "nothing" ? out : out + " ";
  }

 private:
  struct TList {
    std::array<TLevel, LevelCount> Levels;
    // Value and Started are zero-initialised: no level has been counted when a list is loaded.
    std::array<int, LevelCount> Value{};
    std::array<bool, LevelCount> Started{};
  };
  std::map<std::string, TList> lists_;
};

// The numbering paragraph styles give (a heading style numbered by its
// list): style id → numId and level, with the style it is based on.
struct TStyleNumbering {
  std::string NumId;  // "" when the style names none
  int Level = -1;     // -1 when the style names none
  std::string BasedOn;
};

// Only paragraph styles are kept; a style without numPr still records BasedOn, so the chain walk
// in NumberOf can pass through it.
std::map<std::string, TStyleNumbering> ReadStyleNumbering(const xmlDoc* Doc) {
  std::map<std::string, TStyleNumbering> styles;
  for (const xmlNode* s = xmlDocGetRootElement(Doc)->children; s; s = s->next) {
    if (!IsOfficeElement(s, W, "style") || OfficeAttr(s, W, "type") != "paragraph") continue;
    TStyleNumbering n;
    n.BasedOn = OfficeAttr(Child(s, "basedOn"), W, "val");
    if (const xmlNode* numPr = Child(Child(s, "pPr"), "numPr")) {
      if (const xmlNode* id = Child(numPr, "numId")) n.NumId = OfficeAttr(id, W, "val");
      // An ilvl that is missing its value or holds one that is not a number reads as level 0.
      if (const xmlNode* l = Child(numPr, "ilvl")) n.Level = IntOr(OfficeAttr(l, W, "val"), 0);
    }
    styles[OfficeAttr(s, W, "styleId")] = n;
  }
  return styles;
}

// ---------------------------------------------------------------------------
// Pictures

uint64_t HashOf(const std::string& Bytes) {
  // 64-bit FNV-1a over the picture bytes; the same picture gives the same file name, wherever it
  // appears.
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (unsigned char c : Bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

// ---------------------------------------------------------------------------
// The body

class TDocxReader {
 public:
  // Faults is filled as the body is read; Read is meant to be called once, since it moves its
  // output away.
  TDocxReader(const TZipArchive& Zip, const std::string& File, const std::string& PictureFolder,
              const std::string& PicturePrefix, TBankFaults& Faults)
      : zip_(Zip), file_(File), folder_(PictureFolder), prefix_(PicturePrefix), faults_(Faults) {}

  TImportParagraphs Read() {
    const std::string main = OfficeMainPart(zip_, "word/document.xml", "Word");
    // Missing main document part is the one fault that throws, and it ends the whole read in
    // ReadDocxParagraphs.
    if (!zip_.Has(main)) throw EZipFault("不是有效的Word文件：其中没有正文（" + main + "）。");
    TXmlDocPtr doc = ReadOfficeXml(zip_, main, "Word");
    rels_ = ReadOfficeRels(zip_, main, "Word");
    // The numbering and styles parts, as the document's relationships name
    // them (their usual names when it names none).
    std::string numberingPart = "word/numbering.xml", stylesPart = "word/styles.xml";
    for (const auto& [id, target] : rels_) {
      // Parts are found by the end of the relationship target; any target containing "Effects" is
      // left out, so a stylesWithEffects part is not taken for the styles part.
      if (target.size() >= 13 && target.compare(target.size() - 13, 13, "numbering.xml") == 0) numberingPart = target;
      if (target.size() >= 10 && target.compare(target.size() - 10, 10, "styles.xml") == 0 &&
          target.find("Effects") == std::string::npos)
        stylesPart = target;
    }
    // Both parts are optional: without them, no paragraph gets an automatic number.
    if (zip_.Has(numberingPart)) numbering_.Load(ReadOfficeXml(zip_, numberingPart, "Word").get());
    if (zip_.Has(stylesPart)) styles_ = ReadStyleNumbering(ReadOfficeXml(zip_, stylesPart, "Word").get());
    const xmlNode* body = Child(xmlDocGetRootElement(doc.get()), "body");
    if (body) Blocks(body);
    // Each paragraph's Line is its 1-based position in the output, matching what Line() gave
    // faults while that paragraph was being read.
    for (size_t i = 0; i < out_.size(); ++i) out_[i].Line = static_cast<int>(i + 1);
    return std::move(out_);
  }

 private:
  // Block content: paragraphs, tables (each cell's paragraphs in order),
  // content controls and whatever else wraps them.
  void Blocks(const xmlNode* Parent) {
    for (const xmlNode* c = Parent->children; c; c = c->next) {
      // Text, comments and other non-element nodes between blocks are ignored.
      if (c->type != XML_ELEMENT_NODE) continue;
      if (IsOfficeElement(c, W, "p")) {
        Paragraph(c);
      } else if (IsOfficeElement(c, W, "sectPr") || IsOfficeElement(c, W, "tblPr") || IsOfficeElement(c, W, "trPr") ||
                 IsOfficeElement(c, W, "tcPr") || IsOfficeElement(c, W, "del") || IsOfficeElement(c, W, "moveFrom")) {
        // Property elements carry no text, and deleted or moved-from content from tracked changes
        // is left out so removed text is not imported.
        continue;
      } else if (IsOfficeElement(c, MC, "AlternateContent")) {
        if (const xmlNode* choice = Alternative(c)) Blocks(choice);
      } else {
        // Tables, rows, cells, content controls and insertions are walked through, so their
        // paragraphs come in document order.
        Blocks(c);
      }
    }
  }

  // The one branch of mc:AlternateContent to read: the first choice, else
  // the fallback (reading both would give everything twice).
  static const xmlNode* Alternative(const xmlNode* Node) {
    const xmlNode* fallback = nullptr;
    for (const xmlNode* c = Node->children; c; c = c->next) {
      // A Choice that comes after a Fallback still wins, because the loop returns at the first
      // Choice wherever it is.
      if (IsOfficeElement(c, MC, "Choice")) return c;
      if (IsOfficeElement(c, MC, "Fallback")) fallback = c;
    }
    return fallback;
  }

  void Paragraph(const xmlNode* P) {
    const xmlNode* pPr = Child(P, "pPr");
    // The list number goes first in the paragraph text and is never marked red, even when the
    // answer text after it is.
    Append(NumberOf(pPr), false);
    std::vector<const xmlNode*> boxes;
    Inline(P, false, boxes);
    // A paragraph always ends in a Break, so an empty paragraph still gives an empty entry and
    // keeps line numbers in step with paragraphs.
    Break();
    // Text boxes anchored in the paragraph come after it.
    for (const xmlNode* box : boxes) Blocks(box);
  }

  // The list number of a paragraph, counted now; "" when it has none.
  std::string NumberOf(const xmlNode* PPr) {
    std::string numId;
    int level = -1;
    // Direct numbering on the paragraph wins; the style chain below fills only what it leaves
    // missing.
    if (const xmlNode* numPr = Child(PPr, "numPr")) {
      if (const xmlNode* id = Child(numPr, "numId")) numId = OfficeAttr(id, W, "val");
      if (const xmlNode* l = Child(numPr, "ilvl")) level = IntOr(OfficeAttr(l, W, "val"), 0);
    }
    std::string style = OfficeAttr(Child(PPr, "pStyle"), W, "val");
    // The chain of basedOn styles is followed at most 20 steps, which ends a chain that loops back
    // on itself.
    for (int depth = 0; depth < 20 && !style.empty() && (numId.empty() || level < 0); ++depth) {
      auto found = styles_.find(style);
      if (found == styles_.end()) break;
      if (numId.empty()) numId = found->second.NumId;
      if (level < 0) level = found->second.Level;
      style = found->second.BasedOn;
    }
    // numId "0" is how a paragraph turns numbering off that its style would give it.
    if (numId.empty() || numId == "0") return "";
    return numbering_.Next(numId, level < 0 ? 0 : level);
  }

  void Inline(const xmlNode* Parent, bool Red, std::vector<const xmlNode*>& Boxes) {
    for (const xmlNode* c = Parent->children; c; c = c->next) {
      if (c->type != XML_ELEMENT_NODE) continue;
      if (IsOfficeElement(c, W, "r")) {
        const xmlNode* rPr = Child(c, "rPr");
        // Hidden (vanish) runs are skipped together with their pictures and breaks.
        if (IsOn(Child(rPr, "vanish"))) continue;
        // Redness is decided per run and passed down to the run's text; it is not inherited from
        // the enclosing element.
        Inline(c, IsRedRun(rPr), Boxes);
      } else if (IsOfficeElement(c, W, "t") || IsOfficeElement(c, M, "t")) {
        Append(OfficeText(c), Red);
      } else if (IsOfficeElement(c, W, "tab") || IsOfficeElement(c, W, "ptab")) {
        Append("\t", Red);
      } else if (IsOfficeElement(c, W, "br") || IsOfficeElement(c, W, "cr")) {
        // A line break inside a paragraph ends the current import paragraph, so one Word paragraph
        // can give several entries, only the first carrying the list number.
        Break();
      } else if (IsOfficeElement(c, W, "noBreakHyphen")) {
        Append("-", Red);
      } else if (IsOfficeElement(c, W, "sym")) {
        Append(Symbol(c), Red);
      } else if (IsOfficeElement(c, W, "txbxContent")) {
        // Text box content is only collected here; Paragraph reads it after this paragraph ends.
        Boxes.push_back(c);
      } else if (IsOfficeElement(c, MC, "AlternateContent")) {
        if (const xmlNode* choice = Alternative(c)) Inline(choice, Red, Boxes);
      } else if (IsOfficeElement(c, A, "blip")) {
        const std::string embed = OfficeAttr(c, OfficeRelNs, "embed");
        // An embedded picture is preferred; a linked one goes through its relationship, which
        // Picture reports when it points outside the file.
        Picture(embed.empty() ? OfficeAttr(c, OfficeRelNs, "link") : embed);
      } else if (IsOfficeElement(c, V, "imagedata")) {
        Picture(OfficeAttr(c, OfficeRelNs, "id"));
      } else if (IsOfficeElement(c, W, "rPr") || IsOfficeElement(c, W, "pPr") || IsOfficeElement(c, W, "del") ||
                 IsOfficeElement(c, W, "moveFrom") || IsOfficeElement(c, W, "delText") ||
                 IsOfficeElement(c, W, "instrText") || IsOfficeElement(c, W, "softHyphen")) {
        // Field instructions, deleted text and soft hyphens are not shown text and are left out.
        continue;
      } else {
        // Hyperlinks, insertions, content controls, fields, drawings: their
        // runs and pictures stand where they are.
        Inline(c, Red, Boxes);
      }
    }
  }

  static std::string Symbol(const xmlNode* Sym) {
    const std::string hex = OfficeAttr(Sym, W, "char");
    unsigned code = 0;
    // Empty, overlong or non-hex char values give U+FFFD, the replacement character.
    if (hex.empty() || hex.size() > 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return "\xEF\xBF\xBD";
    code = static_cast<unsigned>(std::stoul(hex, nullptr, 16));
    // Picture fonts keep their glyphs at F000 + the code in the font.
    const unsigned inFont = code >= 0xF000 && code <= 0xF0FF ? code - 0xF000 : code;
    const std::string text = SymbolText(OfficeAttr(Sym, W, "font"), inFont);
    if (!text.empty()) return text;
    // A picture-font code the tables do not know shows as the replacement character, not as a
    // private-use code point.
    if (code >= 0xF000 && code <= 0xF0FF) return "\xEF\xBF\xBD";
    // Control codes, surrogate halves and values beyond Unicode also become the replacement
    // character.
    if (code < 0x20 || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF) return "\xEF\xBF\xBD";
    return Utf8Of(code);
  }

  void Append(const std::string& Text, bool Red) {
    if (Text.empty()) return;
    // Red ranges are byte offsets into cur_.Text, each a pair of start and end.
    const size_t at = cur_.Text.size();
    cur_.Text += Text;
    if (!Red) return;
    // A red piece directly after a red range extends it: "A" red then "B" red gives one range
    // 0..2, while any plain text between keeps them as two ranges.
    if (!cur_.Red.empty() && cur_.Red.back().second == at) cur_.Red.back().second = cur_.Text.size();
    else
      cur_.Red.emplace_back(at, cur_.Text.size());
  }

  void Break() {
    // The finished paragraph is moved out and cur_ is reset to empty for the next one.
    out_.push_back(std::move(cur_));
    cur_ = TImportParagraph();
  }

  // The line of the paragraph being read, one past those already finished.
  int Line() const { return static_cast<int>(out_.size() + 1); }

  void Fault(const std::string& What) { faults_.push_back({file_, Line(), "", What}); }

  void Picture(const std::string& RelId) {
    auto rel = rels_.find(RelId);
    // An unknown or empty relationship id is reported and the picture skipped; the paragraph text
    // is kept.
    if (rel == rels_.end() || RelId.empty()) {
      Fault("这一段中有一张图片在文件中找不到，已略过。");
      return;
    }
    const std::string& member = rel->second;
    if (member.empty()) {
      Fault("这一段中有一张图片链接到文件以外，已略过。请在Word中把图片插入文档（不要链接到文件）后再导入。");
      return;
    }
    auto known = pictures_.find(member);
    // Each archive member is saved once; a refused member is cached as "", so its fault is given
    // only at the first place it appears.
    if (known == pictures_.end()) known = pictures_.emplace(member, SavePicture(member)).first;
    if (!known->second.empty()) cur_.Pictures.push_back(known->second);
  }

  // The name member is saved under, "" when it cannot be shown (the fault
  // is given once, at its first place).
  std::string SavePicture(const std::string& Member) {
    std::string bytes;
    try {
      bytes = zip_.Read(Member);
    } catch (const EZipFault& e) {
      Fault(std::string("这一段中的图片无法读取，已略过：") + e.what());
      return "";
    }
    const std::string kind = PictureKindOf(bytes);
    // Only JPEG, GIF and PNG are kept; any other kind, or unknown bytes, gives a fault that names
    // the format found.
    if (kind != "jpg" && kind != "gif" && kind != "png") {
      const std::string shown = ExtractFileName(Member);
      Fault(
          "图片" + shown + "是" + (kind.empty() ? std::string("未知") : kind) +
          "格式，题目页面不能显示（只能显示JPEG、GIF和PNG），已略过。请在Word中把它另存为PNG或JPEG图片，再插入文档。");
      return "";
    }
    // The saved name is the prefix, 16 hex digits of the content hash and the kind; for example
    // prefix "q_" gives "q_" followed by the hash digits and ".png".
    const std::string name = prefix_ + Format("%016llx", static_cast<unsigned long long>(HashOf(bytes))) + "." + kind;
    // Without a folder, only the name is worked out and nothing is written.
    if (folder_.empty()) return name;
    const std::string path = IncludeTrailingPathDelimiter(folder_) + name;
    try {
      // The file is written only when it is absent or holds different bytes, so a repeated import
      // leaves an identical file as it is.
      if (!FileExists(path) || LoadFileBytes(path) != bytes) SaveTextFile(bytes, path);
    } catch (const std::exception& e) {
      Fault("图片" + name + "无法保存到" + folder_ + "（" + e.what() + "），已略过。");
      return "";
    }
    return name;
  }

  const TZipArchive& zip_;
  const std::string file_, folder_, prefix_;
  TBankFaults& faults_;
  std::map<std::string, std::string> rels_;
  TNumbering numbering_;
  std::map<std::string, TStyleNumbering> styles_;
  std::map<std::string, std::string> pictures_;  // member → saved name, "" when refused
  TImportParagraphs out_;
  TImportParagraph cur_;
};

}  // namespace

std::string PictureKindOf(const std::string& Bytes) {
  // True when Magic's Length bytes stand at offset At of Bytes; too short a Bytes gives false.
  auto starts = [&](const char* Magic, size_t Length, size_t At = 0) {
    return Bytes.size() >= At + Length && Bytes.compare(At, Length, Magic, Length) == 0;
  };
  if (starts("\xFF\xD8\xFF", 3)) return "jpg";
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return "gif";
  if (starts("\x89PNG\r\n\x1A\n", 8)) return "png";
  // EMF is recognised by a record type at the start together with its signature at byte 40.
  if (starts("\x01\x00\x00\x00", 4) && starts(" EMF", 4, 40)) return "EMF";
  if (starts("\xD7\xCD\xC6\x9A", 4) || starts("\x01\x00\x09\x00", 4) || starts("\x02\x00\x09\x00", 4)) return "WMF";
  if (starts("BM", 2)) return "BMP";
  if (starts("II*\x00", 4) || starts("MM\x00*", 4)) return "TIFF";
  // SVG is guessed from an "<svg" tag within the first 512 bytes.
  if (Bytes.substr(0, 512).find("<svg") != std::string::npos) return "SVG";
  return "";
}

TImportParagraphs ReadDocxParagraphs(const std::string& Bytes, const std::string& File,
                                     const std::string& PictureFolder, const std::string& PicturePrefix,
                                     TBankFaults& Faults) {
  try {
    TZipArchive zip(Bytes, "Word");
    TBankFaults own;
    TImportParagraphs paragraphs = TDocxReader(zip, File, PictureFolder, PicturePrefix, own).Read();
    Faults.insert(Faults.end(), own.begin(), own.end());
    return paragraphs;
  } catch (const EZipFault& e) {
    Faults.push_back({File, 0, "", e.what()});
  } catch (const std::bad_alloc&) {
    // Running out of memory is reported as a file too large to read, ahead of the general
    // exception handler below.
    Faults.push_back({File, 0, "", "不是有效的Word文件：内容太大，无法读取。"});
  } catch (const std::exception& e) {
    Faults.push_back({File, 0, "", std::string("不是有效的Word文件：") + e.what()});
  }
  return {};
}
