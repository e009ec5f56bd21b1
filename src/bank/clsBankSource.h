// clsBankSource: the readable source of a question bank (bank.ini, chapter
// files, exam documents; see docs/bank-format.md), parsed and checked into
// memory before anything is written to a database.
#pragma once

#include <string>
#include <vector>

#include "shell/dtTest.h"

/// One fault of a source or of a bank, printed as "FILE:LINE: entry: fault".
struct TBankFault {
  std::string File;   // relative to the source folder (or the database path)
  int Line = 0;       // 1-based; 0 when the fault concerns the whole file
  std::string Entry;  // "[Style 3]", "question 4", "question 4 item 2", ...
  std::string Fault;
};
using TBankFaults = std::vector<TBankFault>;

/// "FILE:LINE: entry: fault"; Prefix (a folder, with or without "/") is put
/// before FILE when not empty. The line is left out when it is 0, the entry
/// when it is empty.
std::string FormatBankFault(const TBankFault& F, const std::string& Prefix = "");

/// The six option letters; index 0 is A.
inline constexpr int BankOptionCount = 6;

/// One item of a shared-stem group (A3TEST, BTEST).
struct TBankItem {
  int Line = 0;  // the line of its "--"
  std::string Q;
  std::string Options[BankOptionCount];  // A3TEST only
  std::string Answer;
  std::string Explain;
  bool HasImage = false;  // some text of the item holds an image mark
};

/// One entry of a chapter file: a question, or a group with its items.
struct TBankQuestion {
  int Line = 0;  // the line of its "== STYLE_ID"
  int StyleID = 0;
  ATestStyleType Type = ATEST;
  std::string Q;                         // the stem; for BTEST the optional group heading
  std::string Case;                      // A3TEST: the shared case text
  std::string Options[BankOptionCount];  // ATEST, XTEST, PDTEST; BTEST: shared options
  std::string Answer;
  std::string Explain;
  std::vector<TBankItem> Items;  // A3TEST, BTEST
  bool HasImage = false;         // some text of the question or its items holds an image mark
};

struct TBankSourceRec {
  int SrcID = 0;
  std::string Source;
};
struct TBankSubjectRec {
  int SbjID = 0;
  std::string Subject;
  bool Enabled = true;
};
struct TBankStyleRec {
  int StyleID = 0;
  std::string Style;
  ATestStyleType Type = ATEST;
  double Score = 1;
  std::string Explain;
};
struct TBankChapterRec {
  int CptID = 0;
  int SrcID = 0;
  int SbjID = 0;
  std::string Chapter;
  std::string File;  // relative to the source folder
  std::vector<TBankQuestion> Questions;
};
struct TBankInfoRec {
  std::string InfoID;
  std::string Title;
  std::string Content;
};

/// A whole bank as read from its source. Every list is in source order, which
/// is also the sort order written to the database.
struct TBankSourceData {
  TAppInfoRec AppInfo;
  std::vector<TBankSourceRec> Sources;
  std::vector<TBankSubjectRec> Subjects;
  std::vector<TBankStyleRec> Styles;
  std::vector<TBankChapterRec> Chapters;
  std::vector<TBankInfoRec> Infos;
};

/// The most styles a bank may have: the score and exam dialogs show 14 rows.
inline constexpr int MaxBankStyles = 14;

/// Reads SrcDir (bank.ini, the chapter files it names, the exam documents)
/// and checks everything a bank needs. Every fault found is appended to
/// Faults (parsing goes on after a fault, so one run reports them all); the
/// result is complete only when no fault was added. Pictures named by image
/// marks are looked up in SrcDir/images/, then in ImagesDir when it is not
/// empty. Never throws for bad input; a file that cannot be read is a fault.
TBankSourceData ReadBankSource(const std::string& SrcDir, const std::string& ImagesDir, TBankFaults& Faults);

/// The fault of the answer of a choice question, "" when it is sound: each
/// letter within A..Last and naming a filled option (Options[0] is A),
/// ascending without repeats; one letter only unless Multiple. Shared names
/// the options "shared options" in the message (BTEST items).
std::string AnswerLetterFault(const std::string& Answer, const std::string Options[], bool Multiple, char Last,
                              bool Shared = false);

/// One image mark found in a text: "[name.gif]", "[name.jpg]" or "[name.png]".
struct TImageMark {
  std::string Name;     // the picture's file name (the mark without its brackets)
  bool Broken = false;  // a ".gif]"/".jpg]"/".png]" with no "[" in the 100 bytes before it
};
/// Every image mark of Text, in order, found the way the test pages find
/// them: each ".gif]", ".jpg]" or ".png]" (case-sensitive) with the nearest "[" at most
/// 100 bytes before it. A broken mark hides later marks of its kind on the
/// page, so callers report it.
std::vector<TImageMark> FindImageMarks(const std::string& Text);
