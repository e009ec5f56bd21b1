// clsBankSource: parser and checks of the readable bank source.
#include "bank/clsBankSource.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "platform/clsPlatformFile.h"
#include "shell/clsIniText.h"
#include "shell/prg.h"

namespace fs = std::filesystem;

std::string FormatBankFault(const TBankFault& F, const std::string& Prefix) {
  std::string out = Prefix;
  if (!out.empty() && out.back() != '/') out += '/';
  out += F.File;
  if (F.Line > 0) out += ":" + std::to_string(F.Line);
  out += ": ";
  if (!F.Entry.empty()) out += F.Entry + ": ";
  out += F.Fault;
  return out;
}

// Returns "" for a sound answer, otherwise the first fault found. Options must hold an entry for
// each letter from A to Last. For example, with Multiple, "AC" passes when A and C are filled,
// while "CA" and "AA" both fail the order rule.
std::string AnswerLetterFault(const std::string& Answer, const std::string Options[], bool Multiple, char Last,
                              bool Shared) {
  // Built first so that each message names the letters the caller allows, such as "A to E" for a
  // shared-option item.
  std::string range = std::string("A to ") + Last;
  if (Answer.empty()) return "missing Answer";
  if (!Multiple && Answer.size() != 1) return "answer \"" + Answer + "\" must be one letter " + range;
  char prev = 0;
  for (char c : Answer) {
    // The range is checked before Options is indexed, so a letter past Last never reads beyond the
    // options the caller passed.
    if (c < 'A' || c > Last) return "answer letter \"" + std::string(1, c) + "\" outside " + range;
    if (Options[c - 'A'].empty())
      return "answer letter " + std::string(1, c) + " names an empty " + (Shared ? "shared option" : "option");
    // A page posts the checked letters in alphabetical order, and only an
    // exact match scores.
    if (c <= prev) return "answer letters \"" + Answer + "\" must be in alphabetical order without repeats";
    prev = c;
  }
  return "";
}

// Finds each ".gif]", ".jpg]" or ".png]" and takes the nearest "[" before it as the mark's start.
// For example, "see [a.png] here" gives Name "a.png". A closing without a "[" within LookBack
// bytes gives a Broken mark whose Name is just the three-letter extension.
std::vector<TImageMark> FindImageMarks(const std::string& Text) {
  // The page looks back at most this far for the "[" of a mark.
  constexpr size_t LookBack = 100;
  std::vector<TImageMark> marks;
  // p + 5 <= size keeps each five-byte compare inside the text.
  for (size_t p = 0; p + 5 <= Text.size(); ++p) {
    if (Text.compare(p, 5, ".gif]") != 0 && Text.compare(p, 5, ".jpg]") != 0 && Text.compare(p, 5, ".png]") != 0)
      continue;
    TImageMark m;
    // The loop below tests Text[p-1] down to Text[stop], so at most LookBack bytes are searched,
    // or fewer near the start.
    size_t stop = p > LookBack ? p - LookBack : 0;
    size_t open = std::string::npos;
    for (size_t q = p; q > stop;) {
      --q;
      if (Text[q] == '[') {
        open = q;
        break;
      }
    }
    if (open == std::string::npos) {
      m.Broken = true;
      m.Name = Text.substr(p + 1, 3);
    } else {
      m.Name = Text.substr(open + 1, p + 4 - (open + 1));
    }
    marks.push_back(std::move(m));
    // Together with the loop's ++p this resumes the search after the "]", so a mark is never
    // matched twice.
    p += 4;
  }
  return marks;
}

// The chapter-file key of each option, indexed by option position, so Options[o] is read from the
// key OptionLetters[o].
static const char* const OptionLetters[BankOptionCount] = {"A", "B", "C", "D", "E", "F"};

// A positive decimal number of at most nine digits (ids, style numbers).
static bool ParsePositiveInt(const std::string& s, int& v) {
  // At most nine digits keeps the value below 1,000,000,000, which always fits an int. A sign,
  // blanks, an empty string and "0" are all refused.
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  return TryStrToInt(s, v) && v > 0;
}

static int LineOfOffset(const std::string& text, size_t offset) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// ---------------------------------------------------------------------------
// bank.ini
// ---------------------------------------------------------------------------

struct TBankIniKey {
  std::string Name;
  std::string Value;
  int Line = 0;
};

