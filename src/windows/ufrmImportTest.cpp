// ufrmImportTest: the preview of an import and its writing.
#include "windows/ufrmImportTest.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include "bank/clsImportFormats.h"
#include "platform/clsPlatformFile.h"
#include "platform/clsPlatformFolders.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "storage/clsAutoBackup.h"
#include "storage/clsBankLibrary.h"
#include "storage/clsInstallation.h"
#include "storage/clsLanDb_SQLite.h"

namespace {

std::string Lower(std::string S) {
  for (char& c : S) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return S;
}

// The extension keeps its dot and is lowered: "a.b.TXT" gives ".txt". A name without a dot gives
// "".
std::string ExtensionOf(const std::string& Name) {
  const size_t dot = Name.rfind('.');
  return dot == std::string::npos ? std::string() : Lower(Name.substr(dot));
}

// The name without its folder and from its first "." on: what a file that
// names no chapter gives its questions, as the command line does.
std::string ChapterOfFile(const std::string& Name) {
  // The name is cut at the first dot, so "unit1.part2.csv" gives "unit1". A name without a dot, or
  // one starting with a dot, is kept whole.
  const size_t dot = Name.find('.');
  return dot != std::string::npos && dot > 0 ? Name.substr(0, dot) : Name;
}

}  // namespace

std::string ImportFormatOf(const std::string& Name, const std::string& Bytes) {
  const std::string ext = ExtensionOf(Name);
  // This is the four-byte signature of a zip archive, which .docx and .xlsx files are.
  const bool zip = Bytes.size() >= 4 && Bytes.compare(0, 4, "PK\x03\x04", 4) == 0;
  // An extension that claims a zip-based format must have the signature, and any other zip is
  // refused instead of being read as text.
  if (ext == ".docx") return zip ? "docx" : "";
  if (ext == ".xlsx") return zip ? "xlsx" : "";
  if (zip) return "";  // an archive of another kind, or an old binary format
  if (ext == ".csv") return "csv";
  if (ext == ".tsv") return "tsv";
  if (ext == ".gift") return "gift";
  if (ext == ".aiken") return "aiken";
  if (ext == ".doc" || ext == ".xls" || ext == ".pdf" || ext == ".wps") return "";
  // Only .txt or no extension reach content detection; every other extension is refused.
  if (ext != ".txt" && !ext.empty()) return "";
  return DetectImportFormat(Name, Bytes);
}

TfrmImportTest::TfrmImportTest() : Subject(DefaultSubject) {
  Caption = WindowCaption;
  ClientWidth = 960;
  ClientHeight = 600;
}

