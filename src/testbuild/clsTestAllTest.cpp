// clsTestAllTest: question lists and the learner's marks on questions.
#include "testbuild/clsTestAllTest.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <set>

#include "shell/prg.h"
#include "shell/ufrmProgress.h"
#include "storage/clsTestStyle.h"
#include "storage/clsTestSubject.h"
#include "testbuild/clsKeywordIndex.h"
#include "testbuild/prgSQL.h"

// Caption of the pseudo-subject (SbjID -1) that heads every subject list here; since a SbjID of 0
// or less means all subjects, choosing it filters nothing.
static const char* const AllSubjectsCaption = "全部试题";
// Title given to every BTEST row; that type has no per-row title query.
static const char* const BTestTitle = "B型题";

// The title query of a question type, with "%d" for the key; nullptr for
// BTEST (fixed title) and for values outside the seven.
static const char* TitleSQL(int StyleType) {
  // A3TEST renames FrontTitle to MainTitle so every query yields the title as column 0. The "%d"
  // is either formatted with the key (GetTestTitle) or turned into a "?" parameter (TTitleReader).
  switch (StyleType) {
    case ATEST: return "SELECT [MainTitle] FROM [ATEST] WHERE [ATestID]=%d";
    case XTEST: return "SELECT [MainTitle] FROM [XTEST] WHERE [XTestID]=%d";
    case PDTEST: return "SELECT [MainTitle] FROM [PDTEST] WHERE [PDTestID]=%d";
    case JDTEST: return "SELECT [MainTitle] FROM [JDTEST] WHERE [JDTestID]=%d";
    case TKTEST: return "SELECT [MainTitle] FROM [TKTEST] WHERE [TKTestID]=%d";
    case A3TEST: return "SELECT [FrontTitle] AS [MainTitle] FROM [A3Test] WHERE [A3TestID]=%d";
    default: return nullptr;
  }
}

// SbjID -1 falls under "0 or less means all subjects", so passing this entry back selects no
// filter.
static TTestSubjectRec AllSubjects() {
  TTestSubjectRec R;
  R.SbjID = -1;
  R.Subject = AllSubjectsCaption;
  return R;
}

// The title queries of one list page, each prepared once and run per row with
// the key bound; they give the rows GetTestTitle's formatted queries give.
class TTitleReader {
 public:
  // Borrows the connection without owning it. Statements are prepared lazily, at most one per
  // style type, and cached in stmts_.
  explicit TTitleReader(sqlite3* Db) : db_(Db) {}
  // Finalizes every cached statement. Copying is deleted so two readers never finalize the same
  // statement.
  ~TTitleReader() {
    for (auto& [Type, Stmt] : stmts_) sqlite3_finalize(Stmt);
  }
  TTitleReader(const TTitleReader&) = delete;
  TTitleReader& operator=(const TTitleReader&) = delete;

  // False when the statement could not be prepared (the caller then falls
  // back to the plain query, which reports the error as every query does).
  bool Read(int StyleType, int TableID, std::string& Title) {
    // A nullptr means BTEST, an unknown type or a failed prepare; the caller then uses
    // GetTestTitle instead.
    sqlite3_stmt* Stmt = Statement(StyleType);
    if (!Stmt) return false;
    // Reset before binding because an earlier call that hit a step error returned without
    // resetting.
    sqlite3_reset(Stmt);
    sqlite3_bind_int(Stmt, 1, TableID);
    // Only the first row is taken. No row gives "" just as GetTestTitle does for a missing row.
    int Rc = sqlite3_step(Stmt);
    if (Rc == SQLITE_ROW) {
      const unsigned char* Text = sqlite3_column_text(Stmt, 0);
      // The length comes from sqlite3_column_bytes, so bytes after an embedded NUL are kept; a
      // NULL column gives "".
      Title = Text
                  ? std::string(reinterpret_cast<const char*>(Text), static_cast<size_t>(sqlite3_column_bytes(Stmt, 0)))
                  : std::string();
    } else if (Rc == SQLITE_DONE) {
      Title.clear();
    } else {
      return false;
    }
    // Resetting after the read ends the statement, so a cached statement does not hold the read
    // open between rows.
    sqlite3_reset(Stmt);
    return true;
  }