struct TBankIniSection {
  // Stored with the spelling of SectionKinds whatever the case in the file, so later code compares
  // kinds with ==.
  std::string Kind;  // normalised: AppInfo, Source, Subject, Style, Chapter, Info
  std::string Id;
  int Line = 0;
  std::vector<TBankIniKey> Keys;
  // For example "[Style 3]", or "[AppInfo]" when there is no id.
  std::string Label() const { return "[" + Kind + (Id.empty() ? "" : " " + Id) + "]"; }
};

// The only section kinds ParseIni accepts; a header is matched against them with letter case
// ignored.
static const char* const SectionKinds[] = {"AppInfo", "Source", "Subject", "Style", "Chapter", "Info"};

// A value ends where a ";" follows a blank (or starts the value): the rest is a comment.

class TBankSourceReader {
 public:
  // An empty source directory means the current one. faults_ is a reference, so the caller's fault
  // list must outlive the reader.
  TBankSourceReader(const std::string& srcDir, const std::string& imagesDir, TBankFaults& faults)
      : src_(PlatformPath(srcDir.empty() ? std::string(".") : srcDir)), images_(imagesDir), faults_(faults) {}

  TBankSourceData Read();

 private:
  void Fault(const std::string& file, int line, const std::string& entry, const std::string& fault) {
    faults_.push_back({file, line, entry, fault});
  }

  bool LoadText(const std::string& rel, std::string& text);
  std::vector<TBankIniSection> ParseIni(const std::string& text);
  void ReadSections(const std::vector<TBankIniSection>& sections, TBankSourceData& bank);
  void TakeKeys(const TBankIniSection& s, const std::vector<std::string>& allowed,
                const std::vector<std::string>& required, std::map<std::string, const TBankIniKey*>& out);
  void ReadChapterFile(TBankChapterRec& chapter);
  void CheckUnnamedChapterFiles(const std::vector<TBankChapterRec>& chapters);
  void CheckImages(const std::string& file, int line, const std::string& entry, const std::string& text,
                   bool& hasImage);

  fs::path src_;
  std::string images_;
  TBankFaults& faults_;
  // Style id to type, filled by ReadSections only for styles with a valid Type. ReadChapterFile
  // resolves "== id" through it, so the sections must be read before any chapter file.
  std::map<int, ATestStyleType> styleTypes_;
  // Caches whether each picture name was found, so each file is looked up on disk once per
  // reading, however many marks name it.
  std::map<std::string, bool> pictureFound_;
};

// Each failure records exactly one fault against rel and returns false. A text that is not UTF-8
// is reported at the line of its first bad byte.
bool TBankSourceReader::LoadText(const std::string& rel, std::string& text) {
  fs::path p = src_ / PlatformPath(rel);
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) {
    Fault(rel, 0, "", "file not found");
    return false;
  }
  try {
    text = LoadFileBytes(PlatformPathText(p));
  } catch (const EInOutError&) {
    Fault(rel, 0, "", "cannot be read");
    return false;
  }
  size_t bad = 0;
  if (!IsValidUtf8(text, &bad)) {
    Fault(rel, LineOfOffset(text, bad), "", "not UTF-8 text (save the file as UTF-8)");
    return false;
  }
  return true;
}

// Builds the sections and their keys in file order, reporting malformed lines as it goes.
std::vector<TBankIniSection> TBankSourceReader::ParseIni(const std::string& text) {
  std::vector<TBankIniSection> sections;
  std::vector<std::string> lines = SplitTextLines(text);
  // After a faulty or unknown header, the lines up to the next good header are dropped silently,
  // so one bad header does not also fault each of its keys.
  bool skipping = false;  // inside a section whose header was faulty
  for (size_t i = 0; i < lines.size(); ++i) {
    int lineNo = static_cast<int>(i) + 1;
    const TIniLine l = ReadIniLine(lines[i]);
    if (l.Kind == ilkBlank || l.Kind == ilkComment) continue;
    if (l.Kind == ilkSection) {
      // A header must be closed, and only a ";" comment may follow it.
      if (!l.Closed || (!l.After.empty() && l.After[0] != ';')) {
        Fault("bank.ini", lineNo, l.Text, "a section header is \"[Kind id]\"");
        skipping = true;
        continue;
      }
      const std::string& head = l.Section;
      size_t blank = head.find_first_of(" \t");
      std::string kind = head.substr(0, blank);
      // The id is whatever follows the first blank, trimmed, so "[Style  3 ]" gives kind "Style"
      // and id "3". A header with no blank has an empty id.
      std::string id = blank == std::string::npos ? "" : Trim(head.substr(blank));
      const char* known = nullptr;
      for (const char* k : SectionKinds)
        if (SameText(kind, k)) known = k;
      if (!known) {
        Fault("bank.ini", lineNo, "[" + head + "]",
              "unknown section (AppInfo, Source, Subject, Style, Chapter or Info)");
        skipping = true;
        continue;
      }
      sections.push_back({known, id, lineNo, {}});
      skipping = false;
      continue;
    }
    if (skipping) continue;
    // Any line before the first section, and any non-key line inside one, is a fault and is not
    // kept.
    if (sections.empty() || l.Kind != ilkKey) {
      Fault("bank.ini", lineNo, sections.empty() ? "" : sections.back().Label(),
            sections.empty() ? "line outside a section" : "expected \"Key = Value\"");
      continue;
    }
    sections.back().Keys.push_back({l.Key, Trim(StripIniComment(l.Value)), lineNo});
  }
  return sections;
}

