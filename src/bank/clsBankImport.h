// clsBankImport: questions brought in from outside files (clsImportCsv,
// clsImportGift, clsImportAiken), checked by the rules of their types and
// added to a bank — a new file, or one already in use — in one transaction,
// with a report of how many questions of which type went where.
#pragma once

#include <string>
#include <vector>

#include "bank/clsBankSource.h"

/// The name of each type (by ATestStyleType) in the type column of an import
/// file, in exports and in reports; also the name of a style made for a type
/// the bank has no style of.
inline constexpr const char* ImportTypeNames[ATestStyleTypeCount] = {"单选题", "案例题", "配伍题", "多选题",
                                                                     "简答题", "填空题", "判断题"};

/// The section explanation of a style made for a type (the line a test page
/// shows above the type's questions), by ATestStyleType.
inline constexpr const char* ImportStyleExplains[ATestStyleTypeCount] = {
    "每道题给出若干个备选答案，请从中选择一个最符合题意的答案。",
    "先阅读一段案例，案例下设若干道考题，请为每道考题选择最合适的答案。",
    "每组考题共用若干个备选答案，请为每道考题选择一个最匹配的答案，每个备选答案可以被选择一次、多次或不被选择。",
    "每道题有两个或两个以上的正确答案，请选出全部正确答案。",
    "请用简洁、有条理的文字回答问题，作答后可对照参考答案自我评判。",
    "请在横线处填写正确的答案。",
    "请判断每道题的说法是否正确，正确的选A，错误的选B。"};

/// The type a name in a type column stands for: the names above, their short
/// forms without "题" (单选, 多选, ...), the longer 案例分析题 / 共用题干题 /
/// 配伍选择题 / 共用选项题, the type codes (ATEST ...) and the English words
/// single, multiple, truefalse, fill, short, case, matching (letter case and
/// blanks around ignored). False for anything else.
bool ImportTypeOf(const std::string& Name, ATestStyleType& Type);

/// The source chapters are made under when the file names none.
inline constexpr const char* DefaultImportSource = "自编题目";

/// One question read from a file, with where it is to go.
struct TImportQuestion {
  std::string File;    // as given on the command line
  int Line = 0;        // the row or line it starts on (items carry their own)
  std::string Source;  // "" : the subject's chapter of that name in any source, else DefaultImportSource
  std::string Subject;
  std::string Chapter;
  std::string Style;  // a style name; "" : the bank's first style of the type
  TBankQuestion Q;    // type, texts, items; its StyleID is found when it is written
  // What is wrong with it: found by its reader (an answer the file gives
  // twice, options broken across lines) or by AddImportQuestion. Filled only
  // for a set that keeps faulty questions (TImportSet::KeepFaulty).
  TBankFaults Faults;
  std::vector<std::string> Pictures;  // picture files its texts' image marks name, as the reader saved them
};

/// What the readers make of the files.
struct TImportSet {
  // A preview keeps every question, faulty ones included, so the learner can
  // mend them: AddImportQuestion then appends a faulty question too, with its
  // faults in its own Faults (as well as in Faults below).
  bool KeepFaulty = false;
  std::vector<TImportQuestion> Questions;  // read without a fault (or every one, KeepFaulty), in file order
  TBankFaults Faults;    // every fault of a row or question; nothing is written while there is one (unless skip-bad)
  int Rejected = 0;      // questions left out for their faults
  TBankFaults Unmapped;  // items of a kind no type here holds: never written, always reported
  TBankFaults Notes;     // what a reader passed over on purpose (columns it does not know): told, never a fault
};

/// Checks Q by the rules of its type (as the readable bank source does:
/// required texts, answers of choice questions naming filled options in
/// alphabetical order, no texts the type does not use, no broken image mark)
/// and sets its image flags. A sound question is appended to Set.Questions;
/// otherwise each fault goes to Set.Faults with Q's file and the line of the
/// row or item at fault, Set.Rejected grows, and false is returned. Faults
/// its reader already put in Q.Faults count as its own. With
/// Set.KeepFaulty a faulty question is appended as well, its faults (the
/// reader's and the rules') in its Faults.
bool AddImportQuestion(TImportSet& Set, TImportQuestion Q);

/// A choice answer as written by hand made regular: letters in upper case,
/// blanks and the separators , ， 、 ; ； / | ｜ removed, in alphabetical order
/// (repeats are kept so the check can name them). Any other text is returned
/// trimmed and unchanged.
std::string NormalizeAnswerLetters(const std::string& Answer);

struct TImportOptions {
  bool Into = false;     // add to the existing bank Db instead of writing a new one
  bool SkipBad = false;  // write the sound questions even when some have faults
  bool Lock = true;      // a new bank gets the locked header (an existing one keeps what it had)
};

/// The questions one chapter received.
struct TImportPlace {
  int CptID = 0;
  std::string Source, Subject, Chapter;
  bool NewChapter = false;
  int Count[ATestStyleTypeCount] = {};
};

struct TImportResult {
  bool Written = false;
  int Questions = 0;                   // questions written (a group counts once)
  std::vector<TImportPlace> Places;    // in the order of their first question
  std::vector<std::string> NewStyles;  // "名称 (TYPE)" of each style made
  TBankFaults Faults;                  // faults found against the bank (a style of another type, too many styles)
  int Rejected = 0;                    // questions left out for those faults
};

/// Writes Set's questions into Db. Into: Db must be a bank (locked or not);
/// each question goes to its subject and chapter, found by name or made
/// (with the next free id, sorted last), and to its style, found by name or
/// (with no name) as the first style of its type, or made; the learner's
/// tables and every existing row are left as they were. Otherwise a new bank
/// with these questions replaces Db. Either way the work happens on a copy
/// beside Db in one transaction (the keyword index renewed) that replaces Db
/// only at the end; copies a killed import left beside Db are removed first
/// (TBankTempFile). Into copies Db as last committed: a write a killed
/// program left unfinished (its journal beside Db) is rolled back first, as
/// SQLite does on any opening. Nothing is written when Set has faults or the
/// bank shows some, unless SkipBad (then the faulty questions are left out),
/// nor when there is no question to write. Throws std::runtime_error, Db
/// unchanged, with a message that says what happened and what to do
/// (ImportFailureText): a bank that fails SQLite's integrity check is refused
/// ("... is damaged ..."); a failure to read or write names its cause (a full
/// disk, no permission, a bank in use).
TImportResult ImportIntoBank(const std::string& Db, const TImportSet& Set, const TImportOptions& Options);

/// The message of a failed import into (Into) or as Db: WriteFailureText
/// with "Db was not changed" (or "nothing was written to Db") and "import
/// again".
std::string ImportFailureText(const std::string& Db, bool Into, int Errno, int SQLiteCode, const std::string& Cause);

/// The closing report: how many questions of which type went to which
/// source / subject / chapter (new ones marked), styles made, questions left
/// out, items not imported; or why nothing was written. Lines end with "\n".
std::string FormatImportReport(const TImportSet& Set, const TImportResult& Result, const std::string& Db,
                               const TImportOptions& Options);
