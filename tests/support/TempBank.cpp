// TempBank: the temporary installation folder of the tests.
#include "support/TempBank.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/clsPlatformFolders.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "storage/clsBankSchema.h"
#include "storage/clsLanDb_SQLite.h"
#include "storage/clsTestStyle.h"
#include "storage/clsTestSubject.h"
#include "platform/clsPlatformFile.h"

namespace fs = std::filesystem;

namespace {

// An empty result from PlatformMakeTempFolder means no folder was made, so it becomes an exception
// naming the parent folder rather than a bank rooted at "".
std::string MakeTempFolder() {
  const std::string Folder = PlatformMakeTempFolder(PlatformTempFolder(), "lorvane-bank-");
  if (Folder.empty()) throw std::runtime_error("cannot create a temporary folder in " + PlatformTempFolder());
  return Folder;
}

// The page templates and the style sheet of the source tree; scripts, help
// and pictures are left out (tests that need one write it).
void CopyMenu(const fs::path& To) {
  fs::path From = fs::path(LORVANE_SOURCE_DIR) / "Menu";
  // The three subfolders exist afterwards even without a source Menu. Only top-level regular files
  // are copied, then Model and css recursively; any other subfolder is skipped.
  fs::create_directories(To / "Model");
  fs::create_directories(To / "css");
  fs::create_directories(To / "TestImages");
  if (!fs::is_directory(From)) return;
  for (const auto& E : fs::directory_iterator(From))
    if (E.is_regular_file()) fs::copy_file(E.path(), To / E.path().filename(), fs::copy_options::overwrite_existing);
  for (const char* Sub : {"Model", "css"})
    if (fs::is_directory(From / Sub))
      fs::copy(From / Sub, To / Sub, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

}  // namespace

TTempBank::TTempBank(bool WithLastCptID) : home_(MakeTempFolder()) {
  // A constructor that throws runs no destructor, so this handler removes the half-built folder
  // itself before passing the exception on.
  try {
    fs::create_directories(fs::path(home_) / "Data");
    CopyMenu(fs::path(home_) / "Menu");
    CreateBankFile(DbFileName(), WithLastCptID);
  } catch (...) {
    std::error_code Ec;
    fs::remove_all(home_, Ec);
    throw;
  }
  // The catalogue caches are dropped before Globe moves here, so no style or subject read from an
  // earlier bank carries into this one.
  TTestStyle::FreeCache();
  TTestSubject::FreeCache();
  SetGlobeForHome(home_);
}

TTempBank::~TTempBank() {
  // Globe is freed only while it still points at this folder, which leaves alone a Globe that
  // something else has set up since.
  if (Globe && Globe->AppPath == home_) DoneGlobe();
  TTestStyle::FreeCache();
  TTestSubject::FreeCache();
  std::error_code Ec;
  fs::remove_all(home_, Ec);
}

void TTempBank::Exec(const std::string& SQL) const {
  // Each call opens its own connection. sqlite3_exec runs the statements in SQL in turn and stops
  // at the first failure.
  TLanDb_SQLite Db(DbFileName());
  char* Err = nullptr;
  if (sqlite3_exec(Db.Handle(), SQL.c_str(), nullptr, nullptr, &Err) != SQLITE_OK) {
    std::string Msg = Err ? Err : "unknown error";
    sqlite3_free(Err);
    throw ESQLiteException("TempBank: " + Msg + " in: " + SQL);
  }
}

std::unique_ptr<TLanDataSet> TTempBank::Query(const std::string& SQL) const {
  TLanDb_SQLite Db(DbFileName());
  return Db.GetDataSet(SQL);
}

std::string TTempBank::Value(const std::string& SQL) const {
  auto DS = Query(SQL);
  if (DS->RecordCount() == 0 || DS->FieldCount() == 0) return std::string();
  DS->First();
  return DS->Fields(0).AsString();
}

void TTempBank::WriteFile(const std::string& RelPath, const std::string& Text) const {
  fs::path P = PlatformPath(home_) / PlatformPath(RelPath);
  fs::create_directories(P.parent_path());
  // Binary mode writes Text byte for byte, and trunc replaces an existing file. The stream state
  // checked afterwards catches both a failed open and a failed write.
  std::ofstream F(P, std::ios::binary | std::ios::trunc);
  F << Text;
  if (!F) throw std::runtime_error("TempBank: cannot write " + P.string());
}

void TTempBank::AddStyle(int StyleID, const std::string& Name, const std::string& Type, double Score, int Sortid,
                         const std::string& Explain) const {
  // Text values pass through QuoteSQL. %.17g writes Score with 17 significant digits, so the
  // stored double equals the one given.
  Exec(
      Format("INSERT INTO [Style] ([StyleID],[Style],[Score],[Explain],[Type],[Sortid]) "
             "VALUES (%d,'%s',%.17g,'%s','%s',%d)",
             StyleID, QuoteSQL(Name), Score, QuoteSQL(Explain), QuoteSQL(Type), Sortid));
}
