// clsBankImport: checks of imported questions and their writing into a bank.
#include "bank/clsBankImport.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <system_error>
#include <tuple>

#include "bank/clsBankStmt.h"
#include "bank/clsBankWriter.h"
#include "platform/clsPlatformFile.h"
#include "shell/clsEncryptDataBase.h"
#include "shell/prg.h"
#include "shell/uEncrypt.h"
#include "storage/clsBankSchema.h"
#include "storage/clsLanDb_SQLite.h"
#include "testbuild/clsKeywordIndex.h"

namespace fs = std::filesystem;

// The option letters used in fault messages, indexed by option number 0 to 5.
static const char* const Letters[BankOptionCount] = {"A", "B", "C", "D", "E", "F"};

// Compares the trimmed name with SameText, first against the bank's own type codes and then
// against the learner's names and English words. For example, " 多选 " gives XTEST. On no match it
// returns false and leaves Type unchanged.
bool ImportTypeOf(const std::string& Name, ATestStyleType& Type) {
  static const std::vector<std::pair<const char*, ATestStyleType>> names = {
      {"单选题", ATEST},   {"单选", ATEST},    {"single", ATEST},      {"多选题", XTEST},      {"多选", XTEST},
      {"multiple", XTEST}, {"判断题", PDTEST}, {"判断", PDTEST},       {"truefalse", PDTEST},  {"填空题", TKTEST},
      {"填空", TKTEST},    {"fill", TKTEST},   {"简答题", JDTEST},     {"简答", JDTEST},       {"short", JDTEST},
      {"案例题", A3TEST},  {"案例", A3TEST},   {"案例分析题", A3TEST}, {"共用题干题", A3TEST}, {"case", A3TEST},
      {"配伍题", BTEST},   {"配伍", BTEST},    {"配伍选择题", BTEST},  {"共用选项题", BTEST},  {"matching", BTEST}};
  const std::string n = Trim(Name);
  for (int t = 0; t < ATestStyleTypeCount; ++t)
    if (SameText(n, ATestStyleTypeNames[t])) {
      Type = static_cast<ATestStyleType>(t);
      return true;
    }
  for (const auto& [name, type] : names)
    if (SameText(n, name)) {
      Type = type;
      return true;
    }
  return false;
}

// Walks the trimmed answer byte by byte. ASCII letters are kept in upper case, while ASCII and
// full-width separators are skipped. Any other character returns the trimmed text untouched, so
// "b, a" gives "AB", "c、A" gives "AC", and "对" stays "对". Duplicates are kept, so "A,a" gives
// "AA", which the letter check later rejects.
std::string NormalizeAnswerLetters(const std::string& Answer) {
  std::string t = Trim(Answer);
  std::string letters;
  size_t p = 0;
  while (p < t.size()) {
    unsigned char c = static_cast<unsigned char>(t[p]);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      letters += static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
      ++p;
      continue;
    }
    if (c == ' ' || c == '\t' || c == ',' || c == ';' || c == '/' || c == '|') {
      ++p;
      continue;
    }
    bool sep = false;
    for (const char* s : {"，", "、", "；", "　", "｜"})
      if (t.compare(p, std::strlen(s), s) == 0) {
        p += std::strlen(s);
        sep = true;
        break;
      }
    if (!sep) return t;  // not a list of letters
  }
  // An answer made only of separators is returned as its trimmed text rather than as an empty
  // string.
  if (letters.empty()) return t;
  // Only single letters count: "AB" is two answers, "Apple" is a text.
  std::sort(letters.begin(), letters.end());
  return letters;
}

// ---------------------------------------------------------------------------
// Checks
// ---------------------------------------------------------------------------