 private:
  // A failed prepare is not cached, so a later call for the same type tries again.
  sqlite3_stmt* Statement(int StyleType) {
    auto It = stmts_.find(StyleType);
    if (It != stmts_.end()) return It->second;
    const char* Fmt = TitleSQL(StyleType);
    if (!Fmt) return nullptr;
    // For example, "...WHERE [ATestID]=%d" becomes "...WHERE [ATestID]=?", which Read binds as
    // parameter 1.
    std::string SQL = ReplaceText(Fmt, "%d", "?");
    sqlite3_stmt* Stmt = nullptr;
    if (sqlite3_prepare_v2(db_, SQL.c_str(), -1, &Stmt, nullptr) != SQLITE_OK) {
      // sqlite3_finalize on a null statement is a harmless no-op, so this covers both a partial
      // and an absent statement.
      sqlite3_finalize(Stmt);
      return nullptr;
    }
    stmts_[StyleType] = Stmt;
    return Stmt;
  }

  sqlite3* db_;
  std::map<int, sqlite3_stmt*> stmts_;
};

// Reads the first column of the first row. An empty result or a blank value gives 0 rather than a
// parse of "".
int TTestAllTest::CountOf(const std::string& SQL) {
  auto Data = GetDataSet(SQL);
  if (Data->RecordCount() == 0) return 0;
  Data->First();
  std::string V = Trim(Data->Fields(0).AsString());
  if (V.empty()) return 0;
  return StrToInt(V);
}

int TTestAllTest::CountFavTests(int SbjID) {
  if (SbjID > 0) return CountOf(Format("SELECT COUNT(*) FROM [AllTest] WHERE [SbjID]=%d AND [IsFav]='TRUE'", SbjID));
  return CountOf("SELECT COUNT(*) FROM [AllTest] WHERE [IsFav]='TRUE'");
}

int TTestAllTest::CountStarTests(int SbjID) {
  if (SbjID > 0) return CountOf(Format("SELECT COUNT(*) FROM [AllTest] WHERE [SbjID]=%d AND [Star] > 0", SbjID));
  return CountOf("SELECT COUNT(*) FROM [AllTest] WHERE [Star] > 0");
}

// The query must return SbjID and Subject as columns 0 and 1. The rows are appended after the
// all-subjects entry in the query's own order.
TTestSubjectArr TTestAllTest::SubjectsOf(const std::string& SQL) {
  TTestSubjectArr Subjects{AllSubjects()};
  auto Data = GetDataSet(SQL);
  for (Data->First(); !Data->Eof(); Data->Next()) {
    TTestSubjectRec R;
    R.SbjID = Data->Fields(0).AsInteger();
    R.Subject = Trim(Data->Fields(1).AsString());
    Subjects.push_back(std::move(R));
  }
  return Subjects;
}

TTestSubjectArr TTestAllTest::GetFavSubjects() {
  return SubjectsOf(
      "SELECT DISTINCT B.[SbjID],B.[Subject] FROM [AllTest] A INNER JOIN [Subject] B ON A.[SbjID]=B.[SbjID] WHERE [IsFav]='TRUE' ORDER BY B.[SbjID]");
}

TTestSubjectArr TTestAllTest::GetStarSubjects() {
  return SubjectsOf(
      "SELECT DISTINCT B.[SbjID],B.[Subject] FROM [AllTest] A INNER JOIN [Subject] B ON A.[SbjID]=B.[SbjID] WHERE [Star] > 0 ORDER BY B.[SbjID]");
}

// Columns 0–2 must be AllTestID, StyleID and TableID. SbjID stays 0 because ListRows does not read
// it.
TFavTestArr TTestAllTest::ReadTestPage(const std::string& SQL, int Page, int PageSize) {
  std::vector<TKeywordMatch> Rows;
  auto Data = GetDataSet(SQL);
  Rows.reserve(static_cast<size_t>(Data->RecordCount()));
  for (Data->First(); !Data->Eof(); Data->Next()) {
    // By position: the engine's names for the columns of a compound query
    // are its own choice.
    TKeywordMatch& R = Rows.emplace_back();
    R.AllTestID = Data->Fields(0).AsInteger();
    R.StyleID = Data->Fields(1).AsInteger();
    R.TableID = Data->Fields(2).AsInteger();
  }
  return ListRows(Rows, Page, PageSize);
}

