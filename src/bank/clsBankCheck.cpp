// clsBankCheck: the consistency checks of a bank database.
#include "bank/clsBankCheck.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "bank/clsBankStmt.h"
#include "platform/clsPlatformFile.h"
#include "platform/clsPlatformFolders.h"
#include "shell/clsEncryptDataBase.h"
#include "shell/prg.h"
#include "shell/uEncrypt.h"
#include "storage/clsBankSchema.h"
#include "storage/clsLanDb_SQLite.h"

namespace fs = std::filesystem;

// Strips spaces, tabs, CR and LF at both ends, so "  ATEST\r\n" becomes "ATEST". An empty or
// all-blank string gives "", because find_first_not_of returns npos.
static std::string TrimText(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Lowers ASCII letters only and leaves other bytes as they are. Name comparisons are therefore
// case-blind for ASCII alone.
static std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// The checks read a temporary copy, so the bank itself is never opened or written. Its journal
// files are copied only if the main copy succeeded, and the copy's header is then unlocked. On any
// failure the copy and its journal files are removed before throwing.
TBankReadCopy::TBankReadCopy(const std::string& Source) {
  path_ = PlatformMakeUniqueFile(PlatformTempFolder() + "lorvane-check-");
  if (path_.empty()) throw std::runtime_error("cannot create a temporary copy: " + std::string(std::strerror(errno)));
  bool copied = PlatformCopyFile(Source, path_, true);
  // A write a killed program left unfinished is in the journal beside the
  // bank; the file alone is half of it. Beside the copy, SQLite rolls it back
  // there when it first reads the copy, and the bank itself stays unwritten.
  for (const char* side : {"-journal", "-wal"})
    if (copied && PlatformFileFacts(Source + side).Exists) copied = PlatformCopyFile(Source + side, path_ + side, true);
  // errno is read here, before UnlockDbHeader and the removals can overwrite it.
  const std::string why = copied ? std::string() : std::strerror(errno);
  if (!copied || !UnlockDbHeader(path_)) {
    for (const char* side : {"", "-journal", "-wal"}) PlatformRemoveFile(path_ + side);
    throw std::runtime_error(!copied ? "cannot copy " + Source + ": " + why : "cannot unlock the copy " + path_);
  }
}

// Also removes -shm, which SQLite may create beside a WAL-mode copy while reading it, although the
// constructor never copies one.
TBankReadCopy::~TBankReadCopy() {
  for (const char* side : {"", "-journal", "-wal", "-shm"}) PlatformRemoveFile(path_ + side);
}

class TBankChecker {
 public:
  TBankChecker(const std::string& file, const std::string& images, TBankFaults& faults)
      : file_(file), images_(images), faults_(faults) {}

  void Run(sqlite3* db);

 private:
  void Fault(const std::string& entry, const std::string& fault) { faults_.push_back({file_, 0, entry, fault}); }
  bool CheckSchema(sqlite3* db);
  void CheckAppInfo(sqlite3* db);
  void CheckCatalogue(sqlite3* db);
  void CheckAllTest(sqlite3* db);
  void CheckGroups(sqlite3* db);
  void CheckAnswers(sqlite3* db);
  void CheckImages(sqlite3* db);
  void CheckMarks(long long allTestID, long long imgID, const std::string& text);

  std::string file_;
  std::string images_;
  TBankFaults& faults_;
  std::map<long long, ATestStyleType> styleTypes_;  // styles of a sound type
  // A key is, for example, "12/a.png" or "12/a.png/broken". A picture named in several texts of
  // question 12 is then reported only once.
  std::set<std::string> reportedPictures_;          // "AllTestID/name"
};

bool TBankChecker::CheckSchema(sqlite3* db) {
  std::map<std::string, std::string> tables;  // lower-case name -> name
  TBankStmt t(db, "SELECT [name] FROM [sqlite_master] WHERE [type]='table'");
  while (t.Step()) tables[Lower(t.Text(0))] = t.Text(0);
  bool sound = true;
  for (const TTableDef& def : BankTables()) {
    auto it = tables.find(Lower(def.Name));
    if (it == tables.end()) {
      Fault(def.Name, "missing table");
      sound = false;
      continue;
    }
    std::set<std::string> columns;
    TBankStmt c(db, "PRAGMA table_info([" + it->second + "])");
    while (c.Step()) columns.insert(Lower(c.Text(1)));
    for (const TColumnDef& col : def.Columns) {
      // Older banks lack LastCptID; the program adds it on first use.
      if (Lower(def.Name) == "usersetting" && Lower(col.Name) == "lastcptid") continue;
      if (!columns.count(Lower(col.Name))) {
        Fault(def.Name, "missing column " + col.Name);
        sound = false;
      }
    }
  }
  return sound;
}

// Only the first row's seven columns are decoded; later rows are only counted. A column that
// decodes to invalid UTF-8 or contains a NUL is a fault. Zero rows or, say, 3 rows gives "has 3
// rows".
void TBankChecker::CheckAppInfo(sqlite3* db) {
  TBankStmt s(db,
              "SELECT [AppName],[AppEName],[AppVersion],[DbVersion],[ErrInfoUrl],[Email],[HomePage] FROM [AppInfo]");
  int rows = 0;
  static const char* const names[] = {"AppName",    "AppEName", "AppVersion", "DbVersion",
                                      "ErrInfoUrl", "Email",    "HomePage"};
  while (s.Step()) {
    if (++rows > 1) continue;
    for (int c = 0; c < 7; ++c) {
      std::string decoded = DecodeAppText(s.Text(c));
      if (!IsValidUtf8(decoded) || decoded.find('\0') != std::string::npos)
        Fault("AppInfo", std::string(names[c]) + " does not decode to text (encoded with other codec settings?)");
    }
  }
  if (rows != 1) Fault("AppInfo", "has " + std::to_string(rows) + " rows; the program needs exactly 1");
}

// A style enters styleTypes_ only if its trimmed Type matches a known name. A style of unknown
// type is reported here, and its questions later get no TableID check.
void TBankChecker::CheckCatalogue(sqlite3* db) {
  int styles = 0;
  TBankStmt s(db, "SELECT [StyleID],[Type] FROM [Style] ORDER BY [Sortid],[StyleID]");
  while (s.Step()) {
    ++styles;
    std::string type = TrimText(s.Text(1));
    bool ok = false;
    for (int t = 0; t < ATestStyleTypeCount; ++t)
      if (type == ATestStyleTypeNames[t]) styleTypes_[s.Int(0)] = static_cast<ATestStyleType>(t), ok = true;
    if (!ok)
      Fault("Style " + std::to_string(s.Int(0)),
            "Type \"" + type + "\" is none of ATEST A3TEST BTEST XTEST JDTEST TKTEST PDTEST");
  }
  if (styles > MaxBankStyles)
    Fault("Style",
          std::to_string(styles) + " styles; the score and exam dialogs hold at most " + std::to_string(MaxBankStyles));

  // The LEFT JOINs leave S.SrcID or J.SbjID null when the chapter's reference points at no row.
  TBankStmt c(db,
              "SELECT C.[CptID],C.[SrcID],C.[SbjID],S.[SrcID],J.[SbjID] FROM [Chapter] C "
              "LEFT JOIN [Source] S ON S.[SrcID]=C.[SrcID] LEFT JOIN [Subject] J ON J.[SbjID]=C.[SbjID]");
  while (c.Step()) {
    std::string entry = "Chapter " + std::to_string(c.Int(0));
    if (c.IsNull(3)) Fault(entry, "SrcID " + std::to_string(c.Int(1)) + " names no Source row");
    if (c.IsNull(4)) Fault(entry, "SbjID " + std::to_string(c.Int(2)) + " names no Subject row");
  }

  int infos = 0;
  TBankStmt i(db, "SELECT [InfoID] FROM [TestInfo] ORDER BY [InfoID]");
  while (i.Step()) {
    ++infos;
    std::string id = i.Text(0);
    // size() counts bytes, not characters.
    if (id.size() < 3) Fault("TestInfo " + id, "InfoID \"" + id + "\" is shorter than 3 characters");
  }
  if (infos > 1024) Fault("TestInfo", std::to_string(infos) + " documents; the viewer shows at most 1024");

  TBankStmt u(db, "SELECT COUNT(*) FROM [UserSetting]");
  if (u.Step() && u.Int(0) != 1) Fault("UserSetting", "has " + std::to_string(u.Int(0)) + " rows; 1 expected");
}

// First loads the keys of all seven type tables. It then checks each question's style, its TableID
// within the table of that style's type, its chapter and its own source and subject. A question on
// chapter 3/6 with SrcID/SbjID 3/5, for example, is a fault.
void TBankChecker::CheckAllTest(sqlite3* db) {
  // keyOf must stay in the order of ATestStyleTypeNames, because both are indexed by type.
  static const char* const keyOf[ATestStyleTypeCount] = {"ATestID",  "A3TestID", "BTestID", "XTestID",
                                                         "JDTestID", "TKTestID", "PDTestID"};
  std::unordered_set<long long> keys[ATestStyleTypeCount];
  for (int t = 0; t < ATestStyleTypeCount; ++t) {
    TBankStmt k(db, std::string("SELECT [") + keyOf[t] + "] FROM [" + ATestStyleTypeNames[t] + "]");
    while (k.Step()) keys[t].insert(k.Int(0));
  }
  TBankStmt a(db,
              "SELECT A.[AllTestID],A.[StyleID],A.[TableID],A.[CptID],A.[SrcID],A.[SbjID],S.[StyleID],"
              "C.[CptID],C.[SrcID],C.[SbjID],R.[SrcID],J.[SbjID] FROM [AllTest] A "
              "LEFT JOIN [Style] S ON S.[StyleID]=A.[StyleID] LEFT JOIN [Chapter] C ON C.[CptID]=A.[CptID] "
              "LEFT JOIN [Source] R ON R.[SrcID]=A.[SrcID] LEFT JOIN [Subject] J ON J.[SbjID]=A.[SbjID] "
              "ORDER BY A.[AllTestID]");
  while (a.Step()) {
    std::string entry = "AllTest " + std::to_string(a.Int(0));
    if (a.IsNull(6)) {
      Fault(entry, "StyleID " + std::to_string(a.Int(1)) + " names no Style row");
    } else {
      auto st = styleTypes_.find(a.Int(1));
      // st is end() when the Style row exists but its type was not recognised; that fault was
      // already reported in CheckCatalogue.
      if (st != styleTypes_.end() && !keys[st->second].count(a.Int(2)))
        Fault(entry, "TableID " + std::to_string(a.Int(2)) + " names no " + ATestStyleTypeNames[st->second] + " row");
    }
    if (a.IsNull(7)) {
      Fault(entry, "CptID " + std::to_string(a.Int(3)) + " names no Chapter row");
    } else if (a.Int(8) != a.Int(4) || a.Int(9) != a.Int(5)) {
      Fault(entry, "SrcID/SbjID " + std::to_string(a.Int(4)) + "/" + std::to_string(a.Int(5)) +
                       " differ from those of its chapter (" + std::to_string(a.Int(8)) + "/" +
                       std::to_string(a.Int(9)) + ")");
    }
    if (a.IsNull(10)) Fault(entry, "SrcID " + std::to_string(a.Int(4)) + " names no Source row");
    if (a.IsNull(11)) Fault(entry, "SbjID " + std::to_string(a.Int(5)) + " names no Subject row");
  }
}

// For A3TEST and BTEST there are two checks. One finds groups used by a question of that type that
// have no items. The other finds items whose parent key names no group row.
void TBankChecker::CheckGroups(sqlite3* db) {
  struct TGroupKind {
    const char* Type;
    const char* Table;
    const char* Key;
    const char* Items;
    const char* ItemKey;
    const char* Parent;
  };
  static const TGroupKind kinds[] = {{"A3TEST", "A3TEST", "A3TestID", "A3TestItem", "A3TestItemID", "A3TestID"},
                                     {"BTEST", "BTEST", "BTestID", "BTESTItem", "BTESTItemID", "BTESTID"}};
  for (const TGroupKind& k : kinds) {
    std::string T = k.Table, Key = k.Key, I = k.Items, P = k.Parent;
    // TRIM here matches TrimText in CheckCatalogue, so padded Type values still count.
    TBankStmt empty(db,
                    "SELECT A.[AllTestID],A.[TableID] FROM [AllTest] A INNER JOIN [Style] S ON "
                    "S.[StyleID]=A.[StyleID] INNER JOIN [" +
                        T + "] G ON G.[" + Key +
                        "]=A.[TableID] "
                        "WHERE TRIM(S.[Type])='" +
                        k.Type + "' AND NOT EXISTS (SELECT 1 FROM [" + I + "] I WHERE I.[" + P + "]=G.[" + Key +
                        "]) ORDER BY A.[AllTestID]");
    while (empty.Step())
      Fault("AllTest " + std::to_string(empty.Int(0)),
            std::string(k.Type) + " group " + std::to_string(empty.Int(1)) + " has no items");
    TBankStmt orphan(db, "SELECT I.[" + std::string(k.ItemKey) + "],I.[" + P + "] FROM [" + I +
                             "] I WHERE NOT EXISTS "
                             "(SELECT 1 FROM [" +
                             T + "] G WHERE G.[" + Key + "]=I.[" + P + "])");
    while (orphan.Step())
      Fault(I + " " + std::to_string(orphan.Int(0)),
            P + " " + std::to_string(orphan.Int(1)) + " names no " + T + " row");
  }
}

// Each query gives AllTestID, Answer and then the option columns, and the item queries add the
// item's ID in column 8. Options beyond k.Options stay empty. AnswerLetterFault judges the answer,
// and an empty result means no fault.
void TBankChecker::CheckAnswers(sqlite3* db) {
  // Choice answers that no page could ever score right.
  struct TAnswerKind {
    const char* SQL;
    int Options;  // number of option columns after AllTestID, Answer
    bool Multiple;
    char Last;
    bool Shared;
    const char* Type;
  };
  static const TAnswerKind kinds[] = {
      {"SELECT A.[AllTestID],B.[Answer],B.[A],B.[B],B.[C],B.[D],B.[E],B.[F] FROM [AllTest] A INNER JOIN [Style] S "
       "ON S.[StyleID]=A.[StyleID] INNER JOIN [ATEST] B ON B.[ATestID]=A.[TableID] WHERE TRIM(S.[Type])='ATEST'",
       6, false, 'F', false, "ATEST"},
      {"SELECT A.[AllTestID],B.[Answer],B.[A],B.[B],B.[C],B.[D],B.[E],B.[F] FROM [AllTest] A INNER JOIN [Style] S "
       "ON S.[StyleID]=A.[StyleID] INNER JOIN [XTEST] B ON B.[XTestID]=A.[TableID] WHERE TRIM(S.[Type])='XTEST'",
       6, true, 'F', false, "XTEST"},
      {"SELECT A.[AllTestID],B.[Answer],B.[A],B.[B] FROM [AllTest] A INNER JOIN [Style] S "
       "ON S.[StyleID]=A.[StyleID] INNER JOIN [PDTEST] B ON B.[PDTestID]=A.[TableID] WHERE TRIM(S.[Type])='PDTEST'",
       2, false, 'B', false, "PDTEST"},
      {"SELECT A.[AllTestID],I.[Answer],I.[A],I.[B],I.[C],I.[D],I.[E],I.[F],I.[A3TestItemID] FROM [AllTest] A "
       "INNER JOIN [Style] S ON S.[StyleID]=A.[StyleID] INNER JOIN [A3TestItem] I ON I.[A3TestID]=A.[TableID] "
       "WHERE TRIM(S.[Type])='A3TEST' ORDER BY A.[AllTestID],I.[ItemOrder]",
       6, true, 'F', false, "A3TestItem"},
      {"SELECT A.[AllTestID],I.[Answer],G.[A],G.[B],G.[C],G.[D],G.[E],G.[F],I.[BTESTItemID] FROM [AllTest] A "
       "INNER JOIN [Style] S ON S.[StyleID]=A.[StyleID] INNER JOIN [BTEST] G ON G.[BTestID]=A.[TableID] "
       "INNER JOIN [BTESTItem] I ON I.[BTESTID]=G.[BTestID] WHERE TRIM(S.[Type])='BTEST' "
       "ORDER BY A.[AllTestID],I.[ItemOrder]",
       6, false, 'E', true, "BTESTItem"},
  };
  for (const TAnswerKind& k : kinds) {
    TBankStmt s(db, k.SQL);
    while (s.Step()) {
      std::string options[BankOptionCount];
      for (int o = 0; o < k.Options; ++o) options[o] = TrimText(s.Text(2 + o));
      std::string fault = AnswerLetterFault(TrimText(s.Text(1)), options, k.Multiple, k.Last, k.Shared);
      if (fault.empty()) continue;
      std::string entry = "AllTest " + std::to_string(s.Int(0));
      // Item rows name their item as well, for example "AllTest 40 (A3TestItem 7)".
      if (k.Options == 6 && (std::strcmp(k.Type, "A3TestItem") == 0 || std::strcmp(k.Type, "BTESTItem") == 0))
        entry += " (" + std::string(k.Type) + " " + std::to_string(s.Int(8)) + ")";
      Fault(entry, fault);
    }
  }
}

// A broken mark, a mark on a question with ImgID 0 or less, and a name with a '/' or with no
// regular file under images_ are each reported once per question and name.
void TBankChecker::CheckMarks(long long allTestID, long long imgID, const std::string& text) {
  for (const TImageMark& m : FindImageMarks(text)) {
    std::string key = std::to_string(allTestID) + "/" + m.Name + (m.Broken ? "/broken" : "");
    if (!reportedPictures_.insert(key).second) continue;
    std::string entry = "AllTest " + std::to_string(allTestID);
    if (m.Broken) {
      Fault(entry, "\"." + m.Name + "]\" without its \"[\" in the 100 bytes before it");
      continue;
    }
    if (imgID <= 0) {
      Fault(entry, "image mark [" + m.Name + "] with ImgID 0: the page shows the mark as text");
      continue;
    }
    std::error_code ec;
    if (m.Name.find('/') != std::string::npos || !fs::is_regular_file(PlatformPath(images_) / PlatformPath(m.Name), ec))
      Fault(entry, "picture " + m.Name + " not found in " + images_);
  }
}

// Each query joins one text-bearing table with B.*, so every column of that row is scanned. A3TEST
// and BTEST get one query for the group and one for its items, and explanations are reached
// through EplID.
void TBankChecker::CheckImages(sqlite3* db) {
  // Every text a page of the question shows, with the question's ImgID.
  std::vector<std::string> queries;
  auto typed = [](const char* type, const std::string& join) {
    return std::string(
               "SELECT A.[AllTestID],A.[ImgID],B.* FROM [AllTest] A INNER JOIN [Style] S ON "
               "S.[StyleID]=A.[StyleID] ") +
           join + " WHERE TRIM(S.[Type])='" + type + "'";
  };
  queries.push_back(typed("ATEST", "INNER JOIN [ATEST] B ON B.[ATestID]=A.[TableID]"));
  queries.push_back(typed("XTEST", "INNER JOIN [XTEST] B ON B.[XTestID]=A.[TableID]"));
  queries.push_back(typed("PDTEST", "INNER JOIN [PDTEST] B ON B.[PDTestID]=A.[TableID]"));
  queries.push_back(typed("JDTEST", "INNER JOIN [JDTEST] B ON B.[JDTestID]=A.[TableID]"));
  queries.push_back(typed("TKTEST", "INNER JOIN [TKTEST] B ON B.[TKTestID]=A.[TableID]"));
  queries.push_back(typed("A3TEST", "INNER JOIN [A3TEST] B ON B.[A3TestID]=A.[TableID]"));
  queries.push_back(typed("A3TEST", "INNER JOIN [A3TestItem] B ON B.[A3TestID]=A.[TableID]"));
  queries.push_back(typed("BTEST", "INNER JOIN [BTEST] B ON B.[BTestID]=A.[TableID]"));
  queries.push_back(typed("BTEST", "INNER JOIN [BTESTItem] B ON B.[BTESTID]=A.[TableID]"));
  queries.push_back(
      "SELECT A.[AllTestID],A.[ImgID],B.[Explain] FROM [AllTest] A INNER JOIN [Explain] B "
      "ON B.[EplID]=A.[EplID]");
  for (const std::string& sql : queries) {
    TBankStmt s(db, sql);
    while (s.Step()) {
      // Starts at column 2, skipping AllTestID and ImgID. Only texts containing ".gif]", ".jpg]"
      // or ".png]" are searched for marks.
      for (int c = 2; c < s.Columns(); ++c) {
        if (s.IsNull(c)) continue;
        std::string text = s.Text(c);
        if (text.find(".gif]") != std::string::npos || text.find(".jpg]") != std::string::npos ||
            text.find(".png]") != std::string::npos)
          CheckMarks(s.Int(0), s.Int(1), text);
      }
    }
  }
}

void TBankChecker::Run(sqlite3* db) {
  // CheckCatalogue must run before CheckAllTest, which reads the styleTypes_ it fills.
  if (!CheckSchema(db)) return;  // the other checks would only fail on the same gaps
  CheckAppInfo(db);
  CheckCatalogue(db);
  CheckAllTest(db);
  CheckGroups(db);
  CheckAnswers(db);
  CheckImages(db);
}

// A missing file, or a header shorter than 16 bytes or matching neither header, gives a single
// fault and no further checks. Any exception from copying, opening or a query becomes one more
// fault, and the faults found before it stay.
TBankFaults CheckBank(const std::string& DbFile, const TBankCheckOptions& Options) {
  TBankFaults faults;
  std::error_code ec;
  if (!fs::is_regular_file(PlatformPath(DbFile), ec)) {
    faults.push_back({DbFile, 0, "", "file not found"});
    return faults;
  }
  unsigned char header[16] = {};
  {
    std::ifstream in(PlatformPath(DbFile), std::ios::binary);
    in.read(reinterpret_cast<char*>(header), 16);
    if (in.gcount() != 16 ||
        (std::memcmp(header, StandardDbHeader, 16) != 0 && std::memcmp(header, LockedDbHeader, 16) != 0)) {
      faults.push_back({DbFile, 0, "", "neither an SQLite database nor a locked bank"});
      return faults;
    }
  }
  std::string images = Options.ImagesDir;
  // Without --images, pictures are looked up in Menu/TestImages beside the DB's folder:
  // /x/Data/bank.db gives /x/Menu/TestImages.
  if (images.empty()) {
    fs::path dataDir = fs::absolute(PlatformPath(DbFile), ec).parent_path();
    images = PlatformPathText((dataDir.parent_path() / "Menu" / "TestImages").lexically_normal());
  }
  try {
    TBankReadCopy copy(DbFile);
    // db is declared after copy, so the database is closed before the copy's destructor removes
    // the files.
    TLanDb_SQLite db(copy.Path());
    TBankChecker checker(DbFile, images, faults);
    checker.Run(db.Handle());
  } catch (const std::exception& e) {
    faults.push_back({DbFile, 0, "", e.what()});
  }
  return faults;
}