namespace {

// The fault of a choice answer in the words a learner reads, "" when it is
// sound: the rules of AnswerLetterFault (clsBankSource), whose English the
// bank-source builder keeps for its authors.
std::string ImportAnswerLetterFault(const std::string& Answer, const std::string Options[], bool Multiple, char Last,
                                    bool Shared) {
  // Builds the range text for messages: "A或B" for two options, otherwise "A到" plus the last
  // letter, for example "A到F".
  const std::string range = Last == 'B' ? std::string("A或B") : std::string("A到") + Last;
  if (Answer.empty()) return "缺少答案";
  // The checks run in order: present, a single letter where only one is allowed, within range,
  // option filled, ascending order. The first fault found is the only one reported.
  if (!Multiple && Answer.size() != 1) return "答案“" + Answer + "”应是" + range + "中的一个字母";
  char prev = 0;
  for (char c : Answer) {
    if (c < 'A' || c > Last) return "答案中的“" + std::string(1, c) + "”不是" + range + "中的字母";
    if (Options[c - 'A'].empty())
      return "答案" + std::string(1, c) + "对应的" + (Shared ? "共用选项" : "选项") + "为空";
    // A page posts the checked letters in alphabetical order, and only an
    // exact match scores.
    if (c <= prev) return "答案“" + Answer + "”的字母应按字母顺序排列，不能重复";
    prev = c;
  }
  return "";
}

// Collects the faults of one question into the shared list. Each fault names q's file and the
// given line, with an empty entry. Its own count tells the caller whether this question failed,
// because the shared list also holds other questions' faults.
class TImportChecker {
 public:
  TImportChecker(const TImportQuestion& q, TBankFaults& faults) : q_(q), faults_(faults) {}

  void Fault(int line, const std::string& what) {
    faults_.push_back({q_.File, line, "", what});
    ++count_;
  }
  int Count() const { return count_; }

  // Text that is only whitespace counts as missing.
  void Require(int line, const std::string& value, const std::string& what) {
    if (Trim(value).empty()) Fault(line, "缺少" + what);
  }
  void RequireOptions(int line, const std::string options[], int first, int last, const std::string& whose) {
    for (int o = first; o <= last; ++o)
      if (Trim(options[o]).empty()) Fault(line, "缺少" + whose + "选项" + Letters[o]);
  }
  // Checks with empty() rather than Trim, so an option holding only spaces still counts as filled
  // here.
  void Unused(int line, const std::string options[], int from, const std::string& what) {
    for (int o = from; o < BankOptionCount; ++o)
      if (!options[o].empty()) Fault(line, what + "不用选项" + Letters[o] + "，请把它留空");
  }
  void Letters_(int line, const std::string& answer, const std::string options[], bool multiple, char last,
                bool shared) {
    if (answer.empty()) return;  // reported as missing
    std::string f = ImportAnswerLetterFault(answer, options, multiple, last, shared);
    if (!f.empty()) Fault(line, f);
  }
  // Each broken mark adds a fault; any sound mark sets hasImage. The flag is only ever set to
  // true, so the caller clears it before scanning.
  void Images(int line, const std::string& text, bool& hasImage) {
    for (const TImageMark& m : FindImageMarks(text)) {
      if (m.Broken) {
        Fault(line, "图片标记“." + m.Name + "]”前面100个字节内没有“[”（其后的图片标记会显示成文字）");
        continue;
      }
      hasImage = true;
    }
  }

 private:
  const TImportQuestion& q_;
  TBankFaults& faults_;
  int count_ = 0;
};

}  // namespace

