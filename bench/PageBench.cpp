// Page building against its floor: for each page, the time to build it and
// the time of the bare SQL reads the same page needs (prepare, step every row,
// read every column; no records, no markup), on a generated bank of 50 000
// questions. The interesting figure is the ratio, reported as "x_floor".
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bank/clsBankSynth.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "storage/clsLanBs_Main.h"
#include "storage/clsTestStyle.h"
#include "testbuild/clsCreateTest_A3TEST.h"
#include "testbuild/clsCreateTest_ATEST.h"
#include "testbuild/clsCreateTest_BTEST.h"
#include "testbuild/clsCreateTest_Chapter.h"
#include "testbuild/clsCreateTest_FavTest.h"
#include "testbuild/clsCreateTest_JDTEST.h"
#include "testbuild/clsCreateTest_PDTEST.h"
#include "testbuild/clsCreateTest_RandTest.h"
#include "testbuild/clsCreateTest_TKTEST.h"
#include "testbuild/clsCreateTest_XTEST.h"
#include "testbuild/clsTestAllTest.h"
#include "testbuild/prgSQL.h"

namespace fs = std::filesystem;

static const int BenchChapter = 1;
static const char* const BenchKeyword = "肺";
// The search window takes keywords of two characters and more.
static const char* const BenchSearchKeyword = "数据";

// ---------------------------------------------------------------------------
// The bank: built once per run in a temporary installation.
// ---------------------------------------------------------------------------

static std::string MakeBenchHome() {
  std::string Home =
      (fs::temp_directory_path() / ("lorvane-bench-" + std::to_string(std::random_device{}()))).string() + "/";
  fs::create_directories(Home + "Data");
  fs::create_directories(Home + "Menu/Model");
  fs::copy_file(std::string(LORVANE_SOURCE_DIR) + "/Menu/Model/Test.html", Home + "Menu/Model/Test.html");
  TBankSynthOptions Options;
  // LORVANE_BENCH_QUESTIONS: another bank size (50 000 unless set).
  const char* Questions = std::getenv("LORVANE_BENCH_QUESTIONS");
  Options.Questions = Questions && std::atoi(Questions) > 0 ? std::atoi(Questions) : 50000;
  Options.Lock = false;
  WriteSynthBank(Home + "Data/Maindb.db", Options);
  SetGlobeForHome(Home);
  // The bench chapter holds 300 questions: 50 more from the next chapter.
  TLanBs_Main Db;
  Db.ExecSQL(
      Format("UPDATE [AllTest] SET [CptID]=%d WHERE [AllTestID] IN (SELECT [AllTestID] FROM [AllTest] "
             "WHERE [CptID]=%d ORDER BY [AllTestID] LIMIT (300 - (SELECT COUNT(*) FROM [AllTest] WHERE [CptID]=%d)))",
             BenchChapter, BenchChapter + 1, BenchChapter));
  return Home;
}

// ---------------------------------------------------------------------------
// Bare SQL reads
// ---------------------------------------------------------------------------

class TBareReader {
 public:
  TBareReader() { sqlite3_open_v2(Globe->DbFileName.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr); }
  ~TBareReader() { sqlite3_close(db_); }
  // Every row's columns read as text; Each gets column Col of every row as int.
  void Read(const std::string& SQL, int Col = -1, const std::function<void(int)>& Each = nullptr) {
    sqlite3_stmt* S = nullptr;
    if (sqlite3_prepare_v2(db_, SQL.c_str(), -1, &S, nullptr) != SQLITE_OK) {
      std::cerr << sqlite3_errmsg(db_) << "\n" << SQL << "\n";
      std::abort();
    }
    int N = sqlite3_column_count(S);
    while (sqlite3_step(S) == SQLITE_ROW) {
      for (int c = 0; c < N; ++c) benchmark::DoNotOptimize(sqlite3_column_text(S, c));
      if (Each) Each(sqlite3_column_int(S, Col));
    }
    sqlite3_finalize(S);
  }

 private:
  sqlite3* db_ = nullptr;
};

static const char* SelectHeadOf(int Type) {
  switch (Type) {
    case ATEST: return ATESTSelectHead;
    case XTEST: return XTESTSelectHead;
    case PDTEST: return PDTESTSelectHead;
    case JDTEST: return JDTESTSelectHead;
    case TKTEST: return TKTESTSelectHead;
    case A3TEST: return A3TESTSelectHead;
    case BTEST: return BTESTSelectHead;
  }
  return "";
}

static std::string ItemSQL(int Type, int GroupID) {
  if (Type == A3TEST)
    return Format(
        "SELECT [A3TestItemID],[A3TestID],[Maintitle],[ItemOrder],[A],[B],[C],[D],[E],[F],[Answer],[ItemNum],[Imgid],[EplID],[OrderID] FROM [A3TestItem] WHERE [A3TestID]=%d ORDER BY [ItemOrder] ASC",
        GroupID);
  return Format(
      "SELECT [BTESTItemID],[BTESTID],[BTitle],[ItemOrder],[Answer],[Imgid],[EplID],[OrderID] FROM [BTESTItem] WHERE [BTESTID]=%d ORDER BY [ItemOrder] ASC",
      GroupID);
}

