// FixtureBank: temporary installations built from readable bank sources.
#include "support/FixtureBank.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "bank/clsBankWriter.h"
#include "platform/clsPlatformFolders.h"
#include "shell/clsGlobe.h"
#include "storage/clsTestStyle.h"
#include "storage/clsTestSubject.h"
#include "platform/clsPlatformFile.h"

namespace fs = std::filesystem;

// An empty path from PlatformMakeTempFolder means the folder could not be made, and that is turned
// into an exception.
static std::string MakeFixtureFolder() {
  const std::string folder = PlatformMakeTempFolder(PlatformTempFolder(), "lorvane-fixture-");
  if (folder.empty()) throw std::runtime_error("cannot create a temporary folder in " + PlatformTempFolder());
  return folder;
}

TFixtureDir::TFixtureDir() : path_(MakeFixtureFolder()) {}

// The error_code overload keeps removal failures from throwing out of the destructor.
TFixtureDir::~TFixtureDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

// Files are opened binary and truncated, so the content is written byte for byte over any file
// already there. Parent folders are created first, and the stream state is checked after writing.
void WriteFixtureFiles(const std::string& Dir, const TFixtureBank::TFiles& Files) {
  for (const auto& [rel, content] : Files) {
    fs::path p = PlatformPath(Dir) / PlatformPath(rel);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + p.string());
  }
}

static bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Style sections are numbered t + 1 in ATestStyleTypeNames order. Chapter sections are numbered in
// the order of ChapterFiles, so the caller sorts them first.
std::string TFixtureBank::DefaultIni(const std::vector<std::string>& ChapterFiles) {
  std::string ini =
      "[AppInfo]\n"
      "AppName    = 知行题苑·测试题库\n"
      "AppEName   = LorvaneTest\n"
      "AppVersion = 测试版\n"
      "DbVersion  = 1.0\n"
      "ErrInfoUrl = http://127.0.0.1:9/report\n"
      "Email      = test@example.invalid\n"
      "HomePage   = http://www.example.invalid/\n"
      "\n[Source 1]\nName = 测试来源\n"
      "\n[Subject 1]\nName = 测试科目\n";
  for (int t = 0; t < ATestStyleTypeCount; ++t) {
    std::string type = ATestStyleTypeNames[t];
    ini += "\n[Style " + std::to_string(t + 1) + "]\nName    = " + type + "型题\nType    = " + type +
           "\nScore   = 1\nExplain = " + type + "说明\n";
  }
  int n = 0;
  for (const auto& f : ChapterFiles) {
    ++n;
    ini += "\n[Chapter " + std::to_string(n) + "]\nSource  = 1\nSubject = 1\nName    = 第" + std::to_string(n) +
           "章\nFile    = " + f + "\n";
  }
  return ini;
}

// Files under Menu/ go to the installation, and all others go to the source folder. The chapter
// paths are sorted so chapter n follows name order.
TFixtureBank::TFixtureBank(const TFixtureFiles& Files) : root_(MakeFixtureFolder()), home_(root_ + "home/") {
  try {
    const std::string src = root_ + "src/";
    TFiles source, menu;
    std::vector<std::string> chapters;
    bool hasIni = false;
    for (const auto& f : Files.List) {
      if (StartsWith(f.first, "Menu/")) {
        menu.push_back(f);
        continue;
      }
      source.push_back(f);
      if (f.first == "bank.ini") hasIni = true;
      if (StartsWith(f.first, "chapters/")) chapters.push_back(f.first);
    }
    std::sort(chapters.begin(), chapters.end());
    if (!hasIni) source.push_back({"bank.ini", DefaultIni(chapters)});
    fs::create_directories(src);
    WriteFixtureFiles(src, source);

    fs::create_directories(home_ + "Data");
    fs::path menuFrom = fs::path(LORVANE_SOURCE_DIR) / "Menu";
    // The source tree's Menu is copied before the caller's Menu/ files are written, so those files
    // replace its copies.
    if (fs::is_directory(menuFrom)) fs::copy(menuFrom, home_ + "Menu", fs::copy_options::recursive);
    fs::create_directories(ImagePath());
    WriteFixtureFiles(home_, menu);

    TBankFaults faults;
    // Every fault from reading the source is gathered into one exception, so no bank is written
    // from a faulty source.
    data_ = ReadBankSource(src, "", faults);
    if (!faults.empty()) {
      std::string msg = "FixtureBank: the bank source has faults:";
      for (const auto& f : faults) msg += "\n  " + FormatBankFault(f);
      throw std::runtime_error(msg);
    }
    WriteBankFile(data_, DbFileName(), /*Lock=*/false);
    // Pictures under src/images are also copied into ImagePath, replacing files of the same name.
    if (fs::is_directory(src + "images"))
      for (const auto& e : fs::directory_iterator(src + "images"))
        if (e.is_regular_file())
          fs::copy_file(e.path(), ImagePath() + e.path().filename().string(), fs::copy_options::overwrite_existing);
  } catch (...) {
    // A constructor that throws does not run the destructor, so the folder is removed here before
    // rethrowing.
    std::error_code ec;
    fs::remove_all(root_, ec);
    throw;
  }
  // The catalogue caches are dropped only after the bank exists, so the next reader loads this
  // bank's styles and subjects. Globe is then pointed at the new home.
  TTestStyle::FreeCache();
  TTestSubject::FreeCache();
  SetGlobeForHome(home_);
  Globe->AppInfo = data_.AppInfo;
}

// Globe is freed and the caches dropped before the folder holding the database is removed.
TFixtureBank::~TFixtureBank() {
  DoneGlobe();
  TTestStyle::FreeCache();
  TTestSubject::FreeCache();
  std::error_code ec;
  fs::remove_all(root_, ec);
}
