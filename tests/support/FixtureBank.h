// FixtureBank: a throw-away installation whose question bank is built, by the
// bank tool's own library, from a few source files written in the test — so
// a test shows its data in the readable bank format (docs/bank-format.md).
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "bank/clsBankSource.h"

/// Builds a temporary installation folder and points Globe at it:
///   Home()/Data/Maindb.db   the bank, UNLOCKED (tests skip start-up, which
///                           would unlock it), learner tables at their defaults
///   Home()/Menu/            a copy of the source tree's Menu/
///   Home()/Menu/TestImages/ plus the pictures given as "images/NAME"
/// Globe->AppInfo holds the bank's application information (as start-up
/// would have read it). The catalogue caches are dropped at both ends. The
/// destructor frees Globe and removes the folder.
///
/// Files are (path, content) pairs, paths relative to the source folder:
///   "bank.ini", "chapters/*.txt", "info/*.html" — the bank source;
///   "images/NAME"  — a picture (any bytes), also copied to Menu/TestImages;
///   "Menu/..."     — written into the installation after Menu/ was copied,
///                    replacing the source tree's file (e.g. a template).
///
/// Without "bank.ini" a default one is used (DefaultIni): one source, one
/// subject, seven styles whose StyleID is the type's value + 1
///   1 ATEST, 2 A3TEST, 3 BTEST, 4 XTEST, 5 JDTEST, 6 TKTEST, 7 PDTEST
/// (Score 1, Explain "<type>说明"), and one chapter per "chapters/*.txt"
/// given, in name order: CptID 1, 2, ... named "第1章", "第2章", ...
///
/// A source with faults fails the test: the constructor throws
/// std::runtime_error listing every "FILE:LINE: entry: fault".
///
/// Example:
///   FixtureBank bank({{"chapters/c1.txt",
///                      "== 1\n"
///                      "Q: 成人安静时正常呼吸频率为每分钟\n"
///                      "A: 8～10次\nB: 12～20次\nAnswer: B\n"
///                      "\n"
///                      "== 2\n"
///                      "Case: 患者，男，65岁……\n"
///                      "--\nQ: 最可能的诊断是\nA: 哮喘\nB: 慢阻肺\nAnswer: B\n"}});
///   // AllTestID 1 is the ATEST question, 2 the A3TEST group (one item);
///   // Globe->DbFileName == bank.DbFileName().
/// (relative path, content) pairs of a bank source.
using TFixtureFileList = std::vector<std::pair<std::string, std::string>>;

/// The constructor's argument: a braced list of pairs or a TFixtureFileList.
/// (A vector parameter would make a one-pair list ambiguous with copying.)
struct TFixtureFiles {
  TFixtureFiles(std::initializer_list<std::pair<std::string, std::string>> Files) : List(Files) {}
  TFixtureFiles(const TFixtureFileList& Files) : List(Files) {}
  TFixtureFileList List;
};

class TFixtureBank {
 public:
  using TFiles = TFixtureFileList;

  explicit TFixtureBank(const TFixtureFiles& Files);
  ~TFixtureBank();
  TFixtureBank(const TFixtureBank&) = delete;
  TFixtureBank& operator=(const TFixtureBank&) = delete;

  const std::string& Home() const { return home_; }  // with trailing "/"
  std::string DbFileName() const { return home_ + "Data/Maindb.db"; }
  std::string MenuPath() const { return home_ + "Menu/"; }
  std::string ImagePath() const { return home_ + "Menu/TestImages/"; }
  /// The bank as parsed from the source (ids, texts, order of questions).
  const TBankSourceData& Data() const { return data_; }

  /// The bank.ini used when none is given, for the chapter files named
  /// (relative paths such as "chapters/c1.txt"), in the order given.
  static std::string DefaultIni(const std::vector<std::string>& ChapterFiles);

 private:
  std::string root_;  // holds src/ and home/
  std::string home_;
  TBankSourceData data_;
};
using FixtureBank = TFixtureBank;

/// A temporary folder removed with the object (for tests that write a bank
/// source or a database themselves). Path() ends with "/".
class TFixtureDir {
 public:
  TFixtureDir();
  ~TFixtureDir();
  TFixtureDir(const TFixtureDir&) = delete;
  TFixtureDir& operator=(const TFixtureDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

/// Writes each (relative path, content) below Dir, creating folders.
void WriteFixtureFiles(const std::string& Dir, const TFixtureBank::TFiles& Files);
