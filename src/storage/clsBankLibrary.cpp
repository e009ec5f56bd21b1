// clsBankLibrary: owns the library of banks — the files in Data/Banks, the
// record Data/Library.json (the bank in use, each bank's last use and its
// facts), and the switch of the running program from one bank to another.
// A bank file is only ever moved, never deleted; the record is only ever
// replaced whole.
#include "storage/clsBankLibrary.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/clsPlatformFile.h"
#include "platform/clsPlatformProcess.h"
#include "shell/clsEncryptDataBase.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "shell/uEncrypt.h"
#include "storage/clsAppInfo.h"
#include "storage/clsAutoBackup.h"
#include "storage/clsBankHealth.h"
#include "storage/clsBankSchema.h"
#include "storage/clsInstallation.h"
#include "storage/clsLanDb_SQLite.h"
#include "storage/clsLearnerDataVersion.h"
#include "storage/clsTestStyle.h"
#include "storage/clsTestSubject.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

const char* const kDemo = "Maindb.db";
const char* const kBanks = "Banks/";
const char* const kRemoved = "Banks/Removed/";
const char* const kExt = ".db";
// "-yyyymmdd-hhnnss" after the name of a removed bank.
constexpr size_t kStampLength = 16;

bool PathExists(const std::string& Path) { return PlatformFileFacts(Path, false).Exists; }

bool EndsWith(const std::string& Text, const std::string& End) {
  return Text.size() >= End.size() && Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}

std::string Stem(const std::string& FileName) {
  std::string name = ExtractFileName(FileName);
  if (EndsWith(name, kExt)) name.resize(name.size() - std::strlen(kExt));
  return name;
}