// Checks the keys of a section against the allowed and required names (letter
// case ignored) and returns them by canonical name.
void TBankSourceReader::TakeKeys(const TBankIniSection& s, const std::vector<std::string>& allowed,
                                 const std::vector<std::string>& required,
                                 std::map<std::string, const TBankIniKey*>& out) {
  // Each allowed key is stored under its canonical spelling, so value("Name") finds "name" or
  // "NAME". The pointers point into s.Keys and are valid only while the sections are alive.
  for (const TBankIniKey& k : s.Keys) {
    auto it = std::find_if(allowed.begin(), allowed.end(), [&](const std::string& a) { return SameText(a, k.Name); });
    if (it == allowed.end()) {
      std::string list;
      for (const auto& a : allowed) list += (list.empty() ? "" : ", ") + a;
      Fault("bank.ini", k.Line, s.Label(), "unknown key \"" + k.Name + "\" (expected " + list + ")");
      continue;
    }
    // A repeated key is reported and the first one is kept.
    if (out.count(*it)) {
      Fault("bank.ini", k.Line, s.Label(), "duplicate key \"" + *it + "\"");
      continue;
    }
    out[*it] = &k;
  }
  // A required key that is absent or has an empty value is reported at the section's header line.
  for (const auto& r : required)
    if (!out.count(r) || out[r]->Value.empty()) Fault("bank.ini", s.Line, s.Label(), "missing " + r);
}