// The reader's own faults are appended first, so this question's faults stay together in
// Set.Faults. The index first marks where they start, and they are copied back into Q when a
// faulty question is kept.
bool AddImportQuestion(TImportSet& Set, TImportQuestion Q) {
  const size_t first = Set.Faults.size();
  Set.Faults.insert(Set.Faults.end(), Q.Faults.begin(), Q.Faults.end());
  const size_t own = Q.Faults.size();
  TImportChecker c(Q, Set.Faults);
  TBankQuestion& q = Q.Q;
  const int line = Q.Line;
  // The learner's name of the type, used inside fault messages.
  const std::string what = ImportTypeNames[q.Type];
  // A reader that already told what is wrong with the answer (none found, no
  // answer line) said more than "缺少答案" would.
  const bool answerTold = std::any_of(Q.Faults.begin(), Q.Faults.end(), [&](const TBankFault& f) {
    // A fault counts only if it is on the question's own line and mentions 答案.
    return f.Line == line && f.Fault.find("答案") != std::string::npos;
  });
  auto requireAnswer = [&] {
    if (!answerTold) c.Require(line, q.Answer, "答案");
  };
  // Every type needs a subject and a chapter, because the writer files each question under them.
  if (Trim(Q.Subject).empty()) c.Fault(line, "缺少科目");
  if (Trim(Q.Chapter).empty()) c.Fault(line, "缺少章节");
  const bool group = q.Type == A3TEST || q.Type == BTEST;
  // A case text is only allowed on the two group types.
  if (!group && !q.Case.empty())
    c.Fault(line, "只有" + std::string(ImportTypeNames[A3TEST]) + "和" + ImportTypeNames[BTEST] + "才有共用题干");
  switch (q.Type) {
    // Choice questions need options A and B; C to F are optional. The answer may use letters up to
    // F, and more than one only for XTEST.
    case ATEST:
    case XTEST:
      c.Require(line, q.Q, "题干");
      c.RequireOptions(line, q.Options, 0, 1, "");
      requireAnswer();
      c.Letters_(line, q.Answer, q.Options, q.Type == XTEST, 'F', false);
      break;
    // True/false questions use exactly options A and B, and the answer must be one of those two.
    case PDTEST:
      c.Require(line, q.Q, "题干");
      c.RequireOptions(line, q.Options, 0, 1, "");
      c.Unused(line, q.Options, 2, what);
      requireAnswer();
      c.Letters_(line, q.Answer, q.Options, false, 'B', false);
      break;
    // Text-answer types take no options at all; any filled option is a fault.
    case JDTEST:
    case TKTEST:
      c.Require(line, q.Q, "题干");
      c.Unused(line, q.Options, 0, what);
      requireAnswer();
      break;
    // The group head needs its case text but no stem of its own; answers belong to the items.
    case A3TEST:
      c.Require(line, q.Case, "共用题干（案例）");
      if (!q.Answer.empty()) c.Fault(line, "一组题本身没有答案，答案写在每道小题上");
      break;
    case BTEST:
      c.RequireOptions(line, q.Options, 0, 1, "共用");
      if (!q.Answer.empty()) c.Fault(line, "一组题本身没有答案，答案写在每道小题上");
      break;
  }
  if (group && q.Items.empty()) c.Fault(line, "这组题没有小题");
  // HasImage is worked out afresh from the stem, case, answer, explanation and options, whatever
  // value the reader set.
  q.HasImage = false;
  for (const std::string* t : {&q.Q, &q.Case, &q.Answer, &q.Explain}) c.Images(line, *t, q.HasImage);
  for (const auto& o : q.Options) c.Images(line, o, q.HasImage);
  for (TBankItem& it : q.Items) {
    // An item without a line of its own takes the group's line.
    const int il = it.Line ? it.Line : line;
    c.Require(il, it.Q, "小题的题干");
    c.Require(il, it.Answer, "小题的答案");
    // A3 items carry their own options and may have several answer letters. B items must leave
    // their options empty and answer with one letter from A to E of the group's shared options.
    if (q.Type == A3TEST) {
      c.RequireOptions(il, it.Options, 0, 1, "小题的");
      c.Letters_(il, it.Answer, it.Options, true, 'F', false);
    } else {
      c.Unused(il, it.Options, 0, what + "的小题（选项是全组共用的）");
      // An item's drop-down offers A to E only.
      c.Letters_(il, it.Answer, q.Options, false, 'E', true);
    }
    it.HasImage = false;
    for (const std::string* t : {&it.Q, &it.Answer, &it.Explain}) c.Images(il, *t, it.HasImage);
    for (const auto& o : it.Options) c.Images(il, o, it.HasImage);
    // A group counts as having an image when any of its items has one.
    q.HasImage = q.HasImage || it.HasImage;
  }
  // A question with reader faults is rejected even when every check here passes. With KeepFaulty
  // it is still kept, carrying every fault from first onward, so a preview can show it.
  // WriteImport skips it because its Faults are not empty.
  if (c.Count() > 0 || own > 0) {
    ++Set.Rejected;
    if (Set.KeepFaulty) {
      Q.Faults.assign(Set.Faults.begin() + static_cast<long>(first), Set.Faults.end());
      Set.Questions.push_back(std::move(Q));
    }
    return false;
  }
  // This branch is reached only when the reader found no faults, so a question accepted here has
  // empty Faults.
  Set.Questions.push_back(std::move(Q));
  return true;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

namespace {

// A type code of the bank (ATEST …) as a learner knows it (单选题 …).
std::string TypeWord(const std::string& Code) {
  // A code that is not a bank type code is returned as it is.
  for (int t = 0; t < ATestStyleTypeCount; ++t)
    if (Code == ATestStyleTypeNames[t]) return ImportTypeNames[t];
  return Code;
}

struct TStyleRow {
  long long ID;
  std::string Name;
  std::string Type;
};

// The catalogue of the bank being written: found by name, made when missing.
class TImportCatalogue {
 public:
  // Loads the styles, subjects, sources and chapters once. Rows made later are appended to these
  // lists too, so a later question in the same import finds them without another query.
  explicit TImportCatalogue(sqlite3* db) : db_(db) {
    TBankStmt st(db, "SELECT [StyleID],[Style],[Type] FROM [Style] ORDER BY [Sortid],[StyleID]");
    while (st.Step()) styles_.push_back({st.Int(0), st.Text(1), Trim(st.Text(2))});
    TBankStmt sb(db, "SELECT [SbjID],[Subject] FROM [Subject] ORDER BY [SortID],[SbjID]");
    while (sb.Step()) subjects_.emplace(sb.Text(1), sb.Int(0));
    TBankStmt so(db, "SELECT [SrcID],[Source] FROM [Source] ORDER BY [Sortid],[SrcID]");
    while (so.Step()) sources_.emplace(so.Text(1), so.Int(0));
    TBankStmt ch(db, "SELECT [CptID],[SrcID],[SbjID],[Chapter] FROM [Chapter] ORDER BY [Sortid],[CptID]");
    while (ch.Step()) chapters_.push_back({ch.Int(0), ch.Int(1), ch.Int(2), ch.Text(3)});
  }

  // The style of Q, found or made; 0 with Fault set when there is none.
  long long Style(const TImportQuestion& q, std::string& fault, std::vector<std::string>& made) {
    // With a style name, the style is matched by name and its type must agree. Without one, the
    // first style of the type in Sortid order is used; for example, an XTEST question with no name
    // takes the bank's first XTEST style.
    const std::string type = ATestStyleTypeNames[q.Q.Type];
    const std::string name = q.Style.empty() ? std::string() : Trim(q.Style);
    for (const TStyleRow& s : styles_) {
      if (name.empty() ? s.Type == type : s.Name == name) {
        if (s.Type != type) {
          fault = "题库中的题型名称“" + name + "”属于" + TypeWord(s.Type) + "，不是" + TypeWord(type);
          return 0;
        }
        return s.ID;
      }
    }
    // When no style is found, one is made, named after the learner's type name unless a name was
    // given. A style of another type that already holds that default name is reported as a fault
    // instead, so that names stay distinct.
    const std::string newName = name.empty() ? std::string(ImportTypeNames[q.Q.Type]) : name;
    if (name.empty())
      for (const TStyleRow& s : styles_)
        if (s.Name == newName) {
          fault =
              "题库中没有" + TypeWord(type) + "的题型名称，而名为“" + newName + "”的题型名称属于" + TypeWord(s.Type);
          return 0;
        }
    if (static_cast<int>(styles_.size()) >= MaxBankStyles) {
      fault = "题库已有" + std::to_string(MaxBankStyles) + "个题型名称，无法再添加“" + newName + "”（" +
              TypeWord(type) + "）";
      return 0;
    }
    // A new style gets the largest StyleID plus 1, the largest Sortid plus 1, a score of 1.0 and
    // the standard explanation for its type.
    const long long id = Max("Style", "StyleID") + 1;
    TBankStmt ins(db_,
                  "INSERT INTO [Style] ([StyleID],[Style],[Score],[Explain],[Type],[Sortid]) VALUES (?,?,?,?,?,?)");
    ins.Bind(1, id)
        .Bind(2, newName)
        .Bind(3, 1.0)
        .Bind(4, std::string(ImportStyleExplains[q.Q.Type]))
        .Bind(5, type)
        .Bind(6, Max("Style", "Sortid") + 1)
        .Exec();
    styles_.push_back({id, newName, type});
    made.push_back(newName + " (" + type + ")");
    return id;
  }

  // The chapter of Q, found or made: its ids and whether it was made now.
  std::tuple<long long, long long, long long, bool> Chapter(const TImportQuestion& q) {
    // The subject is found or made first, and the source only when one is given. A chapter matches
    // on subject and name, and also on source when a source was given. Without a source, the first
    // matching chapter of any source is taken.
    const long long sbj = Subject(Trim(q.Subject));
    const std::string chapter = Trim(q.Chapter);
    const std::string source = Trim(q.Source);
    const long long src = source.empty() ? 0 : Source(source);
    for (const auto& c : chapters_)
      if (c.Sbj == sbj && c.Name == chapter && (src == 0 || c.Src == src)) return {c.Src, sbj, c.ID, c.Made};
    // A new chapter with no source given goes under DefaultImportSource, which is made if the bank
    // lacks it.
    const long long useSrc = src ? src : Source(DefaultImportSource);
    const long long id = Max("Chapter", "CptID") + 1;
    TBankStmt ins(db_, "INSERT INTO [Chapter] ([CptID],[SrcID],[SbjID],[Chapter],[Sortid]) VALUES (?,?,?,?,?)");
    ins.Bind(1, id).Bind(2, useSrc).Bind(3, sbj).Bind(4, chapter).Bind(5, Max("Chapter", "Sortid") + 1).Exec();
    chapters_.push_back({id, useSrc, sbj, chapter, true});
    return {useSrc, sbj, id, true};
  }

  // Searches the sources by id and returns an empty string for an id it does not know.
  std::string SourceName(long long id) const {
    for (const auto& [name, sid] : sources_)
      if (sid == id) return name;
    return "";
  }

 private:
  struct TChapterRow {
    long long ID, Src, Sbj;
    std::string Name;
    bool Made = false;
  };

  // The table and column names are spliced into the SQL, and only fixed names are passed in. For
  // an empty table IFNULL gives 0, so the first id made is 1.
  long long Max(const std::string& table, const std::string& column) {
    TBankStmt s(db_, "SELECT IFNULL(MAX([" + column + "]),0) FROM [" + table + "]");
    return s.Step() ? s.Int(0) : 0;
  }
  // New subjects are stored with Enabled set to TrueText.
  long long Subject(const std::string& name) {
    auto it = subjects_.find(name);
    if (it != subjects_.end()) return it->second;
    const long long id = Max("Subject", "SbjID") + 1;
    TBankStmt ins(db_, "INSERT INTO [Subject] ([SbjID],[Subject],[SortID],[Enabled]) VALUES (?,?,?,?)");
    ins.Bind(1, id).Bind(2, name).Bind(3, Max("Subject", "SortID") + 1).Bind(4, TrueText).Exec();
    subjects_.emplace(name, id);
    return id;
  }
  long long Source(const std::string& name) {
    auto it = sources_.find(name);
    if (it != sources_.end()) return it->second;
    const long long id = Max("Source", "SrcID") + 1;
    TBankStmt ins(db_, "INSERT INTO [Source] ([SrcID],[Source],[Sortid]) VALUES (?,?,?)");
    ins.Bind(1, id).Bind(2, name).Bind(3, Max("Source", "Sortid") + 1).Exec();
    sources_.emplace(name, id);
    return id;
  }

  sqlite3* db_;
  std::vector<TStyleRow> styles_;
  // When the bank holds the same name twice, find returns one of the entries.
  std::multimap<std::string, long long> subjects_;
  std::multimap<std::string, long long> sources_;
  std::vector<TChapterRow> chapters_;
};

// A file shorter than 16 bytes, or one that cannot be opened, counts as not locked.
bool HeaderLocked(const std::string& file) {
  std::ifstream in(PlatformPath(file), std::ios::binary);
  char h[16] = {};
  in.read(h, 16);
  return in.gcount() == 16 && std::memcmp(h, LockedDbHeader, 16) == 0;
}

// Writes the single AppInfo row of a new bank, with every field passed through EncodeAppText,
// including the empty ones.
void WriteNewAppInfo(sqlite3* db) {
  TBankStmt app(db,
                "INSERT INTO [AppInfo] ([AppName],[AppEName],[AppVersion],[DbVersion],[ErrInfoUrl],[Email],"
                "[HomePage]) VALUES (?,?,?,?,?,?,?)");
  app.Bind(1, EncodeAppText("知行题苑·自编题库"))
      .Bind(2, EncodeAppText("Lorvane"))
      .Bind(3, EncodeAppText("1.0"))
      .Bind(4, EncodeAppText("1.0"))
      .Bind(5, EncodeAppText(""))
      .Bind(6, EncodeAppText(""))
      .Bind(7, EncodeAppText(""))
      .Exec();
}

// A bank an import refuses to work on; its message is complete as it is.
class EImportRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Because the error_code form of exists is used, an error while checking counts as no side file.
bool HasSideFile(const std::string& Db) {
  std::error_code ec;
  return fs::exists(PlatformPath(Db + "-journal"), ec) || fs::exists(PlatformPath(Db + "-wal"), ec);
}

// Db as it was last committed, copied into Copy (which exists, empty). A bank
// left by a program killed while writing has its journal beside it, and its
// file alone is half a write; SQLite rolls the journal back when it first
// reads the bank (a WAL file is merged the same way), and its backup copies
// one committed state even while another program uses the bank. A locked
// header keeps SQLite out, so a locked bank is unlocked for that and locked
// again; without side files nothing needs rolling back, and no program can
// be working on a locked bank, so its file is copied as it is. Throws
// std::system_error or ESQLiteException.
void CopyCommittedBank(const std::string& Db, const std::string& Copy, bool Locked) {
  if (Locked && !HasSideFile(Db)) {
    if (!PlatformCopyFile(Db, Copy, true)) throw std::system_error(errno, std::generic_category(), "cannot copy " + Db);
    if (!UnlockDbHeader(Copy)) throw std::system_error(errno, std::generic_category(), "cannot unlock " + Copy);
    return;
  }
  if (Locked && !UnlockDbHeader(Db)) throw std::system_error(errno, std::generic_category(), "cannot unlock " + Db);
  try {
    TLanDb_SQLite from(Db);
    // This query makes SQLite read the bank, so a journal is rolled back, or a WAL merged, before
    // the backup starts.
    BankExec(from.Handle(), "SELECT COUNT(*) FROM sqlite_master;");
    TLanDb_SQLite to(Copy);
    // Copies the database page by page into Copy; a step of -1 copies every page in one call.
    sqlite3_backup* b = sqlite3_backup_init(to.Handle(), "main", from.Handle(), "main");
    if (!b)
      throw ESQLiteException("cannot copy " + Db + " : " + sqlite3_errmsg(to.Handle()), sqlite3_errcode(to.Handle()));
    const int step = sqlite3_backup_step(b, -1);
    const int done = sqlite3_backup_finish(b);
    // Reports the first failure, from either the step or the finish. The & 0xff mask keeps the
    // primary result code of an extended one.
    if (step != SQLITE_DONE || done != SQLITE_OK)
      throw ESQLiteException("cannot copy " + Db + " : " + sqlite3_errstr(step != SQLITE_DONE ? step : done),
                             (step != SQLITE_DONE ? step : done) & 0xff);
  } catch (...) {
    // Locks the bank again before the error propagates, ignoring the result of that lock so the
    // original error is the one reported.
    if (Locked) LockDbHeader(Db);
    throw;
  }
  if (Locked && !LockDbHeader(Db)) throw std::system_error(errno, std::generic_category(), "cannot lock " + Db);
}

// The first line of SQLite's integrity check of Db's open connection: "ok"
// for a sound file.
std::string IntegrityOf(sqlite3* Db) {
  // Only the first result row is read; a sound file gives "ok".
  TBankStmt s(Db, "PRAGMA integrity_check");
  return s.Step() ? s.Text(0) : std::string("no answer");
}

// All the work is done on a temporary file beside Db, and Db is replaced only by tmp.Commit at the
// end. Any throw, and the rollback return, leave Db as it was.
TImportResult WriteImport(const std::string& Db, const TImportSet& Set, const TImportOptions& Options) {
  TImportResult r;
  std::error_code ec;
  // With --into the bank must already exist as a regular file. Without it, a new bank is built
  // from an empty file.
  if (Options.Into && !fs::is_regular_file(PlatformPath(Db), ec))
    throw EImportRefused(Db + ": no such bank (--into adds to an existing bank; without it a new one is written)");
  TBankTempFile tmp(Db);
  bool wasLocked = false;
  if (Options.Into) {
    wasLocked = HeaderLocked(Db);
    CopyCommittedBank(Db, tmp.Path(), wasLocked);
    // The bank keeps who may read and write it.
    fs::permissions(tmp.Path(), fs::status(Db, ec).permissions(), ec);
  }
  {
    TLanDb_SQLite db(tmp.Path());
    if (Options.Into) {
      // A damaged bank stays as it is: an import would only spread the damage.
      const std::string check = IntegrityOf(db.Handle());
      // The failure is raised with SQLITE_CORRUPT so that its message describes a damaged file.
      if (check != "ok") throw ESQLiteException("SQLite's integrity check : " + check, SQLITE_CORRUPT);
    }
    // The copy is thrown away on any failure, so it needs no journal on disk.
    BankExec(db.Handle(), "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF;");
    if (!Options.Into) {
      CreateBankSchema(db);
      WriteNewAppInfo(db.Handle());
    }
    // A new bank always gets the keyword index. An existing bank gets it only if it already has
    // one.
    const bool index = !Options.Into || HasKeywordIndex(db.Handle());
    db.BeginTransaction();
    try {
      TImportCatalogue cat(db.Handle());
      TBankRowWriter rows(db.Handle(), true);
      for (const TImportQuestion& q : Set.Questions) {
        if (!q.Faults.empty()) continue;  // kept for a preview; counted in Set.Rejected
        std::string fault;
        TBankQuestion bq = q.Q;
        // A question whose style cannot be found or made is recorded in r.Faults and rejected, and
        // the loop goes on with the next question.
        bq.StyleID = static_cast<int>(cat.Style(q, fault, r.NewStyles));
        if (bq.StyleID == 0) {
          r.Faults.push_back({q.File, q.Line, "", fault});
          ++r.Rejected;
          continue;
        }
        auto [src, sbj, cpt, made] = cat.Chapter(q);
        rows.Write(static_cast<int>(src), static_cast<int>(sbj), static_cast<int>(cpt), bq);
        ++r.Questions;
        // Places are listed per chapter in the order first met, each counting its questions by
        // type for the report.
        auto place =
            std::find_if(r.Places.begin(), r.Places.end(), [&](const TImportPlace& p) { return p.CptID == cpt; });
        if (place == r.Places.end()) {
          TImportPlace p;
          p.CptID = static_cast<int>(cpt);
          p.Source = cat.SourceName(src);
          p.Subject = Trim(q.Subject);
          p.Chapter = Trim(q.Chapter);
          p.NewChapter = made;
          r.Places.push_back(p);
          place = r.Places.end() - 1;
        }
        ++place->Count[q.Q.Type];
      }
      // A style fault without SkipBad, or no question written at all, rolls everything back. The
      // result then reports nothing written and Written stays false.
      if ((!r.Faults.empty() && !Options.SkipBad) || r.Questions == 0) {
        db.Rollback();
        r.Questions = 0;
        r.Places.clear();
        r.NewStyles.clear();
        return r;
      }
      // The index is built inside the transaction, so it is committed together with the questions.
      if (index) BuildKeywordIndex(db.Handle());
      db.Commit();
    } catch (...) {
      db.Rollback();
      throw;
    }
  }
  // An existing bank keeps its lock state. A new bank is locked only when Options.Lock asks for
  // it.
  if ((Options.Into ? wasLocked : Options.Lock) && !LockDbHeader(tmp.Path()))
    throw std::system_error(errno, std::generic_category(), "cannot lock the header of " + tmp.Path());
  tmp.Commit();
  r.Written = true;
  return r;
}

// SQLite's own words at the end of an access-layer message.
std::string SQLiteCause(const std::string& What) {
  // Returns the text after the last " : ". For example, "cannot copy x.db : disk I/O error" gives
  // "disk I/O error". A message without that separator is returned whole.
  const size_t at = What.rfind(" : ");
  return at == std::string::npos ? What : What.substr(at + 3);
}

}  // namespace

// The message says the bank was left unchanged when importing into an existing bank, and that
// nothing was written when making a new one.
std::string ImportFailureText(const std::string& Db, bool Into, int Errno, int SQLiteCode, const std::string& Cause) {
  const TWriteFailureWords words{Db, "import into " + Db,
                                 Into ? Db + " was not changed" : "nothing was written to " + Db, "import again"};
  return WriteFailureText(words, Errno, SQLiteCode, Cause);
}

// Faults from reading without SkipBad, or an empty set, return a default result with Written false
// and never touch Db. A refusal passes through as it is. Any other failure becomes a runtime_error
// worded by ImportFailureText, carrying the SQLite code or errno where there is one.
TImportResult ImportIntoBank(const std::string& Db, const TImportSet& Set, const TImportOptions& Options) {
  if (!Set.Faults.empty() && !Options.SkipBad) return {};
  if (Set.Questions.empty()) return {};
  try {
    return WriteImport(Db, Set, Options);
  } catch (const EImportRefused&) {
    throw;
  } catch (const ESQLiteException& e) {
    throw std::runtime_error(ImportFailureText(Db, Options.Into, 0, e.Code, SQLiteCause(e.what())));
  } catch (const std::system_error& e) {
    throw std::runtime_error(ImportFailureText(Db, Options.Into, e.code().value(), 0, e.what()));
  } catch (const std::exception& e) {
    throw std::runtime_error(ImportFailureText(Db, Options.Into, 0, 0, e.what()));
  }
}

std::string FormatImportReport(const TImportSet& Set, const TImportResult& R, const std::string& Db,
                               const TImportOptions& Options) {
  std::string out;
  // Adds together questions rejected while reading and checking and those rejected at writing
  // time, when no style could be found or made.
  const int rejected = Set.Rejected + R.Rejected;
  if (!R.Written) {
    if ((!Set.Faults.empty() || !R.Faults.empty()) && !Options.SkipBad)
      out += "lorvane-bank: " + std::to_string(Set.Faults.size() + R.Faults.size()) + " fault(s) in " +
             std::to_string(rejected) + " question(s); nothing written to " + Db + " (--skip-bad imports the others)\n";
    else
      out += "lorvane-bank: no question to import; nothing written to " + Db + "\n";
  } else {
    out += "lorvane-bank: " + std::to_string(R.Questions) + " question(s) imported into " + Db + "\n";
    for (const TImportPlace& p : R.Places) {
      // Each chapter gives one line, such as "  Src / Subj / Ch (new): 单选题 3, 多选题 1". Types with a
      // count of 0 are left out.
      out += "  " + p.Source + " / " + p.Subject + " / " + p.Chapter + (p.NewChapter ? " (new)" : "") + ": ";
      bool first = true;
      for (int t = 0; t < ATestStyleTypeCount; ++t) {
        if (!p.Count[t]) continue;
        out += std::string(first ? "" : ", ") + ImportTypeNames[t] + " " + std::to_string(p.Count[t]);
        first = false;
      }
      out += "\n";
    }
    for (const std::string& s : R.NewStyles) out += "  new style: " + s + "\n";
    if (rejected) out += "  left out: " + std::to_string(rejected) + " question(s) with faults (listed above)\n";
  }
  // This note is added whether or not anything was written.
  if (!Set.Unmapped.empty())
    out += "  not imported: " + std::to_string(Set.Unmapped.size()) +
           " item(s) of a kind no question type holds (listed above)\n";
  return out;
}