// The selection query of one style and, for groups, the item query per group.
static void ReadStyle(TBareReader& R, int Type, const std::string& SQL) {
  if (Type == A3TEST || Type == BTEST) {
    std::vector<int> Groups;
    R.Read(SQL, 3, [&](int ID) { Groups.push_back(ID); });
    for (int G : Groups) R.Read(ItemSQL(Type, G));
  } else {
    R.Read(SQL);
  }
}

static const char* const StyleCacheSQL =
    "SELECT [StyleID],[Style],[Score],[Explain],[Type] FROM [Style] ORDER BY [Sortid] ASC, [StyleID] ASC";

struct TStyleInfo {
  int StyleID;
  int Type;
};
static std::vector<TStyleInfo> AllStyles() {
  TTestStyle Styles;
  TStyleIDArr IDs;
  Styles.GetStyleIDs(IDs);
  std::vector<TStyleInfo> Out;
  for (int ID : IDs) Out.push_back({ID, Styles.GetStyleType(ID)});
  return Out;
}
static int TypeOf(int StyleID) { return TTestStyle().GetStyleType(StyleID); }

static void FloorChapter() {
  TBareReader R;
  std::vector<int> StyleIDs;
  R.Read(Format("SELECT DISTINCT [StyleID] FROM [AllTest] WHERE [CptID]=%d ORDER BY [StyleID] ASC", BenchChapter), 0,
         [&](int ID) { StyleIDs.push_back(ID); });
  R.Read(StyleCacheSQL);
  for (int ID : StyleIDs) {
    int Type = TypeOf(ID);
    ReadStyle(R, Type, SelectByChapterSQL(SelectHeadOf(Type), BenchChapter, ID, ""));
  }
  R.Read(Format("SELECT [Chapter] FROM [Chapter] WHERE [CptID]=%d", BenchChapter));
}

// 100 questions (groups count once) over every style, in the bank's shares.
static TSimulateExamRec ExamOfHundred() {
  TSimulateExamRec Exam;
  int Counts[] = {30, 12, 12, 10, 8, 6, 11, 11};
  int i = 0;
  for (const TStyleInfo& S : AllStyles()) Exam.StyleNums.push_back({S.StyleID, Counts[i++ % 8]});
  return Exam;
}

// The ids of each style, then the rows of the first Count of them (which
// ones does not change the cost).
static void FloorExam(const TSimulateExamRec& Exam) {
  TBareReader R;
  R.Read(StyleCacheSQL);
  for (const TStyleNumRec& S : Exam.StyleNums) {
    int Type = TypeOf(S.StyleID);
    std::vector<int> IDs;
    R.Read(SelectCandidateIDsSQL(S.StyleID, ""), 0, [&](int ID) { IDs.push_back(ID); });
    IDs.resize(std::min(IDs.size(), static_cast<size_t>(S.Count)));
    ReadStyle(R, Type, SelectByIDsSQL(SelectHeadOf(Type), JoinIDList(IDs), S.StyleID));
  }
}

// What the drawing replaced: each style sorted at random in SQL.
static void SortedExam(const TSimulateExamRec& Exam) {
  TBareReader R;
  R.Read(StyleCacheSQL);
  for (const TStyleNumRec& S : Exam.StyleNums) {
    int Type = TypeOf(S.StyleID);
    ReadStyle(R, Type, SelectRandomSQL(SelectHeadOf(Type), S.StyleID, S.Count, ""));
  }
}

static std::string KeywordPageSQL(const char* KeyWord = BenchKeyword) {
  TTestAllTest Index;
  std::string Union = Index.BuildKeywordUnionSQL("SELECT A.[AllTestID],A.[StyleID],A.[TableID] ", "", KeyWord);
  return AddPageLimit(Union, " ORDER BY A.[StyleID],A.[AllTestID] ", 1, 50);
}

static void FloorKeywordList(const std::string& SQL) {
  TBareReader R;
  R.Read(StyleCacheSQL);
  struct Row {
    int ID, Style, Table;
  };
  std::vector<Row> Rows;
  {
    sqlite3* Db;
    sqlite3_open_v2(Globe->DbFileName.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* S;
    sqlite3_prepare_v2(Db, SQL.c_str(), -1, &S, nullptr);
    while (sqlite3_step(S) == SQLITE_ROW)
      Rows.push_back({sqlite3_column_int(S, 0), sqlite3_column_int(S, 1), sqlite3_column_int(S, 2)});
    sqlite3_finalize(S);
    sqlite3_close(Db);
  }
  static const char* Titles[] = {"SELECT [MainTitle] FROM [ATEST] WHERE [ATestID]=%d",
                                 "SELECT [FrontTitle] AS [MainTitle] FROM [A3Test] WHERE [A3TestID]=%d",
                                 nullptr,
                                 "SELECT [MainTitle] FROM [XTEST] WHERE [XTestID]=%d",
                                 "SELECT [MainTitle] FROM [JDTEST] WHERE [JDTestID]=%d",
                                 "SELECT [MainTitle] FROM [TKTEST] WHERE [TKTestID]=%d",
                                 "SELECT [MainTitle] FROM [PDTEST] WHERE [PDTestID]=%d"};
  for (const Row& Rw : Rows) {
    int Type = TypeOf(Rw.Style);
    if (Titles[Type]) R.Read(FormatRuntime(Titles[Type], Rw.Table));
  }
}

static void FloorListPage(const TFavTestArr& Rows) {
  TBareReader R;
  R.Read(StyleCacheSQL);
  for (const TStyleID_AllTestIDsRec& G : GroupByStyle(Rows)) {
    int Type = TypeOf(G.StyleID);
    ReadStyle(R, Type, SelectByIDsSQL(SelectHeadOf(Type), G.AllTestIDs, G.StyleID));
  }
}

// ---------------------------------------------------------------------------
// Benchmarks: each measures the build and, in the same run, its floor.
// ---------------------------------------------------------------------------

// CPU time of this thread: on a machine shared with other work, wall time
// measures the neighbours as much as the code.
static double CpuNow() {
  timespec T;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) * 1e-9;
}