// Turns the sections into bank records and reports faults against bank.ini. Checks that span
// sections (Info parents, source and subject references) run after the loop, so section order in
// the file does not matter.
void TBankSourceReader::ReadSections(const std::vector<TBankIniSection>& sections, TBankSourceData& bank) {
  std::map<std::string, std::map<std::string, int>> seenIds;  // kind -> id -> line
  const TBankIniSection* appInfo = nullptr;
  std::map<std::string, int> chapterFiles;  // normalised path -> line
  std::map<std::string, int> infoLines;

  for (const TBankIniSection& s : sections) {
    const std::string label = s.Label();
    int id = 0;
    if (s.Kind == "AppInfo") {
      if (!s.Id.empty()) Fault("bank.ini", s.Line, label, "[AppInfo] takes no id");
      if (appInfo) {
        Fault("bank.ini", s.Line, label, "duplicate section (first at line " + std::to_string(appInfo->Line) + ")");
        continue;
      }
      appInfo = &s;
    } else {
      // Info ids are free text; every other kind needs a positive integer id, or its section is
      // skipped whole.
      if (s.Kind != "Info" && !ParsePositiveInt(s.Id, id)) {
        Fault("bank.ini", s.Line, label, "the id \"" + s.Id + "\" is not a positive integer");
        continue;
      }
      auto& seen = seenIds[s.Kind];
      // Numeric ids are compared through their parsed value; Info ids are compared as written. A
      // duplicate section is skipped, so only the first is read.
      std::string key = s.Kind == "Info" ? s.Id : std::to_string(id);
      if (seen.count(key)) {
        Fault("bank.ini", s.Line, label, "duplicate id " + key + " (first at line " + std::to_string(seen[key]) + ")");
        continue;
      }
      seen[key] = s.Line;
    }

    std::map<std::string, const TBankIniKey*> k;
    // An absent key yields an empty value, and line() falls back to the header line so that faults
    // still point somewhere.
    auto value = [&](const char* name) { return k.count(name) ? k[name]->Value : std::string(); };
    auto line = [&](const char* name) { return k.count(name) ? k[name]->Line : s.Line; };

    if (s.Kind == "AppInfo") {
      TakeKeys(s, {"AppName", "AppEName", "AppVersion", "DbVersion", "ErrInfoUrl", "Email", "HomePage"},
               {"AppName", "AppEName", "AppVersion"}, k);
      TAppInfoRec& a = bank.AppInfo;
      a.AppName = value("AppName");
      a.AppEName = value("AppEName");
      a.AppVersion = value("AppVersion");
      a.DbVersion = value("DbVersion");
      a.ErrInfoUrl = value("ErrInfoUrl");
      a.Email = value("Email");
      a.HomePage = value("HomePage");
    } else if (s.Kind == "Source") {
      TakeKeys(s, {"Name"}, {"Name"}, k);
      bank.Sources.push_back({id, value("Name")});
    } else if (s.Kind == "Subject") {
      TakeKeys(s, {"Name", "Enabled"}, {"Name"}, k);
      bool enabled = true;
      if (k.count("Enabled")) {
        std::string e = value("Enabled");
        if (SameText(e, "TRUE")) enabled = true;
        else if (SameText(e, "FALSE"))
          enabled = false;
        else
          Fault("bank.ini", line("Enabled"), label, "Enabled must be TRUE or FALSE, not \"" + e + "\"");
      }
      bank.Subjects.push_back({id, value("Name"), enabled});
    } else if (s.Kind == "Style") {
      TakeKeys(s, {"Name", "Type", "Score", "Explain"}, {"Name", "Type"}, k);
      TBankStyleRec st;
      st.StyleID = id;
      st.Style = value("Name");
      st.Explain = value("Explain");
      std::string type = value("Type");
      bool typeOk = false;
      // Unlike key names, the type must match a name in ATestStyleTypeNames exactly, with letter
      // case counting.
      for (int t = 0; t < ATestStyleTypeCount; ++t)
        if (type == ATestStyleTypeNames[t]) st.Type = static_cast<ATestStyleType>(t), typeOk = true;
      // An empty type has already been reported as missing by TakeKeys, so it is not reported
      // twice.
      if (!typeOk && !type.empty())
        Fault("bank.ini", line("Type"), label,
              "unknown type \"" + type + "\" (one of ATEST A3TEST BTEST XTEST JDTEST TKTEST PDTEST)");
      if (k.count("Score")) {
        std::string sc = value("Score");
        char* end = nullptr;
        errno = 0;
        double v = std::strtod(sc.c_str(), &end);
        // The whole text must parse: "1.5" passes, while "1.5x" (end not reached), "-1", "inf",
        // "nan" and an out-of-range value (errno set) fail.
        if (sc.empty() || *end != '\0' || errno != 0 || !std::isfinite(v) || v < 0)
          Fault("bank.ini", line("Score"), label, "Score \"" + sc + "\" is not a number of 0 or more");
        else
          st.Score = v;
      }
      // Using == reports only the first style beyond the limit, once. That style is still kept, as
      // are the later ones.
      if (static_cast<int>(bank.Styles.size()) == MaxBankStyles)
        Fault("bank.ini", s.Line, label, "more than " + std::to_string(MaxBankStyles) + " styles");
      bank.Styles.push_back(st);
      // A style with a bad type stays in Styles but not in styleTypes_, so chapters that use it
      // get "unknown style".
      if (typeOk) styleTypes_[id] = st.Type;
    } else if (s.Kind == "Chapter") {
      TakeKeys(s, {"Source", "Subject", "Name", "File"}, {"Source", "Subject", "Name", "File"}, k);
      TBankChapterRec c;
      c.CptID = id;
      c.Chapter = value("Name");
      c.File = value("File");
      if (k.count("Source") && !ParsePositiveInt(value("Source"), c.SrcID))
        Fault("bank.ini", line("Source"), label, "Source \"" + value("Source") + "\" is not a positive integer");
      if (k.count("Subject") && !ParsePositiveInt(value("Subject"), c.SbjID))
        Fault("bank.ini", line("Subject"), label, "Subject \"" + value("Subject") + "\" is not a positive integer");
      if (!c.File.empty()) {
        // Paths are compared after normalising, so "chapters/a.txt" and "chapters/./a.txt" count
        // as the same file.
        std::string norm = PlatformPathText(PlatformPath(c.File).lexically_normal());
        if (chapterFiles.count(norm))
          Fault("bank.ini", line("File"), label,
                "file " + c.File + " is already the file of the chapter at line " + std::to_string(chapterFiles[norm]));
        else
          chapterFiles[norm] = s.Line;
      }
      bank.Chapters.push_back(std::move(c));
    } else if (s.Kind == "Info") {
      TakeKeys(s, {"Title", "File"}, {"Title", "File"}, k);
      TBankInfoRec info{s.Id, value("Title"), ""};
      // A short id is reported but the document is still kept and its file still loaded.
      if (s.Id.size() < 3) Fault("bank.ini", s.Line, label, "an Info id has at least 3 characters");
      infoLines[s.Id] = s.Line;
      if (k.count("File") && !value("File").empty()) LoadText(value("File"), info.Content);
      bank.Infos.push_back(std::move(info));
    }
  }

  if (!appInfo) Fault("bank.ini", 0, "[AppInfo]", "missing section");

  // The exam documents form a tree by the length of their ids (3 characters a
  // level); a document whose parent is missing would hang under a stranger.
  for (const TBankInfoRec& info : bank.Infos) {
    // The level is the id length divided by 3, rounded down. For example, "001002" is at level 2
    // with parent "001"; a 3-character id is a root and needs no parent.
    size_t level = info.InfoID.size() / 3;
    if (level < 2) continue;
    std::string parent = info.InfoID.substr(0, 3 * (level - 1));
    if (!infoLines.count(parent))
      Fault("bank.ini", infoLines[info.InfoID], "[Info " + info.InfoID + "]",
            "no parent document [Info " + parent + "]");
  }
  // The limit counts every Info section kept, faulty ids included.
  if (bank.Infos.size() > 1024) Fault("bank.ini", 0, "", "more than 1024 exam documents");

  std::set<int> sources, subjects;
  for (const auto& s : bank.Sources) sources.insert(s.SrcID);
  for (const auto& s : bank.Subjects) subjects.insert(s.SbjID);
  // The raw keys are walked rather than the chapter records, so a reference that failed to parse
  // (already reported) is not reported again, and each fault carries the key's own line.
  for (const auto& s : sections) {
    if (s.Kind != "Chapter") continue;
    for (const TBankIniKey& k : s.Keys) {
      int ref = 0;
      if (SameText(k.Name, "Source") && ParsePositiveInt(k.Value, ref) && !sources.count(ref))
        Fault("bank.ini", k.Line, s.Label(), "unknown source " + k.Value);
      if (SameText(k.Name, "Subject") && ParsePositiveInt(k.Value, ref) && !subjects.count(ref))
        Fault("bank.ini", k.Line, s.Label(), "unknown subject " + k.Value);
    }
  }
}