// Numbering example: Page 3 with PageSize 20 gives the first row No 41. Source must already be the
// page's rows; nothing is skipped here.
TFavTestArr TTestAllTest::ListRows(const std::vector<TKeywordMatch>& Source, int Page, int PageSize) {
  TFavTestArr Rows;
  int Count = static_cast<int>(Source.size());
  if (Count == 0) return Rows;
  Rows.reserve(Source.size());
  // One style reader and one title reader serve the whole page, so each type's title statement is
  // prepared once per page.
  TTestStyle Styles;
  TTitleReader Titles(Handle());
  for (int i = 0; i < Count; ++i) {
    const TKeywordMatch& M = Source[static_cast<size_t>(i)];
    TFavTestRec R;
    R.No = (Page - 1) * PageSize + i + 1;
    R.AllTestID = M.AllTestID;
    R.StyleID = M.StyleID;
    R.Style = Styles.GetStyleName(R.StyleID);
    int Type = Styles.GetStyleType(R.StyleID);
    std::string Title;
    // The checks short-circuit: Read is never tried for BTEST or an unknown type. When Read fails,
    // GetTestTitle runs the formatted query and reports errors its usual way (or aborts for an
    // unknown type).
    if (Type == BTEST || !TitleSQL(Type) || !Titles.Read(Type, M.TableID, Title)) Title = GetTestTitle(M.TableID, Type);
    R.Title = Trim(Title);
    Rows.push_back(std::move(R));
    // Progress runs from 0 to Count-1; with a single row both values are 0.
    ShowProgress(i, Count - 1, "正在执行...");
  }
  return Rows;
}

TFavTestArr TTestAllTest::GetFavTestPage(int Page, int PageSize, int SbjID) {
  std::string SQL =
      SbjID > 0
          ? Format("SELECT [AllTestID],[StyleID],[TableID] FROM [AllTest] WHERE [SbjID]=%d AND [IsFav]='TRUE'", SbjID)
          : std::string("SELECT [AllTestID],[StyleID],[TableID] FROM [AllTest] WHERE [IsFav]='TRUE'");
  // Ordering by StyleID and then AllTestID fixes the row order. That keeps pages from overlapping
  // and lets No count on across them.
  return ReadTestPage(AddPageLimit(SQL, " ORDER BY [StyleID],[AllTestID] ", Page, PageSize), Page, PageSize);
}

TFavTestArr TTestAllTest::GetStarTestPage(int Page, int PageSize, int SbjID) {
  std::string SQL =
      SbjID > 0 ? Format("SELECT [AllTestID],[StyleID],[TableID] FROM [AllTest] WHERE [SbjID]=%d AND [Star] > 0", SbjID)
                : std::string("SELECT [AllTestID],[StyleID],[TableID] FROM [AllTest] WHERE [Star] > 0");
  return ReadTestPage(AddPageLimit(SQL, " ORDER BY [StyleID],[AllTestID] ", Page, PageSize), Page, PageSize);
}

// Each style's template gets its placeholders filled in the order StyleID, subject filter,
// keyword. The keyword goes last, so placeholder-like text inside it is never rewritten.
std::string TTestAllTest::BuildKeywordUnionSQL(const std::string& Head, const std::string& SbjIDs,
                                               const std::string& KeyWord) {
  std::string SubjectWhere = BuildSubjectWhere(SbjIDs);
  std::string Pattern = KeywordPattern(KeyWord);
  TStyleIDArr StyleIDs;
  TTestStyle Styles;
  Styles.GetStyleIDs(StyleIDs);
  std::string SQL;
  for (int StyleID : StyleIDs) {
    std::string Part = KeywordTemplate(Styles.GetStyleType(StyleID));
    Part = ReplaceText(Part, "<StyleID>", IntToStr(StyleID));
    Part = ReplaceText(Part, "<SbjIDWhere>", SubjectWhere);
    Part = ReplaceText(Part, "<KeyWord>", Pattern);
    // UNION, unlike UNION ALL, drops duplicate rows, so a question reached through several parts
    // is listed once.
    SQL += " UNION " + Head + Part;
  }
  if (SQL.empty()) return "";
  // Drops the leading " UNION " (7 characters) that the loop puts before the first part.
  return SQL.substr(7);
}