static double Seconds(const std::function<void()>& F, int Times) {
  double T0 = CpuNow();
  for (int i = 0; i < Times; ++i) F();
  return (CpuNow() - T0) / Times;
}

// The floor in ms and the build's time as a multiple of it (both CPU time).
static void Finish(benchmark::State& State, double Build, double Floor) {
  State.counters["floor_ms"] = Floor * 1e3;
  State.counters["x_floor"] = Build / Floor;
}

static void BM_ExamOf100(benchmark::State& State) {
  TSimulateExamRec Exam = ExamOfHundred();
  double T0 = CpuNow();
  for (auto _ : State) benchmark::DoNotOptimize(TCreateTest_RandTest().CreateTest(Exam));
  double Build = (CpuNow() - T0) / static_cast<double>(State.iterations());
  double Floor = Seconds([&] { FloorExam(Exam); }, 5);
  Finish(State, Build, Floor);
}

static void BM_ExamOf100_SortedInSQL(benchmark::State& State) {
  TSimulateExamRec Exam = ExamOfHundred();
  double T0 = CpuNow();
  for (auto _ : State) SortedExam(Exam);
  double Sorted = (CpuNow() - T0) / static_cast<double>(State.iterations());
  double Floor = Seconds([&] { FloorExam(Exam); }, 5);
  Finish(State, Sorted, Floor);
}

static void BM_ChapterOf300(benchmark::State& State) {
  double T0 = CpuNow();
  for (auto _ : State) benchmark::DoNotOptimize(TCreateTest_Chapter().CreateTest(BenchChapter));
  double Build = (CpuNow() - T0) / static_cast<double>(State.iterations());
  double Floor = Seconds(FloorChapter, 5);
  Finish(State, Build, Floor);
}

static void BM_KeywordListPageOf50(benchmark::State& State) {
  double T0 = CpuNow();
  for (auto _ : State) benchmark::DoNotOptimize(TTestAllTest().GetKeywordTestPage(1, 50, "", BenchKeyword));
  double Build = (CpuNow() - T0) / static_cast<double>(State.iterations());
  std::string SQL = KeywordPageSQL();
  double Floor = Seconds([&] { FloorKeywordList(SQL); }, 5);
  Finish(State, Build, Floor);
}

// The search window's first answer: tabs, count and page 1 from one pass.
static void BM_KeywordSearchTabsCountPage(benchmark::State& State) {
  double T0 = CpuNow();
  for (auto _ : State) {
    TTestAllTest Index;
    TTestAllTest::TKeywordMatchArr Matches = Index.FindKeywordMatches(BenchSearchKeyword, "");
    benchmark::DoNotOptimize(TTestAllTest::SubjectsOfMatches(Matches));
    benchmark::DoNotOptimize(Index.MatchPage(Matches, 1, 50));
  }
  double Build = (CpuNow() - T0) / static_cast<double>(State.iterations());
  // Its floor: one bare run of the LIKE query over the question tables, as
  // a bank without the keyword index is searched.
  std::string SQL = KeywordPageSQL(BenchSearchKeyword);
  double Floor = Seconds([&] { FloorKeywordList(SQL); }, 3);
  Finish(State, Build, Floor);
}

static void BM_TestPageOf50KeywordMatches(benchmark::State& State) {
  TFavTestArr Rows = TTestAllTest().GetKeywordTestPage(1, 50, "", BenchKeyword);
  double T0 = CpuNow();
  for (auto _ : State) benchmark::DoNotOptimize(TCreateTest_FindTest().CreateTest(Rows));
  double Build = (CpuNow() - T0) / static_cast<double>(State.iterations());
  double Floor = Seconds([&] { FloorListPage(Rows); }, 5);
  Finish(State, Build, Floor);
}

BENCHMARK(BM_ExamOf100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExamOf100_SortedInSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChapterOf300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordSearchTabsCountPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordListPageOf50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TestPageOf50KeywordMatches)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string Home = MakeBenchHome();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DoneGlobe();
  fs::remove_all(Home);
  return 0;
}