// ---------------------------------------------------------------------------
// Chapter files
// ---------------------------------------------------------------------------

struct TBankRawKey {
  // Stored in the spelling of ChapterKeys, whatever the case in the file.
  std::string Name;  // canonical: Q, A..F, Answer, Explain, Case
  std::string Value;
  int Line = 0;
};

struct TBankRawBlock {
  int Line = 0;
  std::vector<TBankRawKey> Keys;
  // Returns the first key of that name. Reading refuses duplicates, so there is at most one.
  const TBankRawKey* Find(const std::string& name) const {
    for (const auto& k : Keys)
      if (k.Name == name) return &k;
    return nullptr;
  }
  std::string Value(const std::string& name) const {
    const TBankRawKey* k = Find(name);
    return k ? k->Value : std::string();
  }
};

struct TBankRawEntry {
  int Line = 0;
  std::string StyleText;
  TBankRawBlock Head;
  std::vector<TBankRawBlock> Items;
};

// The keys a chapter file may use; a key is matched with letter case ignored and stored in this
// spelling.
static const char* const ChapterKeys[] = {"Q", "A", "B", "C", "D", "E", "F", "Answer", "Explain", "Case"};

// "Key: value" (or the full-width colon of a Chinese keyboard); false when the
// line does not start with letters and a colon.
static bool SplitKeyLine(const std::string& line, std::string& key, std::string& value) {
  size_t p = 0;
  while (p < line.size() && ((line[p] >= 'A' && line[p] <= 'Z') || (line[p] >= 'a' && line[p] <= 'z'))) ++p;
  if (p == 0) return false;
  key = line.substr(0, p);
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  if (line.compare(p, 1, ":") == 0) p += 1;
  else if (line.compare(p, 3, "\xEF\xBC\x9A") == 0)
    p += 3;  // "："
  else
    return false;
  value = Trim(line.substr(p));
  return true;
}

static std::string TypeName(ATestStyleType t) { return ATestStyleTypeNames[t]; }

// Records faults for one chapter file, tagging each with that file's name.
class TBankEntryChecker {
 public:
  TBankEntryChecker(const std::string& file, TBankFaults& faults) : file_(file), faults_(faults) {}