TfrmImportTest::~TfrmImportTest() {
  if (folder_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(PlatformPath(folder_), ec);
}

void TfrmImportTest::AddFile(const std::string& Name, const std::string& Bytes) {
  const std::string name = ExtractFileName(Name);
  // Shifting MaxFileMB by 20 in size_t turns megabytes into bytes: 10 gives 10485760.
  if (Bytes.size() > static_cast<size_t>(MaxFileMB) << 20) ShowFmtAndAbort(TooLargeMessage, name, MaxFileMB);
  const std::string format = ImportFormatOf(name, Bytes);
  if (format.empty()) ShowFmtAndAbort(UnknownFormatMessage, name);
  // The temporary folder is made for the first accepted file, and the destructor removes it with
  // everything in it.
  if (folder_.empty()) {
    // Private: other users of the machine must not read the learner's files.
    folder_ = PlatformMakeTempFolder(PlatformTempFolder(), "lorvane-import-");
    if (folder_.empty()) throw EInOutError("不能建立临时文件夹" + PlatformTempFolder() + "lorvane-import-XXXXXX");
  }
  // Saved under a name of ours: the learner's may hold anything.
  static unsigned counter = 0;
  const std::string path = folder_ + "file" + std::to_string(++counter) + ExtensionOf(name);
  std::ofstream out(PlatformPath(path), std::ios::binary);
  out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  out.close();
  // The stream state after close shows whether the write and the close succeeded. A partial file
  // is removed, so Files lists only complete copies.
  if (!out) {
    PlatformRemoveFile(path);
    throw EInOutError("不能保存文件" + name);
  }
  Files.push_back({name, path, format});
  // Every change to Files rereads all the files, which also rebuilds the fault lists and the
  // duplicate marks.
  ReadFiles();
}

void TfrmImportTest::RemoveFile(size_t I) {
  if (I >= Files.size()) throw std::out_of_range("ufrmImportTest: no such file");
  PlatformRemoveFile(Files[I].Path);
  Files.erase(Files.begin() + static_cast<long>(I));
  ReadFiles();
}

void TfrmImportTest::ReadFiles() {
  // Rows are rebuilt from the files each time, so a Mend or LeaveOut made before this call does
  // not survive a file being added or removed.
  Rows.clear();
  FileFaults.clear();
  NotImported.clear();
  Notes.clear();
  for (const TFile& f : Files) {
    TImportSet set;
    // KeepFaulty keeps questions that have faults as rows, so the learner can mend them or leave
    // them out.
    set.KeepFaulty = true;
    // An empty subject falls back to DefaultSubject, and an empty chapter to the file's name up to
    // its first dot.
    TImportDefaults defaults{Trim(Subject).empty() ? std::string(DefaultSubject) : Trim(Subject),
                             Trim(Chapter).empty() ? ChapterOfFile(f.Name) : Trim(Chapter), PicturesFolder()};
    ReadImportFiles(f.Format, {f.Path}, defaults, set);
    // Faults name the temporary path; this lambda shows the learner's file name in its place.
    auto rename = [&](TBankFault x) {
      if (x.File == f.Path) x.File = f.Name;
      return x;
    };
    // Faults of the file itself: those that belong to no question.
    std::set<std::pair<int, std::string>> ofQuestions;
    for (const TImportQuestion& q : set.Questions)
      for (const TBankFault& y : q.Faults) ofQuestions.emplace(y.Line, y.Fault);
    for (const TBankFault& x : set.Faults)
      if (!ofQuestions.count({x.Line, x.Fault})) FileFaults.push_back(rename(x));
    for (TImportQuestion& q : set.Questions) {
      q.File = f.Name;
      for (TBankFault& x : q.Faults) x = rename(x);
      // A spreadsheet that names no subject or chapter takes the window's.
      if (Trim(q.Subject).empty()) q.Subject = defaults.Subject;
      if (Trim(q.Chapter).empty()) q.Chapter = defaults.Chapter;
      TRow row;
      row.FileName = f.Name;
      // These flags remember which rows took the window's place, so SetPlace moves just those. A
      // row whose own subject equals the default counts the same way.
      row.PlacedBySubject = q.Subject == defaults.Subject;
      row.PlacedByChapter = q.Chapter == defaults.Chapter;
      row.Q = std::move(q);
      Rows.push_back(std::move(row));
    }
    for (const TBankFault& x : set.Unmapped) NotImported.push_back(rename(x));
    for (const TBankFault& x : set.Notes) Notes.push_back(rename(x));
  }
  MarkDuplicates();
}

// Only rows placed by the window follow the change; a row that names its own subject or chapter
// keeps it.
void TfrmImportTest::SetPlace(const std::string& ASubject, const std::string& AChapter) {
  Subject = ASubject;
  Chapter = AChapter;
  const std::string subject = Trim(Subject).empty() ? std::string(DefaultSubject) : Trim(Subject);
  for (TRow& r : Rows) {
    if (r.PlacedBySubject) r.Q.Subject = subject;
    if (r.PlacedByChapter) r.Q.Chapter = Trim(Chapter).empty() ? ChapterOfFile(r.FileName) : Trim(Chapter);
  }
}

std::string TfrmImportTest::PicturesFolder() const {
  // Pictures go under the temporary folder. With no folder yet, or when creating the subfolder
  // fails, "" is returned.
  if (folder_.empty()) return "";
  std::error_code ec;
  std::filesystem::create_directories(PlatformPath(folder_ + "pictures"), ec);
  return ec ? std::string() : folder_ + "pictures/";
}

void TfrmImportTest::CopyPictures(const TImportSet& Set) const {
  // Without Globe or a temporary folder, nothing is copied.
  if (!Globe || folder_.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(PlatformPath(Globe->ImagePath), ec);
  for (const TImportQuestion& q : Set.Questions)
    for (const std::string& name : q.Pictures) {
      // Named by a hash of their bytes: a picture of that name is this one.
      if (FileExists(Globe->ImagePath + name)) continue;
      if (!PlatformCopyFile(folder_ + "pictures/" + name, Globe->ImagePath + name, false))
        throw EInOutError("不能把图片" + name + "保存到" + Globe->ImagePath + "：" + FileErrorText(errno));
    }
}

// All whitespace is removed, so stems that differ only in spacing or line breaks match. A case
// question keys on its case text, and a B question adds its first item: stem "A B" with item "x"
// gives "AB|x".
std::string TfrmImportTest::StemKey(const TImportQuestion& Q) {
  const std::string& text = Q.Q.Type == A3TEST ? Q.Q.Case : Q.Q.Q;
  std::string key;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') key += c;
  if (Q.Q.Type == BTEST && !Q.Q.Items.empty()) key += "|" + Q.Q.Items[0].Q;
  return key;
}

void TfrmImportTest::BankPlaces(const std::string& Db, std::vector<std::string>& Subjects,
                                std::vector<std::string>& Chapters) {
  Subjects.clear();
  Chapters.clear();
  TLanDb_SQLite db(Db);
  // Subjects come in their sort order. Chapters cover every subject, each name once, in the order
  // first read.
  for (auto ds = db.GetDataSet("SELECT Subject FROM Subject ORDER BY SortID, SbjID"); !ds->Eof(); ds->Next())
    Subjects.push_back(ds->Fields(0).AsString());
  std::set<std::string> seen;
  for (auto ds = db.GetDataSet("SELECT Chapter FROM Chapter ORDER BY SbjID, Sortid, CptID"); !ds->Eof(); ds->Next())
    if (seen.insert(ds->Fields(0).AsString()).second) Chapters.push_back(ds->Fields(0).AsString());
}

void TfrmImportTest::LoadBankStems(const std::string& Db) {
  BankStems.clear();
  TLanDb_SQLite db(Db);
  // These are the stems of every question table; A3TEST gives its FrontTitle.
  const char* sql =
      "SELECT MainTitle FROM ATEST UNION ALL SELECT MainTitle FROM XTEST UNION ALL SELECT MainTitle FROM PDTEST "
      "UNION ALL SELECT MainTitle FROM JDTEST UNION ALL SELECT MainTitle FROM TKTEST "
      "UNION ALL SELECT FrontTitle FROM A3TEST";
  auto ds = db.GetDataSet(sql);
  while (!ds->Eof()) {
    TImportQuestion q;
    q.Q.Q = ds->Fields(0).AsString();
    // Each bank stem is keyed with StemKey, as rows are, so both sides are compared after the same
    // whitespace removal.
    BankStems.push_back(StemKey(q));
    ds->Next();
  }
  // The list is sorted so that MarkDuplicates can use binary_search.
  std::sort(BankStems.begin(), BankStems.end());
  MarkDuplicates();
}

// Rows are compared with the bank and with earlier rows. The first row of a repeated stem stays
// unmarked, and later ones name its 1-based number: alike rows 0 and 3 mark row 3 with 1.
void TfrmImportTest::MarkDuplicates() {
  std::map<std::string, size_t> seen;
  for (size_t i = 0; i < Rows.size(); ++i) {
    TRow& r = Rows[i];
    const std::string was = r.Duplicate;
    r.Duplicate.clear();
    const std::string key = StemKey(r.Q);
    // A row with an empty key has nothing to compare and stays unmarked.
    if (key.empty()) continue;
    // B questions are compared only among the rows, never with the bank.
    const bool inBank =
        r.Q.Q.Type != BTEST && r.Q.Q.Type != A3TEST && std::binary_search(BankStems.begin(), BankStems.end(), key);
    if (inBank || (r.Q.Q.Type == A3TEST && std::binary_search(BankStems.begin(), BankStems.end(), key)))
      r.Duplicate = DuplicateFault;
    else if (auto it = seen.find(key); it != seen.end())
      r.Duplicate = Format(RepeatedFault, static_cast<int>(it->second + 1));
    else
      seen.emplace(key, i);
    // A row that is newly marked is left out once. A row already marked keeps the learner's
    // LeftOut choice through later calls.
    if (!r.Duplicate.empty() && was.empty()) r.LeftOut = true;
  }
}

// The edited question passes through AddImportQuestion again with its faults cleared, so its
// faults are worked out afresh and the duplicate marks follow the new stem.
void TfrmImportTest::Mend(size_t I, TImportQuestion Edited) {
  if (I >= Rows.size()) throw std::out_of_range("ufrmImportTest: no such question");
  TImportSet set;
  set.KeepFaulty = true;
  Edited.Faults.clear();
  AddImportQuestion(set, std::move(Edited));
  Rows[I].Q = std::move(set.Questions.front());
  Rows[I].Edited = true;
  MarkDuplicates();
}

void TfrmImportTest::LeaveOut(size_t I, bool Out) {
  if (I >= Rows.size()) throw std::out_of_range("ufrmImportTest: no such question");
  Rows[I].LeftOut = Out;
}

// Faults count only on rows still included, so leaving a faulty row out removes it from the count.
int TfrmImportTest::OpenFaults() const {
  return static_cast<int>(
      std::count_if(Rows.begin(), Rows.end(), [](const TRow& r) { return !r.LeftOut && !r.Q.Faults.empty(); }));
}

int TfrmImportTest::ToImport() const {
  return static_cast<int>(
      std::count_if(Rows.begin(), Rows.end(), [](const TRow& r) { return !r.LeftOut && r.Q.Faults.empty(); }));
}

// The checks run in order and the first that fails is the message, so one open fault blocks the
// import even when clean rows exist.
std::string TfrmImportTest::ImportRefusal() const {
  if (Files.empty()) return NoFileMessage;
  if (Rows.empty()) return NoQuestionMessage;
  if (OpenFaults() > 0) return Format(OpenFaultsMessage, OpenFaults());
  if (ToImport() == 0) return NothingChosenMessage;
  return "";
}

// This follows the same rule as ToImport, so the count shown matches the questions handed to the
// bank.
TImportSet TfrmImportTest::ImportSet() const {
  TImportSet set;
  for (const TRow& r : Rows)
    if (!r.LeftOut && r.Q.Faults.empty()) set.Questions.push_back(r.Q);
  return set;
}

std::string TfrmImportTest::Import(const std::string& Db, bool Into) {
  const std::string refusal = ImportRefusal();
  if (!refusal.empty()) ShowInfoAndAbort(refusal);
  TImportOptions options;
  options.Into = Into;
  const TImportSet set = ImportSet();
  // Pictures are copied before the bank is written, so a failed copy throws before any question is
  // stored.
  CopyPictures(set);
  const TImportResult r = ImportIntoBank(Db, set, options);
  // When nothing was written, the result's faults are listed, one per line.
  if (!r.Written) {
    std::string why;
    for (const TBankFault& f : r.Faults) why += "\n" + f.Fault;
    ShowInfoAndAbort("没有导入任何题目。" + why);
  }
  std::string report = Format(DoneMessage, r.Questions);
  for (const TImportPlace& p : r.Places) {
    int n = 0;
    // The lines per place sum the counts in p.Count.
    for (int c : p.Count) n += c;
    report += Format("\n%s / %s%s：%d道", p.Subject, p.Chapter, p.NewChapter ? "（新建）" : "", n);
  }
  return report;
}

std::string TfrmImportTest::TargetRefusal(TBankLibrary& Library) const {
  // Only a new bank needs a name check; importing into the current bank has no target refusal.
  if (!NewBank) return "";
  if (const std::string fault = BankNameFault(NewBankName); !fault.empty()) return fault;
  if (!Library.FileOf(NewBankName).empty()) return "已经有名为“" + Trim(NewBankName) + "”的题库了，请换一个名称。";
  return "";
}

// This is true only for the bank at AppPath Data/Maindb.db when a Maindb.edition file lies beside
// it.
bool TfrmImportTest::IntoShippedBank() const {
  if (NewBank || !Globe) return false;
  return Globe->DbFileName == Globe->AppPath + "Data/Maindb.db" && FileExists(Globe->AppPath + "Data/Maindb.edition");
}

std::string TfrmImportTest::ImportToTarget(TBankLibrary& Library, std::string& NewFile) {
  assert(Globe && "ufrmImportTest: start-up has not run");
  NewFile.clear();
  // The preview checks come before the target checks, so an empty preview is reported before a bad
  // bank name.
  std::string refusal = ImportRefusal();
  if (refusal.empty()) refusal = TargetRefusal(Library);
  if (!refusal.empty()) ShowInfoAndAbort(refusal);
  if (NewBank) {
    std::string file;
    try {
      file = Library.Create(NewBankName);
    } catch (const EBankLibrary& e) {
      // ShowInfoAndAbort leaves the method, so a failed Create writes nothing.
      ShowInfoAndAbort(e.what());
    }
    std::string report;
    try {
      report = Import(file, true);
    } catch (...) {
      // An empty bank the learner never asked for alone would stay in the list.
      PlatformRemoveFile(file);
      throw;
    }
    Library.RefreshFacts(file);
    NewFile = file;
    // The first line of the report gives way to NewBankDoneMessage, and the lines per place are
    // kept.
    const size_t firstLine = report.find('\n');
    return Format(NewBankDoneMessage, Trim(NewBankName), ToImport()) +
           (firstLine == std::string::npos ? std::string() : report.substr(firstLine));
  }
  // The learner's data and the bank's questions first, so that 数据还原
  // undoes the import: the backup marked as made before it puts both back.
  MakeAutoBackup(Globe->DbFileName, "", TAutoBackupKind::BeforeImport);
  const bool shipped = IntoShippedBank();
  const std::string report = Import(Globe->DbFileName, true);
  // A new edition would replace the bank and its imported questions with it.
  if (shipped) PlatformRemoveFile(Globe->AppPath + "Data/Maindb.edition");
  Library.RefreshFacts(Globe->DbFileName);
  return report;
}