size_t Utf8Length(const std::string& Text) {
  size_t n = 0;
  for (unsigned char c : Text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// One row of a query of one column, as texts.
std::vector<std::string> Column(sqlite3* Db, const char* Sql) {
  // Despite its name it collects the first column of every row the query yields, with NULL as "".
  // A prepare or step error becomes std::runtime_error carrying SQLite's message, which
  // ReadBankFacts turns into its Fault.
  std::vector<std::string> out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(Db, Sql, -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(Db));
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    out.push_back(t ? reinterpret_cast<const char*>(t) : "");
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(Db));
  return out;
}

// Turns the stamp of a removed bank into sortable display text: "12345678-123456" gives
// "1234-56-78 12:34:56". Any other shape gives "", and Removed then skips that file.
std::string MomentOfStamp(const std::string& Stamp) {
  // yyyymmdd-hhnnss
  if (Stamp.size() != 15 || Stamp[8] != '-') return std::string();
  for (size_t i = 0; i < Stamp.size(); ++i)
    if (i != 8 && (Stamp[i] < '0' || Stamp[i] > '9')) return std::string();
  return Stamp.substr(0, 4) + "-" + Stamp.substr(4, 2) + "-" + Stamp.substr(6, 2) + " " + Stamp.substr(9, 2) + ":" +
         Stamp.substr(11, 2) + ":" + Stamp.substr(13, 2);
}

// Lists the regular files in Dir that end in ".db" and do not start with '.', as full paths sorted
// by text. Dir must end with '/'. A missing or unreadable folder gives an empty list.
std::vector<std::string> BankFilesIn(const std::string& Dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::directory_iterator(PlatformPath(Dir), ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = PlatformPathText(it->path().filename());
    if (!EndsWith(name, kExt) || name[0] == '.') continue;
    std::error_code e2;
    if (!it->is_regular_file(e2)) continue;
    out.push_back(Dir + name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A plain rename: the bank keeps its identity and is never copied and then deleted. Failure is
// reported only as false.
bool MovePath(const std::string& From, const std::string& To) {
  std::error_code ec;
  fs::rename(PlatformPath(From), PlatformPath(To), ec);
  return !ec;
}

// Library.json as read: its object, and why it could not be used.
struct TRecord {
  // Starts as an empty object, so a missing or damaged Library.json still gives callers a record
  // they can use.
  json Data = json::object();
  // Empty when the record is usable. Otherwise the file exists but could not be read or parsed,
  // and writers move it aside first or leave it untouched.
  std::string Fault;
};

// A missing file is no fault: it yields {"banks":{}}, and the first write creates the file.
// Parsing never throws. A non-string "current" is dropped and a non-object "banks" is replaced, so
// later value() and EntryOf calls meet the types they expect.
TRecord ReadRecord(const std::string& File) {
  TRecord r;
  r.Data["banks"] = json::object();
  if (!PathExists(File)) return r;
  std::string text;
  try {
    text = LoadFileBytes(File);
  } catch (const std::exception& e) {
    r.Fault = e.what();
    return r;
  }
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    r.Fault = "内容不是有效的题库列表";
    return r;
  }
  if (j.contains("current") && !j["current"].is_string()) j.erase("current");
  if (!j.contains("banks") || !j["banks"].is_object()) j["banks"] = json::object();
  r.Data = std::move(j);
  return r;
}

}  // namespace

// Loads the whole file and deserializes a copy, so SQLite never opens the file on disk and no
// journal beside it is touched. A failure after deserializing sets Questions to -1 and clears
// Subjects as well as setting Fault.
TBankFacts ReadBankFacts(const std::string& FileName) {
  TBankFacts f;
  std::string bytes;
  try {
    bytes = LoadFileBytes(FileName);
  } catch (const std::exception&) {
    f.Fault = "无法读取文件";
    return f;
  }
  // 100 bytes is the size of an SQLite database header; anything shorter cannot hold a bank.
  if (bytes.size() < 100) {
    f.Fault = "文件太小，不是题库";
    return f;
  }
  // A bank no program works on carries the locked header: the copy in
  // memory gets the standard one, so that SQLite reads it.
  if (std::memcmp(bytes.data(), LockedDbHeader, 16) == 0) std::memcpy(bytes.data(), StandardDbHeader, 16);
  if (std::memcmp(bytes.data(), StandardDbHeader, 16) != 0) {
    f.Fault = "文件不是题库";
    return f;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    f.Fault = "无法打开";
    return f;
  }
  // The image must come from sqlite3_malloc64, because FREEONCLOSE hands it to SQLite, which frees
  // it at sqlite3_close.
  unsigned char* image = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
  if (!image) {
    sqlite3_close(db);
    f.Fault = "内存不足";
    return f;
  }
  std::memcpy(image, bytes.data(), bytes.size());
  // Size and buffer size are equal and the database is read-only, so the image can neither grow
  // nor be written.
  const int rc = sqlite3_deserialize(db, "main", image, static_cast<sqlite3_int64>(bytes.size()),
                                     static_cast<sqlite3_int64>(bytes.size()),
                                     SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
  try {
    if (rc != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    const std::vector<std::string> names = Column(db, "SELECT [AppName] FROM [AppInfo] LIMIT 1");
    if (!names.empty()) f.AppName = Trim(DecodeAppText(names.front()));
    // COUNT(*) yields exactly one row, so front() has an element; text that is not a number falls
    // back to 0.
    f.Questions = StrToIntDef(Column(db, "SELECT COUNT(*) FROM [AllTest]").front(), 0);
    // Rows whose Enabled reads FALSE or 0 are left out. A NULL Enabled drops the row too, because
    // NOT IN on NULL is not true.
    f.Subjects = Column(db,
                        "SELECT [Subject] FROM [Subject] WHERE UPPER(TRIM(CAST([Enabled] AS TEXT))) NOT IN "
                        "('FALSE','0') ORDER BY [SortID],[SbjID]");
  } catch (const std::exception& e) {
    f.Questions = -1;
    f.Subjects.clear();
    f.Fault = std::string("无法读取：") + e.what();
  }
  sqlite3_close(db);
  return f;
}

// The name is trimmed, then the checks run in a fixed order and the first fault found is returned.
// "" means the name can serve as a file name.
std::string BankNameFault(const std::string& Name_) {
  const std::string name = Trim(Name_);
  if (name.empty()) return "请输入题库的名称。";
  if (!IsValidUtf8(name)) return "题库名称中有无法识别的字符。";
  // Counts characters, not bytes: a name of MaxNameLength Chinese characters passes, though it
  // takes three times as many bytes.
  if (Utf8Length(name) > TBankLibrary::MaxNameLength)
    return Format("题库名称太长：最多%d个字，现在是%d个字。", static_cast<int>(TBankLibrary::MaxNameLength),
                  static_cast<int>(Utf8Length(name)));
  // Every byte of a multi-byte UTF-8 character is 0x80 or more, so only ASCII control bytes and
  // the listed punctuation can match here.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return "题库名称中不能有控制字符（如换行、制表符）。";
    if (std::strchr("/\\:*?\"<>|", static_cast<char>(c)))
      return Format("题库名称中不能有字符 %c ；这些字符不能用：/ \\ : * ? \" < > |", static_cast<char>(c));
  }
  if (name.back() == '.') return "题库名称不能以“.”结尾。";
  if (name[0] == '.') return "题库名称不能以“.”开头。";
  // Windows keeps these for devices, with or without an extension.
  const std::string base = UpperCase(name.substr(0, name.find('.')));
  static const char* const Devices[] = {"CON", "PRN", "AUX", "NUL"};
  bool device = std::any_of(std::begin(Devices), std::end(Devices), [&](const char* d) { return base == d; });
  // Matches exactly four characters ending in a digit 1–9, so "COM1" and "lpt9" are refused while
  // "COM0" and "COM10" pass.
  if (base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) && base[3] >= '1' && base[3] <= '9')
    device = true;
  if (device) return "“" + name + "”是系统保留的名称，不能用作题库名称。";
  return std::string();
}

// Home gets a trailing delimiter, so every path below is built by plain concatenation.
TBankLibrary::TBankLibrary(const std::string& Home) : home_(IncludeTrailingPathDelimiter(Home)) {}

std::string TBankLibrary::DemoFile() const { return home_ + "Data/" + kDemo; }
std::string TBankLibrary::BanksFolder() const { return home_ + "Data/" + kBanks; }
std::string TBankLibrary::RemovedFolder() const { return home_ + "Data/" + kRemoved; }
std::string TBankLibrary::LibraryFile() const { return home_ + "Data/Library.json"; }

namespace {

// The key of a bank in Library.json: its path below Data/, with "/".
std::string KeyOf(const std::string& Home, const std::string& FileName) {
  // <home>Data/Banks/Math.db gives "Banks/Math.db", and the demo gives "Maindb.db". A path outside
  // Data/ gives "", which RecordUse and RefreshFacts treat as not in the library.
  const std::string data = Home + "Data/";
  if (FileName.compare(0, data.size(), data) == 0) return FileName.substr(data.size());
  return std::string();
}

// Writes the whole record to File + ".part" and then replaces File with it, so a reader sees
// either the old record or the new one, never half of one. Either failure removes the part file
// and throws EBankLibrary.
void WriteRecord(const std::string& File, const json& Data) {
  const std::string part = File + ".part";
  try {
    SaveTextFile(Data.dump(2) + "\n", part);
  } catch (const std::exception&) {
    PlatformRemoveFile(part);
    throw EBankLibrary("无法写入题库列表文件 " + File + "（" + FileErrorText(errno) + "）。");
  }
  if (!PlatformReplaceFile(part, File)) {
    // errno is taken before PlatformRemoveFile can change it, so the message names the failed
    // replace.
    const int err = errno;
    PlatformRemoveFile(part);
    throw EBankLibrary("无法写入题库列表文件 " + File + "（" + FileErrorText(err) + "）。");
  }
}

// A damaged record is kept aside before it is replaced: it is the learner's.
void KeepDamagedRecord(const std::string& File) {
  // The second-resolution stamp keeps several damaged records apart; the caller writes a fresh
  // record right after.
  const std::string aside = ExtractFilePath(File) + "Library-damaged-" + Stamp() + ".json";
  MovePath(File, aside);
}

// Returns a reference into Data so callers can assign fields directly. A missing key gets {}, and
// a non-object value is replaced.
json& EntryOf(json& Data, const std::string& Key) {
  json& banks = Data["banks"];
  if (!banks.is_object()) banks = json::object();
  if (!banks.contains(Key) || !banks[Key].is_object()) banks[Key] = json::object();
  return banks[Key];
}

// The facts of FileName, from the record while the file is as recorded, else
// read now and put into the record (Changed tells the caller to write it).
TBankFacts FactsOf(json& Entry, const std::string& FileName, bool& Changed) {
  // The recorded facts are reused only when both size and time match the file now and "questions"
  // is there; the -1 defaults make a missing size or time never match. Only a read without a fault
  // is recorded, so a damaged bank is read again on every call. Changed is only ever set, never
  // cleared.
  const TPlatformFileFacts file = PlatformFileFacts(FileName);
  TBankFacts f;
  if (Entry.value("size", -1LL) == file.Size && Entry.value("time", -1LL) == file.Modified &&
      Entry.contains("questions")) {
    f.AppName = Entry.value("appName", std::string());
    f.Questions = Entry.value("questions", -1);
    if (Entry.contains("subjects") && Entry["subjects"].is_array())
      for (const json& s : Entry["subjects"])
        if (s.is_string()) f.Subjects.push_back(s.get<std::string>());
    return f;
  }
  f = ReadBankFacts(FileName);
  if (f.Fault.empty()) {
    Entry["size"] = file.Size;
    Entry["time"] = file.Modified;
    Entry["appName"] = f.AppName;
    Entry["questions"] = f.Questions;
    Entry["subjects"] = f.Subjects;
    Changed = true;
  }
  return f;
}

}  // namespace

bool TBankLibrary::InLibrary(const std::string& FileName) const {
  // Data/Banks/Math.db is in the library, but Data/Banks/Removed/Math-12345678-123456.db is not,
  // because a '/' follows the Banks/ prefix.
  if (FileName == DemoFile()) return true;
  const std::string banks = BanksFolder();
  return FileName.size() > banks.size() && FileName.compare(0, banks.size(), banks) == 0 &&
         FileName.find('/', banks.size()) == std::string::npos && EndsWith(FileName, kExt);
}

// The demo comes first if it exists, then the files of Banks/ in sorted order. InUse is compared
// as a full path. LastUsed stays "" for a bank never opened.
std::vector<TBankEntry> TBankLibrary::Banks(const std::string& InUse) {
  TRecord record = ReadRecord(LibraryFile());
  bool changed = false;
  std::vector<TBankEntry> out;
  std::vector<std::string> files;
  if (FileExists(DemoFile())) files.push_back(DemoFile());
  for (const std::string& f : BankFilesIn(BanksFolder())) files.push_back(f);
  for (const std::string& file : files) {
    TBankEntry e;
    e.FileName = file;
    e.Demo = file == DemoFile();
    e.InUse = file == InUse;
    json& entry = EntryOf(record.Data, KeyOf(home_, file));
    const TBankFacts f = FactsOf(entry, file, changed);
    e.Questions = f.Questions;
    e.Subjects = f.Subjects;
    e.Fault = f.Fault;
    // The demo is named by its AppInfo name or a fixed fallback; any other bank by its file name
    // without ".db", so renaming the file renames the bank.
    e.Name = e.Demo ? (f.AppName.empty() ? std::string("示例题库") : f.AppName) : Stem(file);
    e.LastUsed = entry.value("lastUsed", std::string());
    out.push_back(std::move(e));
  }
  // Facts are a convenience: a record that cannot be written is read again next time.
  if (changed && record.Fault.empty()) {
    try {
      WriteRecord(LibraryFile(), record.Data);
    } catch (const EBankLibrary&) {
    }
  }
  return out;
}

// Only files named <name>-yyyymmdd-hhnnss.db are listed. For the stem "Math-12345678-123456" (20
// characters), the '-' sits at 20-16=4, giving the name "Math".
std::vector<TRemovedBank> TBankLibrary::Removed() const {
  std::vector<TRemovedBank> out;
  for (const std::string& file : BankFilesIn(RemovedFolder())) {
    const std::string stem = Stem(file);
    if (stem.size() <= kStampLength || stem[stem.size() - kStampLength] != '-') continue;
    const std::string moment = MomentOfStamp(stem.substr(stem.size() - kStampLength + 1));
    if (moment.empty()) continue;
    out.push_back({stem.substr(0, stem.size() - kStampLength), file, moment});
  }
  // The moment text has a fixed width, so comparing it as text orders by time: newest first, with
  // ties broken by name.
  std::sort(out.begin(), out.end(), [](const TRemovedBank& A, const TRemovedBank& B) {
    return A.Moment != B.Moment ? A.Moment > B.Moment : A.Name < B.Name;
  });
  return out;
}

// Ignores letter case and surrounding spaces. Banks/ is searched before the demo, so a bank
// sharing the demo's AppName shadows it. The demo also answers to "maindb" and its fallback name.
// Facts read here are not written back.
std::string TBankLibrary::FileOf(const std::string& Name) {
  const std::string wanted = LowerCase(Trim(Name));
  if (wanted.empty()) return std::string();
  for (const std::string& f : BankFilesIn(BanksFolder()))
    if (LowerCase(Stem(f)) == wanted) return f;
  if (FileExists(DemoFile())) {
    TRecord record = ReadRecord(LibraryFile());
    bool changed = false;
    const TBankFacts f = FactsOf(EntryOf(record.Data, kDemo), DemoFile(), changed);
    if (LowerCase(f.AppName) == wanted || wanted == "maindb" || wanted == "示例题库") return DemoFile();
  }
  return std::string();
}

// Always returns a file to open. It is the demo when the record is damaged, has no "current",
// names the demo, or names a file that is gone or outside the library; Note explains the damaged
// and missing cases.
std::string TBankLibrary::ChosenFile(std::string& Note) const {
  Note.clear();
  const TRecord record = ReadRecord(LibraryFile());
  if (!record.Fault.empty()) {
    Note = "题库列表文件 " + LibraryFile() + " 已损坏（" + record.Fault +
           "），本次打开示例题库；它会被重新建立，原文件改名保留。";
    return DemoFile();
  }
  const std::string key = record.Data.value("current", std::string());
  if (key.empty() || key == kDemo) return DemoFile();
  const std::string file = home_ + "Data/" + key;
  // A key containing ".." is refused before it is joined to Data/, so the record cannot point
  // outside the library.
  if (key.find("..") != std::string::npos || !InLibrary(file) || !FileExists(file)) {
    Note = "上次使用的题库文件 " + file + " 已经不在了，本次打开示例题库。";
    return DemoFile();
  }
  return file;
}

// Throws EBankLibrary when the record cannot be written. A damaged record is moved aside first,
// and a fresh record holding this bank takes its place.
void TBankLibrary::RecordUse(const std::string& FileName, bool Remember) {
  const std::string key = KeyOf(home_, FileName);
  if (!InLibrary(FileName) || key.empty()) return;
  TRecord record = ReadRecord(LibraryFile());
  if (!record.Fault.empty()) KeepDamagedRecord(LibraryFile());
  json& entry = EntryOf(record.Data, key);
  entry["lastUsed"] = FormatDateTimeText(Now());
  bool changed = false;
  // Erasing "size" makes FactsOf's size test fail, so the bank just opened is read afresh even if
  // its size and time look unchanged.
  entry.erase("size");  // read again: the facts of the bank just opened
  FactsOf(entry, FileName, changed);
  // Without Remember, the last use and facts are still recorded, but "current" is left alone.
  if (Remember) record.Data["current"] = key;
  WriteRecord(LibraryFile(), record.Data);
}

// Renews the cached facts of one bank the way RecordUse does, without touching lastUsed or
// current.
void TBankLibrary::RefreshFacts(const std::string& FileName) {
  const std::string key = KeyOf(home_, FileName);
  if (!InLibrary(FileName) || key.empty()) return;
  TRecord record = ReadRecord(LibraryFile());
  if (!record.Fault.empty()) KeepDamagedRecord(LibraryFile());
  json& entry = EntryOf(record.Data, key);
  entry.erase("size");
  bool changed = false;
  FactsOf(entry, FileName, changed);
  WriteRecord(LibraryFile(), record.Data);
}

namespace {

// Why Name cannot be given to a bank now: its own fault, or another bank's.
std::string NameTakenBy(TBankLibrary& Library, const std::string& Name, const std::string& Except) {
  // Except lets a bank keep a name it already answers to, as in a rename that only changes letter
  // case.
  const std::string taken = Library.FileOf(Name);
  if (!taken.empty() && taken != Except) return "已经有名为“" + Trim(Name) + "”的题库了，请换一个名称。";
  return std::string();
}

// Success is judged by whether the folder exists afterward, so a folder that was already there
// passes.
void MakeFolder(const std::string& Dir) {
  std::error_code ec;
  fs::create_directories(PlatformPath(Dir), ec);
  if (!DirectoryExists(Dir)) throw EBankLibrary("无法建立文件夹 " + Dir + "（" + FileErrorText(ec.value()) + "）。");
}

}  // namespace

// The bank is built in a part file and moved into place only once it is complete and locked, so a
// half-made bank never appears under the learner's name.
std::string TBankLibrary::Create(const std::string& Name_) {
  const std::string name = Trim(Name_);
  if (const std::string fault = BankNameFault(name); !fault.empty()) throw EBankLibrary(fault);
  if (const std::string fault = NameTakenBy(*this, name, ""); !fault.empty()) throw EBankLibrary(fault);
  MakeFolder(BanksFolder());
  const std::string target = BanksFolder() + name + kExt;
  // The process id keeps two running programs from sharing a part file; the leading '.' and the
  // missing ".db" keep BankFilesIn from listing it.
  const std::string part = BanksFolder() + ".new-" + std::to_string(PlatformProcessId()) + ".part";
  PlatformRemoveFile(part);
  try {
    {
      // The connection closes at the end of this block, before its journal is removed and the
      // header is locked.
      CreateBankFile(part);
      TLanDb_SQLite db(part);
      db.ExecSQLParams(
          "INSERT INTO [AppInfo] ([AppName],[AppEName],[AppVersion],[DbVersion],[ErrInfoUrl],[Email],[HomePage]) "
          "VALUES (?,?,?,?,?,?,?);",
          {EncodeAppText("知行题苑·自编题库"), EncodeAppText("Lorvane"), EncodeAppText("1.0"), EncodeAppText("1.0"),
           EncodeAppText(""), EncodeAppText(""), EncodeAppText("")});
    }
    PlatformRemoveFile(part + "-journal");
    if (!LockDbHeader(part)) throw EBankLibrary("无法写入 " + part + "（" + FileErrorText(errno) + "）。");
    PlatformSyncFile(part);
  } catch (const EBankLibrary&) {
    PlatformRemoveFile(part);
    throw;
  } catch (const std::exception& e) {
    PlatformRemoveFile(part);
    throw EBankLibrary("无法建立题库文件 " + target + "：" + e.what());
  }
  // Taken meanwhile (another program): never replaced.
  if (PathExists(target) || !MovePath(part, target)) {
    const int err = errno;
    PlatformRemoveFile(part);
    throw EBankLibrary("无法建立题库文件 " + target + "（" +
                       (PathExists(target) ? "文件已经存在" : FileErrorText(err)) + "）。");
  }
  // Syncing the folder makes the rename itself durable.
  PlatformSyncFolder(BanksFolder());
  return target;
}

// The demo cannot be renamed. A name equal to the current stem returns FileName with nothing
// moved.
std::string TBankLibrary::Rename(const std::string& FileName, const std::string& NewName_) {
  if (FileName == DemoFile()) throw EBankLibrary("示例题库的名称由题库自带，不能更改。");
  if (!InLibrary(FileName) || !FileExists(FileName)) throw EBankLibrary("找不到题库文件 " + FileName + "。");
  const std::string name = Trim(NewName_);
  if (const std::string fault = BankNameFault(name); !fault.empty()) throw EBankLibrary(fault);
  if (name == Stem(FileName)) return FileName;
  if (const std::string fault = NameTakenBy(*this, name, FileName); !fault.empty()) throw EBankLibrary(fault);
  const std::string target = BanksFolder() + name + kExt;
  // Only the letter case changes: the file is the same one on some systems.
  if (PathExists(target) && !PlatformSameFile(target, FileName))
    throw EBankLibrary("已经有名为“" + name + "”的文件了，请换一个名称。");
  if (!MovePath(FileName, target))
    throw EBankLibrary("无法给题库文件改名：" + FileName + "（" + FileErrorText(errno) + "）。");
  // The backups follow; when that fails they stay where they are, still the
  // learner's, and the new name starts a folder of its own.
  const std::string oldBackups = AutoBackupDir(FileName);
  // Backups move only when the new name has no backup folder yet, so an existing folder is never
  // merged into or replaced.
  if (DirectoryExists(oldBackups) && !PathExists(AutoBackupDir(target))) MovePath(oldBackups, AutoBackupDir(target));

  // The record entry moves under the new key, and "current" follows it. With a damaged record,
  // neither changes.
  TRecord record = ReadRecord(LibraryFile());
  if (record.Fault.empty()) {
    const std::string oldKey = KeyOf(home_, FileName), newKey = KeyOf(home_, target);
    json& banks = record.Data["banks"];
    if (banks.contains(oldKey)) {
      banks[newKey] = banks[oldKey];
      banks.erase(oldKey);
    }
    if (record.Data.value("current", std::string()) == oldKey) record.Data["current"] = newKey;
    try {
      WriteRecord(LibraryFile(), record.Data);
    } catch (const EBankLibrary&) {
      // The bank has its new name; only its last use is forgotten.
    }
  }
  return target;
}

// Moves the bank to Removed/ as <name>-<stamp>.db and returns that path. The demo is refused.
std::string TBankLibrary::Remove(const std::string& FileName) {
  if (FileName == DemoFile()) throw EBankLibrary("示例题库不能删除。");
  if (!InLibrary(FileName) || !FileExists(FileName)) throw EBankLibrary("找不到题库文件 " + FileName + "。");
  MakeFolder(RemovedFolder());
  const std::string kept = RemovedFolder() + Stem(FileName) + "-" + Stamp() + kExt;
  // The stamp has one-second resolution, so a second removal of the same name within that second
  // would collide; it is refused rather than replacing the first.
  if (PathExists(kept)) throw EBankLibrary("题库刚刚删除过一次，请稍等一秒钟再试。");
  // The header is locked before the move, so the kept file is a bank no program works on and comes
  // back locked from Restore.
  if (!BankHeaderLocked(FileName)) LockDbHeader(FileName);
  if (!MovePath(FileName, kept))
    throw EBankLibrary("无法移走题库文件 " + FileName + "（" + FileErrorText(errno) + "）。");
  const std::string oldBackups = AutoBackupDir(FileName);
  if (DirectoryExists(oldBackups)) {
    // AutoBackupDir(kept) lies below Removed/, so its parent is made first for the move to
    // succeed.
    MakeFolder(ExtractFilePath(AutoBackupDir(kept)));
    MovePath(oldBackups, AutoBackupDir(kept));
  }
  TRecord record = ReadRecord(LibraryFile());
  if (record.Fault.empty()) {
    const std::string key = KeyOf(home_, FileName);
    record.Data["banks"].erase(key);
    // If the removed bank was current, the demo opens at the next start.
    if (record.Data.value("current", std::string()) == key) record.Data["current"] = kDemo;
    try {
      WriteRecord(LibraryFile(), record.Data);
    } catch (const EBankLibrary&) {
    }
  }
  return kept;
}

// Only files that Removed lists can be restored, and the name comes from the stamped file name:
// Math-12345678-123456.db goes back to Banks/Math.db.
std::string TBankLibrary::Restore(const std::string& RemovedFile) {
  const std::vector<TRemovedBank> removed = Removed();
  auto it =
      std::find_if(removed.begin(), removed.end(), [&](const TRemovedBank& R) { return R.FileName == RemovedFile; });
  if (it == removed.end()) throw EBankLibrary("找不到已删除的题库文件 " + RemovedFile + "。");
  if (const std::string fault = NameTakenBy(*this, it->Name, ""); !fault.empty())
    throw EBankLibrary("已经有名为“" + it->Name + "”的题库了，请先给它改名，再恢复这个题库。");
  const std::string target = BanksFolder() + it->Name + kExt;
  if (PathExists(target)) throw EBankLibrary("已经有名为“" + it->Name + "”的文件了，请先给它改名，再恢复这个题库。");
  if (!MovePath(RemovedFile, target))
    throw EBankLibrary("无法恢复题库文件 " + RemovedFile + "（" + FileErrorText(errno) + "）。");
  const std::string keptBackups = AutoBackupDir(RemovedFile);
  // Kept backups return only when the target has no backup folder of its own.
  if (DirectoryExists(keptBackups) && !PathExists(AutoBackupDir(target))) MovePath(keptBackups, AutoBackupDir(target));
  return target;
}

namespace {

// While it lives, Globe works on another bank; the caches of table classes
// are dropped on the way in and out, as they describe one bank only.
struct TGlobeOnBank {
  // The bank Globe worked on before; the destructor puts it back even when the body in between
  // throws.
  std::string Was;
  explicit TGlobeOnBank(const std::string& FileName) : Was(Globe->DbFileName) {
    TTestStyle::FreeCache();
    TTestSubject::FreeCache();
    Globe->DbFileName = FileName;
  }
  ~TGlobeOnBank() {
    Globe->DbFileName = Was;
    TTestStyle::FreeCache();
    TTestSubject::FreeCache();
  }
};

}  // namespace

// Switches the program to FileName only after every check passes. On failure it throws
// EBankLibrary, the old bank stays in use, and a bank that arrived locked is locked again.
// Failures after the switch go into Note instead.
void OpenLibraryBank(TBankLibrary& Library, const std::string& FileName, std::string& Note) {
  Note.clear();
  if (!Globe) throw EBankLibrary("程序还没有启动完成。");
  // Choosing the bank already in use only records its use.
  if (FileName == Globe->DbFileName) {
    Library.RecordUse(FileName);
    return;
  }
  if (!FileExists(FileName)) throw EBankLibrary("找不到题库文件 " + FileName + "。");
  const std::string place = "题库文件 " + FileName + " 无法使用：";
  // The journal is settled first, so the later checks see the bank's last complete state.
  if (const std::string settle = SettleBankJournal(FileName); !settle.empty())
    throw EBankLibrary(place + settle + "。");
  if (const std::string damage = DescribeBankFileDamage(FileName); !damage.empty())
    throw EBankLibrary(place + damage + "。仍在使用原来的题库。");
  // Whether the file was locked is noted before unlocking, so a failed switch leaves its header as
  // it found it.
  const bool wasLocked = BankHeaderLocked(FileName);
  if (!UnlockDbHeader(FileName))
    throw EBankLibrary(place + "文件无法写入（" + FileErrorText(errno) + "）。仍在使用原来的题库。");
  auto relock = [&] {
    if (wasLocked) LockDbHeader(FileName);
  };
  // The content check needs the standard header, so it runs only after the unlock.
  if (const std::string damage = DescribeBankContentDamage(FileName, BankTables()); !damage.empty()) {
    relock();
    throw EBankLibrary(place + damage + "。仍在使用原来的题库。");
  }
  TAppInfoRec info;
  try {
    // ReadAppInfo reads Globe's bank, so Globe points at FileName only for this call and returns
    // to the old bank even when it throws.
    TGlobeOnBank on(FileName);
    ReadAppInfo(info);
  } catch (const std::exception& e) {
    relock();
    throw EBankLibrary(place + e.what());
  }
  // From here on the program works on the new bank.
  const std::string old = Globe->DbFileName;
  // LeftBanks gains the bank being left, with no duplicate, and loses the bank now entered, so it
  // never holds the bank in use.
  if (std::find(Globe->LeftBanks.begin(), Globe->LeftBanks.end(), old) == Globe->LeftBanks.end())
    Globe->LeftBanks.push_back(old);
  Globe->LeftBanks.erase(std::remove(Globe->LeftBanks.begin(), Globe->LeftBanks.end(), FileName),
                         Globe->LeftBanks.end());
  Globe->DbFileName = FileName;
  Globe->AppInfo = info;
  TTestStyle::FreeCache();
  TTestSubject::FreeCache();
  LearnerDataChanged();
  // The switch has already happened, so the record and the start-of-day backup may not undo it;
  // their failures are joined into Note on separate lines.
  try {
    Library.RecordUse(FileName, Library.InLibrary(FileName));
  } catch (const EBankLibrary& e) {
    Note = e.what();
  }
  try {
    AutoBackupAtStart(FileName);
  } catch (const std::exception& e) {
    if (!Note.empty()) Note += "\n";
    Note += std::string("今天的自动备份没有做成：") + e.what();
  }
}

// Backs up a bank other than the one in use by pointing Globe at it for MakeAutoBackup. The file
// is unlocked for the backup and locked again afterward if it was locked before.
std::string BackUpBankNotInUse(const std::string& FileName) {
  if (!Globe) throw EBankLibrary("程序还没有启动完成。");
  const bool wasLocked = BankHeaderLocked(FileName);
  if (!UnlockDbHeader(FileName))
    throw EBankLibrary("无法读取题库文件 " + FileName + "（" + FileErrorText(errno) + "）。");
  // relock is declared before on, so on exit Globe is restored first and the header relocked last,
  // also when MakeAutoBackup throws.
  struct TRelock {
    std::string File;
    bool Locked;
    ~TRelock() {
      if (Locked) LockDbHeader(File);
    }
  } relock{FileName, wasLocked};
  TGlobeOnBank on(FileName);
  return MakeAutoBackup(FileName);
}