  void Fault(int line, const std::string& entry, const std::string& fault) {
    faults_.push_back({file_, line, entry, fault});
  }

  // Only the keys in Allowed may appear in the block.
  void CheckAllowed(const TBankRawBlock& b, const std::string& entry, const std::vector<std::string>& allowed,
                    const std::string& what) {
    for (const auto& k : b.Keys)
      if (std::find(allowed.begin(), allowed.end(), k.Name) == allowed.end())
        Fault(k.Line, entry, "key " + k.Name + " is not used by " + what);
  }

  // A key that is present but empty is reported at its own line; an absent key is reported at the
  // block's first line.
  void Require(const TBankRawBlock& b, const std::string& entry, const std::string& key) {
    const TBankRawKey* k = b.Find(key);
    if (!k || k->Value.empty()) Fault(k ? k->Line : b.Line, entry, "missing " + key);
  }

  void CheckLetters(const TBankRawBlock& answerBlock, const std::string& entry, const std::string options[],
                    bool multiple, char last, bool shared) {
    const TBankRawKey* k = answerBlock.Find("Answer");
    // Only an answer that is present and not empty is checked against the letters.
    if (!k || k->Value.empty()) return;  // reported as missing
    std::string fault = AnswerLetterFault(k->Value, options, multiple, last, shared);
    if (!fault.empty()) Fault(k->Line, entry, fault);
  }

 private:
  std::string file_;
  TBankFaults& faults_;
};

// Every mark that is not broken sets hasImage, even when its name is bad or the picture is
// missing. Those faults are recorded separately.
void TBankSourceReader::CheckImages(const std::string& file, int line, const std::string& entry,
                                    const std::string& text, bool& hasImage) {
  for (const TImageMark& m : FindImageMarks(text)) {
    if (m.Broken) {
      Fault(file, line, entry,
            "\"." + m.Name + "]\" without its \"[\" in the 100 bytes before it (later marks would stay text)");
      continue;
    }
    hasImage = true;
    // A name of four bytes or fewer (such as ".png") cannot name a file. Separators and "[" are
    // refused, so a name is a bare file name, never a path.
    if (m.Name.size() <= 4 || m.Name.find('/') != std::string::npos || m.Name.find('\\') != std::string::npos ||
        m.Name.find('[') != std::string::npos) {
      Fault(file, line, entry, "image mark [" + m.Name + "] does not name a picture file");
      continue;
    }
    auto known = pictureFound_.find(m.Name);
    if (known == pictureFound_.end()) {
      std::error_code ec;
      // The source's images folder is tried first, then the extra images directory when one is
      // given.
      bool found = fs::is_regular_file(src_ / "images" / PlatformPath(m.Name), ec) ||
                   (!images_.empty() && fs::is_regular_file(PlatformPath(images_) / PlatformPath(m.Name), ec));
      known = pictureFound_.emplace(m.Name, found).first;
    }
    if (!known->second)
      Fault(file, line, entry,
            "picture " + m.Name + " not found in images/" + (images_.empty() ? "" : " or in " + images_));
  }
}