// The columns match the union's head in the same order, so FindKeywordMatches reads both result
// sets by the same positions.
std::string TTestAllTest::KeywordIndexSQL(const std::string& SbjIDs) {
  // CROSS JOIN keeps the index outside: walking AllTest in StyleID order
  // instead (to save the sort) would look up every question's body.
  return "SELECT A.[AllTestID],A.[StyleID],A.[TableID],A.[SbjID] FROM [KeywordIndex] K CROSS JOIN [AllTest] A ON "
         "A.[AllTestID]=K.[AllTestID] WHERE " +
         BuildSubjectWhere(SbjIDs) + " lorvane_contains(K.[Body],?1) ORDER BY A.[StyleID],A.[AllTestID]";
}

TTestAllTest::TKeywordMatchArr TTestAllTest::FindKeywordMatches(const std::string& KeyWord, const std::string& SbjIDs) {
  // Built first in every case: it checks every style's type, and a bank
  // without styles has nothing to match.
  std::string Union = BuildKeywordUnionSQL("SELECT A.[AllTestID],A.[StyleID],A.[TableID],A.[SbjID] ", SbjIDs, KeyWord);
  TKeywordMatchArr Matches;
  if (Union.empty()) return Matches;
  sqlite3* Db = Handle();
  std::string SQL;
  // An empty keyword or one containing a NUL byte always takes the plain query, even when the
  // index table exists.
  bool Indexed = KeywordIndexCanMatch(KeyWord) && HasKeywordIndex(Db);
  if (Indexed) {
    // Registered on every indexed search, so the function exists on this connection before the
    // statement that calls it is prepared.
    RegisterKeywordMatch(Db);
    // The bodies are read straight from the mapped file rather than copied
    // page by page: the whole index is read on every search.
    sqlite3_exec(Db, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
    SQL = KeywordIndexSQL(SbjIDs);
  } else {
    // The ORDER BY is applied to the whole compound query, giving the same order as the indexed
    // query.
    SQL = Union + " ORDER BY A.[StyleID],A.[AllTestID]";
  }
  sqlite3_stmt* Stmt = nullptr;
  if (sqlite3_prepare_v2(Db, SQL.c_str(), -1, &Stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(Stmt);
    RaiseError("Error executing SQL", SQL);
  }
  // SQLITE_STATIC makes SQLite use the buffer without copying it. Folded stays in scope until
  // after finalize, so the bound bytes outlive every step.
  std::string Folded = FoldKeywordText(KeyWord);
  if (Indexed) sqlite3_bind_blob(Stmt, 1, Folded.data(), static_cast<int>(Folded.size()), SQLITE_STATIC);
  int Rc;
  while ((Rc = sqlite3_step(Stmt)) == SQLITE_ROW) {
    TKeywordMatch& M = Matches.emplace_back();
    M.AllTestID = sqlite3_column_int(Stmt, 0);
    M.StyleID = sqlite3_column_int(Stmt, 1);
    M.TableID = sqlite3_column_int(Stmt, 2);
    M.SbjID = sqlite3_column_int(Stmt, 3);
  }
  sqlite3_finalize(Stmt);
  // The statement is finalized before the error is raised, so it is released whether or not
  // stepping ended in SQLITE_DONE.
  if (Rc != SQLITE_DONE) RaiseError("Could not retrieve data", SQL);
  return Matches;
}

// A blank list, or one that cleans to nothing, keeps every match. Otherwise, with "3,5", only
// matches whose SbjID is 3 or 5 remain, in their original order.
TTestAllTest::TKeywordMatchArr TTestAllTest::MatchesOfSubjects(const TKeywordMatchArr& Matches,
                                                               const std::string& SbjIDs) {
  std::string IDs = CleanIDList(SbjIDs);
  if (Trim(SbjIDs).empty() || IDs.empty()) return Matches;
  std::set<int> Wanted;
  for (const std::string& Piece : SplitByChar(IDs, ',')) Wanted.insert(StrToInt(Piece));
  TKeywordMatchArr Out;
  for (const TKeywordMatch& M : Matches)
    if (Wanted.count(M.SbjID)) Out.push_back(M);
  return Out;
}

// The set yields each SbjID once, in ascending order; names come from the subject catalogue one
// call per id.
TTestSubjectArr TTestAllTest::SubjectsOfMatches(const TKeywordMatchArr& Matches) {
  std::set<int> IDs;
  for (const TKeywordMatch& M : Matches) IDs.insert(M.SbjID);
  TTestSubjectArr Subjects{AllSubjects()};
  if (IDs.empty()) return Subjects;
  TTestSubject Names;
  for (int ID : IDs) {
    TTestSubjectRec R;
    R.SbjID = ID;
    R.Subject = Names.GetSubjectName(ID);
    Subjects.push_back(std::move(R));
  }
  return Subjects;
}

TFavTestArr TTestAllTest::MatchPage(const TKeywordMatchArr& Matches, int Page, int PageSize) {
  // Example: 45 matches with PageSize 20 and Page 3 give First 40 and Last 45, so rows 41–45 are
  // listed. A negative start is clamped to 0, and a PageSize of 0 or less yields no rows.
  size_t First = static_cast<size_t>(std::max(0, PageSize * (Page - 1)));
  if (First >= Matches.size() || PageSize <= 0) return {};
  size_t Last = std::min(Matches.size(), First + static_cast<size_t>(PageSize));
  return ListRows(TKeywordMatchArr(Matches.begin() + static_cast<std::ptrdiff_t>(First),
                                   Matches.begin() + static_cast<std::ptrdiff_t>(Last)),
                  Page, PageSize);
}

TTestSubjectArr TTestAllTest::ListedSubjects(const std::string& SbjIDs) {
  return SubjectsOf(Format("SELECT [SbjID],[Subject] FROM [Subject] WHERE [SbjID] IN (%s)", CleanIDList(SbjIDs)));
}

TTestSubjectArr TTestAllTest::GetKeywordSubjects(const std::string& KeyWord, const std::string& SbjIDs) {
  // A non-empty list returns the listed subjects without running any search.
  if (!Trim(SbjIDs).empty()) return ListedSubjects(SbjIDs);
  return SubjectsOfMatches(FindKeywordMatches(KeyWord, SbjIDs));
}

int TTestAllTest::CountKeywordTests(const std::string& KeyWord, const std::string& SbjIDs) {
  // Runs the full search and counts the matches; the page call searches again on its own.
  return static_cast<int>(FindKeywordMatches(KeyWord, SbjIDs).size());
}

TFavTestArr TTestAllTest::GetKeywordTestPage(int Page, int PageSize, const std::string& SbjIDs,
                                             const std::string& KeyWord) {
  return MatchPage(FindKeywordMatches(KeyWord, SbjIDs), Page, PageSize);
}

std::string TTestAllTest::GetTestTitle(int TableID, int StyleType) {
  if (StyleType == BTEST) return BTestTitle;
  const char* Fmt = TitleSQL(StyleType);
  // A type outside the known ones aborts here rather than running a query.
  if (!Fmt) ShowFmtAndAbort("无法处理ATestStyleType=%d的情况。", StyleType);
  auto Data = GetDataSet(FormatRuntime(Fmt, TableID));
  if (Data->RecordCount() == 0) return "";
  Data->First();
  return Data->Fields(0).AsString();
}

void TTestAllTest::SetIsRight(int AllTestID, bool IsRight) {
  ExecSQL(Format("UPDATE [AllTest] SET [IsRight]='%s' WHERE [AllTestID]=%d", BoolToText(IsRight), AllTestID));
}

// Replies are summed per AllTestID in first-seen order, with Index mapping each id to its slot in
// Sums. For example, two replies to question 7 worth 2 points each, scored 1 and 2, become Score 4
// and UserScore 3.
void TTestAllTest::UpdateRightMarks(const TTestUserReplyArr& Replies) {
  if (Replies.empty()) return;
  // Sum per question, so the items of a group count together.
  TAllTestIDScoreArr Sums;
  std::map<int, size_t> Index;
  for (const TTestUserReplyRec& R : Replies) {
    auto [It, Added] = Index.try_emplace(R.AllTestID, Sums.size());
    if (Added) Sums.push_back(TAllTestIDScoreRec{R.AllTestID, 0, 0});
    Sums[It->second].Score += R.Score;
    Sums[It->second].UserScore += R.UserScore;
  }
  // All marks are written in one transaction; any exception rolls back every mark and is passed
  // on.
  BeginTransaction();
  try {
    for (const TAllTestIDScoreRec& S : Sums) {
      // A style worth 0 points says nothing about right or wrong.
      if (S.Score == 0) continue;
      // Example: UserScore 1 of Score 2 gives a rate of 50, which is above 49.0, so the question
      // is marked right.
      double Rate = S.UserScore * 100 / S.Score;
      SetIsRight(S.AllTestID, Rate > 49.0);
    }
    Commit();
  } catch (...) {
    Rollback();
    throw;
  }
}

// Replies whose text is empty or a lone NUL are skipped. An id listed twice is still raised once,
// because the UPDATE touches each row once.
void TTestAllTest::IncTestedNum(const TTestUserReplyArr& Replies) {
  if (Replies.empty()) return;
  std::string IDs;
  for (const TTestUserReplyRec& R : Replies) {
    if (R.Reply.empty() || R.Reply == std::string(1, '\0')) continue;
    if (!IDs.empty()) IDs += ",";
    IDs += IntToStr(R.AllTestID);
  }
  BeginTransaction();
  try {
    ExecSQL(Format("UPDATE [AllTest] SET [TestedNum]=[TestedNum]+1 WHERE [AllTestID] IN (%s)", IDs));
    Commit();
  } catch (...) {
    Rollback();
    throw;
  }
}

uint8_t TTestAllTest::GetStar(int AllTestID) {
  auto Data = GetDataSet(Format("SELECT [Star] FROM [AllTest] WHERE [AllTestID]=%d", AllTestID));
  if (Data->RecordCount() == 0) return 0;
  Data->First();
  // A missing row gives 0. The integer is narrowed to uint8_t without the clamping GetMarks
  // applies.
  return static_cast<uint8_t>(Data->Fields(0).AsInteger());
}

void TTestAllTest::SetStar(int AllTestID, uint8_t Star) {
  ExecSQL(Format("UPDATE [AllTest] SET [Star]=%d WHERE [AllTestID]=%d", static_cast<int>(Star), AllTestID));
}

void TTestAllTest::SetFav(int AllTestID, bool IsFav) {
  ExecSQL(Format("UPDATE [AllTest] SET [IsFav]='%s' WHERE [AllTestID]=%d", BoolToText(IsFav), AllTestID));
}

// Ids are sent in chunks of 500: 1200 ids make three queries of 500, 500 and 200. Results are
// keyed by id, so repeats collapse into one entry.
std::map<int, TTestAllTest::TQuestionMarks> TTestAllTest::GetMarks(const std::vector<int>& AllTestIDs) {
  std::map<int, TQuestionMarks> marks;
  // A page holds a few hundred questions at most; the lists are cut anyway,
  // so that no statement grows with whatever a caller hands in.
  constexpr size_t Chunk = 500;
  for (size_t from = 0; from < AllTestIDs.size(); from += Chunk) {
    std::string ids;
    for (size_t i = from; i < std::min(AllTestIDs.size(), from + Chunk); ++i)
      ids += (ids.empty() ? "" : ",") + IntToStr(AllTestIDs[i]);
    auto Data = GetDataSet(Format("SELECT [AllTestID],[IsFav],[Star] FROM [AllTest] WHERE [AllTestID] IN (%s)", ids));
    for (Data->First(); !Data->Eof(); Data->Next()) {
      TQuestionMarks& m = marks[Data->Fields(0).AsInteger()];
      // Trimmed and upper-cased, so "true" or " TRUE " count as favourites and anything else does
      // not.
      m.IsFav = UpperCase(Trim(Data->Fields(1).AsString())) == "TRUE";
      const int star = Data->Fields(2).AsInteger();
      // Clamped into the uint8_t range: -1 becomes 0 and 300 becomes 255.
      m.Star = static_cast<uint8_t>(std::clamp(star, 0, 255));
    }
  }
  return marks;
}

// Appends to StyleIDs without clearing it, so the caller decides what the array starts with.
void TTestAllTest::GetChapterStyleIDs(int CptID, TStyleIDArr& StyleIDs) {
  auto Data =
      GetDataSet(Format("SELECT DISTINCT [StyleID] FROM [AllTest] WHERE [CptID]=%d ORDER BY [StyleID] ASC", CptID));
  for (Data->First(); !Data->Eof(); Data->Next()) StyleIDs.push_back(Data->Fields(0).AsInteger());
}