// The first pass gathers raw entries and blocks from the lines. The second pass resolves each
// entry's style and checks its keys against the rules of that type.
void TBankSourceReader::ReadChapterFile(TBankChapterRec& chapter) {
  std::string text;
  if (chapter.File.empty() || !LoadText(chapter.File, text)) return;
  const std::string& file = chapter.File;
  std::vector<std::string> lines = SplitTextLines(text);

  // First pass: the raw entries with their keys.
  std::vector<TBankRawEntry> entries;
  TBankRawBlock* block = nullptr;  // where keys go now
  TBankRawKey* open = nullptr;     // the value continuation lines extend
  // During the first pass entries.size() is the number of the entry being read, which matches the
  // e + 1 labels of the second pass.
  auto entryLabel = [&]() { return "question " + std::to_string(entries.size()); };
  for (size_t i = 0; i < lines.size(); ++i) {
    int lineNo = static_cast<int>(i) + 1;
    const std::string& raw = lines[i];
    std::string t = Trim(raw);
    // A blank line does not close the open value, so an indented line after a blank line still
    // continues it.
    if (t.empty()) continue;
    // Only a ";" in the first column marks a comment line; an indented ";" line continues the open
    // value.
    if (raw[0] == ';') continue;
    // Any line starting with a blank, tab or control byte continues the open value. For example,
    // "Q: first" then "  second" gives "first\r\nsecond".
    if (static_cast<unsigned char>(raw[0]) <= ' ') {
      if (!open) {
        Fault(file, lineNo, entries.empty() ? "" : entryLabel(), "indented line continues no value");
        continue;
      }
      // A browser posts a text area's line breaks as CR LF.
      open->Value += "\r\n" + t;
      continue;
    }
    // Any line in the first column ends the value that indented lines could extend.
    open = nullptr;
    // "==" in the first column starts a new entry; the rest of the line, trimmed, is its style id.
    if (raw.compare(0, 2, "==") == 0) {
      entries.push_back({lineNo, Trim(raw.substr(2)), {lineNo, {}}, {}});
      block = &entries.back().Head;
      continue;
    }
    // A "--" line opens a new item block of the current entry, and the keys that follow go to that
    // item.
    if (t == "--") {
      if (entries.empty()) {
        Fault(file, lineNo, "", "\"--\" outside an entry");
        continue;
      }
      entries.back().Items.push_back({lineNo, {}});
      block = &entries.back().Items.back();
      continue;
    }
    std::string key, value;
    if (!SplitKeyLine(raw, key, value)) {
      Fault(file, lineNo, entries.empty() ? "" : entryLabel(), "expected \"Key: value\", \"== STYLE_ID\" or \"--\"");
      continue;
    }
    const char* canon = nullptr;
    for (const char* k : ChapterKeys)
      if (SameText(key, k)) canon = k;
    if (!canon) {
      Fault(file, lineNo, entries.empty() ? "" : entryLabel(), "unknown key \"" + key + "\"");
      continue;
    }
    if (!block) {
      Fault(file, lineNo, "", "key before the first \"== STYLE_ID\"");
      continue;
    }
    // Duplicates are refused per block, so each item may repeat the keys of its group's head.
    if (block->Find(canon)) {
      Fault(file, lineNo, entryLabel(), std::string("duplicate key ") + canon);
      continue;
    }
    block->Keys.push_back({canon, value, lineNo});
    open = &block->Keys.back();
  }

  // Second pass: each entry against the rules of its type.
  TBankEntryChecker check(file, faults_);
  for (size_t e = 0; e < entries.size(); ++e) {
    const TBankRawEntry& r = entries[e];
    const std::string label = "question " + std::to_string(e + 1);
    TBankQuestion q;
    q.Line = r.Line;
    // An entry whose style is not a number, or names no style with a valid type, is dropped whole
    // and none of its keys are checked.
    if (!ParsePositiveInt(r.StyleText, q.StyleID)) {
      check.Fault(r.Line, label, "\"== " + r.StyleText + "\": the style must be a positive integer");
      continue;
    }
    auto st = styleTypes_.find(q.StyleID);
    if (st == styleTypes_.end()) {
      check.Fault(r.Line, label, "unknown style " + r.StyleText);
      continue;
    }
    q.Type = st->second;
    const TBankRawBlock& h = r.Head;
    q.Q = h.Value("Q");
    q.Case = h.Value("Case");
    q.Answer = h.Value("Answer");
    q.Explain = h.Value("Explain");
    for (int o = 0; o < BankOptionCount; ++o) q.Options[o] = h.Value(OptionLetters[o]);
    const std::string what = TypeName(q.Type);
    const bool group = q.Type == A3TEST || q.Type == BTEST;
    // Items on a type other than A3TEST or BTEST are reported, but the head is still checked and
    // the items are not read.
    if (!group && !r.Items.empty()) {
      check.Fault(r.Items.front().Line, label, "\"--\" starts an item of an A3TEST or BTEST group, not of " + what);
    }

    switch (q.Type) {
      case ATEST:
      case XTEST:
        check.CheckAllowed(h, label, {"Q", "A", "B", "C", "D", "E", "F", "Answer", "Explain"}, what);
        for (const char* key : {"Q", "A", "B", "Answer"}) check.Require(h, label, key);
        // XTEST accepts several letters in alphabetical order; ATEST accepts exactly one. Both may
        // use options up to F.
        check.CheckLetters(h, label, q.Options, q.Type == XTEST, 'F', false);
        break;
      case PDTEST:
        check.CheckAllowed(h, label, {"Q", "A", "B", "Answer", "Explain"}, what);
        for (const char* key : {"Q", "A", "B", "Answer"}) check.Require(h, label, key);
        // A true/false question answers only A or B.
        check.CheckLetters(h, label, q.Options, false, 'B', false);
        break;
      case JDTEST:
      case TKTEST:
        check.CheckAllowed(h, label, {"Q", "Answer", "Explain"}, what);
        for (const char* key : {"Q", "Answer"}) check.Require(h, label, key);
        break;
      case A3TEST:
        // An A3TEST head holds the case text only; each item carries its own question, options and
        // answer.
        check.CheckAllowed(h, label, {"Case", "Explain"}, "an A3TEST group (items follow \"--\")");
        check.Require(h, label, "Case");
        break;
      case BTEST:
        // The options of a BTEST group sit in its head and are shared by all its items.
        check.CheckAllowed(h, label, {"Q", "A", "B", "C", "D", "E", "F", "Explain"},
                           "a BTEST group (items follow \"--\")");
        for (const char* key : {"A", "B"}) check.Require(h, label, key);
        break;
    }
    if (group && r.Items.empty()) check.Fault(r.Line, label, "a group without items (each item follows a \"--\" line)");

    // Every key of the head is scanned for image marks, including keys the type does not allow.
    for (const TBankRawKey& k : h.Keys) CheckImages(file, k.Line, label, k.Value, q.HasImage);

    if (group) {
      for (size_t n = 0; n < r.Items.size(); ++n) {
        const TBankRawBlock& b = r.Items[n];
        const std::string itemLabel = label + " item " + std::to_string(n + 1);
        TBankItem item;
        item.Line = b.Line;
        item.Q = b.Value("Q");
        item.Answer = b.Value("Answer");
        item.Explain = b.Value("Explain");
        if (q.Type == A3TEST) {
          for (int o = 0; o < BankOptionCount; ++o) item.Options[o] = b.Value(OptionLetters[o]);
          check.CheckAllowed(b, itemLabel, {"Q", "A", "B", "C", "D", "E", "F", "Answer", "Explain"}, "an A3TEST item");
          for (const char* key : {"Q", "A", "B", "Answer"}) check.Require(b, itemLabel, key);
          // Each A3TEST item may give several answer letters, checked against its own options up
          // to F.
          check.CheckLetters(b, itemLabel, item.Options, true, 'F', false);
        } else {
          check.CheckAllowed(b, itemLabel, {"Q", "Answer", "Explain"}, "a BTEST item (options belong to the group)");
          for (const char* key : {"Q", "Answer"}) check.Require(b, itemLabel, key);
          // The drop-down of an item offers A to E only.
          check.CheckLetters(b, itemLabel, q.Options, false, 'E', true);
        }
        for (const TBankRawKey& k : b.Keys) CheckImages(file, k.Line, itemLabel, k.Value, item.HasImage);
        // A picture in any item also marks the whole question as having an image.
        q.HasImage = q.HasImage || item.HasImage;
        q.Items.push_back(std::move(item));
      }
    }
    // The question is kept even when the checks above found faults; those faults are only
    // recorded.
    chapter.Questions.push_back(std::move(q));
  }
}

// Reports each .txt file directly in chapters/ that no [Chapter] names. Names are sorted so the
// report does not depend on the order the directory listing returns them.
void TBankSourceReader::CheckUnnamedChapterFiles(const std::vector<TBankChapterRec>& chapters) {
  std::error_code ec;
  fs::path dir = src_ / "chapters";
  if (!fs::is_directory(dir, ec)) return;
  std::set<std::string> named;
  for (const auto& c : chapters) named.insert(PlatformPathText(PlatformPath(c.File).lexically_normal()));
  std::vector<std::string> unnamed;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (!e.is_regular_file() || e.path().extension() != ".txt") continue;
    std::string rel = PlatformPathText("chapters" / e.path().filename());
    if (!named.count(rel)) unnamed.push_back(rel);
  }
  std::sort(unnamed.begin(), unnamed.end());
  for (const auto& rel : unnamed) Fault(rel, 0, "", "no [Chapter] of bank.ini names this file");
}

// If bank.ini cannot be loaded, the result is empty with that one fault. Otherwise sections come
// first so that styleTypes_ is ready for the chapter files.
TBankSourceData TBankSourceReader::Read() {
  TBankSourceData bank;
  std::string ini;
  if (!LoadText("bank.ini", ini)) return bank;
  ReadSections(ParseIni(ini), bank);
  for (auto& c : bank.Chapters) ReadChapterFile(c);
  CheckUnnamedChapterFiles(bank.Chapters);
  return bank;
}

// Faults are appended to the caller's list, and the data is returned even when there are faults,
// so the caller must check Faults before using it.
TBankSourceData ReadBankSource(const std::string& SrcDir, const std::string& ImagesDir, TBankFaults& Faults) {
  TBankSourceReader reader(SrcDir, ImagesDir, Faults);
  return reader.Read();
}
