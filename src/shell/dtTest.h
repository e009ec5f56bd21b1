// dtTest: the shared records, question types and named constants.
// Records are plain value types; arrays are std::vector. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Date-time as a day count: days since 1899-12-30, fraction = time of day.
using TDateTime = double;

// ---------------------------------------------------------------------------
// Enumerations
// ---------------------------------------------------------------------------

// Question type (the name used in the program's error messages).
enum ATestStyleType : int {
  ATEST = 0,   // one correct option among A-F
  A3TEST = 1,  // shared case text, several single-answer items (A3TESTITEM)
  BTEST = 2,   // shared option list, several items (BTESTITEM)
  XTEST = 3,   // several correct options among A-F
  JDTEST = 4,  // short free-text answer
  TKTEST = 5,  // fill in the blank
  PDTEST = 6,  // true/false (options A, B)
};
constexpr int ATestStyleTypeCount = 7;

// Test kind (stored in History.TestKind; one byte). The value 3 is not produced.
enum TTestKind : uint8_t {
  tkChapter = 1,       // chapter practice; caption = the chapter's name
  tkSimulateExam = 2,  // simulated exam, "模拟考试"
  tkFav = 4,           // favourite questions, "精华试题"
  tkStar = 5,          // starred questions, "星级试题"
  tkFind = 6,          // search result, "试题查找"
  tkWrongBook = 7,     // questions of the notebook of mistakes, "错题重做" or "今日复习"
  tkStudyPlan = 8,     // chosen by the analysis window: "掌握练习：…" (not yet mastered), or "今日计划"
};

// Question range (the name used in the program's error messages).
enum ATestRang : uint8_t {
  trAll = 0,    // all questions
  trNew = 1,    // never answered
  trWrong = 2,  // answered wrongly
  trStar = 3,   // starred
  trFav = 4,    // favourites
};

// Condition switches: a byte of bits.
using TTestOptions = uint8_t;
constexpr TTestOptions toTestRang = 1;
constexpr TTestOptions toSubject = 2;
constexpr TTestOptions toSource = 4;
constexpr TTestOptions toStyle = 8;

// ---------------------------------------------------------------------------
// Named constants (texts exact)
// ---------------------------------------------------------------------------

inline constexpr const char* TrueText = "TRUE";
inline constexpr const char* FalseText = "FALSE";

// Table names.
inline constexpr const char* TableATEST = "ATEST";
inline constexpr const char* TableJDTEST = "JDTEST";
inline constexpr const char* TablePDTEST = "PDTEST";
inline constexpr const char* TableTKTEST = "TKTEST";
inline constexpr const char* TableXTEST = "XTEST";
inline constexpr const char* TableA3TEST = "A3TEST";
inline constexpr const char* TableA3TESTITEM = "A3TESTITEM";
inline constexpr const char* TableBTEST = "BTEST";
inline constexpr const char* TableBTESTITEM = "BTESTITEM";

// ChildTableName / ChildTableID of a question without child rows.
inline constexpr const char* NoChildTable = "NoChildTable";
constexpr int NoChildTableID = 0;

// Type names by ATestStyleType value (index 0..6).
inline constexpr const char* ATestStyleTypeNames[ATestStyleTypeCount] = {"ATEST",  "A3TEST", "BTEST", "XTEST",
                                                                         "JDTEST", "TKTEST", "PDTEST"};

// Element id suffixes of the test page.
inline constexpr const char* ShowButtonSuffix = "_ShowButton";
inline constexpr const char* AnswerSuffix = "_Answer";
inline constexpr const char* ReplySuffix = "_Reply";
inline constexpr const char* ColorSuffix = "_Color";

// Page placeholders of Model/Test.html.
inline constexpr const char* TestCaptionPlaceholder = "[TestCaption]";
inline constexpr const char* AllTestHTMLPlaceholder = "[AllTestHTML]";

// Separators of the numbered texts of a test page. The first two are the same
// character (U+FF0E) but kept apart, so that option letters and question
// numbers can be given different marks without touching each other.
inline constexpr const char* OptionSeparator = "．";   // after an option letter
inline constexpr const char* NumberSeparator = "．";   // after a question or item number
inline constexpr const char* SectionSeparator = "、";  // after a section numeral
inline constexpr const char* AnswerSeparator = "；";   // between the answers of a group

// Marker colours of a marked test page: right in black, wrong in red.
inline constexpr const char* RightAnswerColor = "#000000";
inline constexpr const char* WrongAnswerColor = "#FF0000";

constexpr int NoHistoryID = -1;  // OldHistoryID of a test that is not a re-show
constexpr int NoChapterID = -1;  // CptID of a test that is not a chapter practice

// Test-kind captions.
inline constexpr const char* SimulateExamCaption = "模拟考试";
inline constexpr const char* FavTestCaption = "精华试题";
inline constexpr const char* StarTestCaption = "星级试题";
inline constexpr const char* FindTestCaption = "试题查找";
inline constexpr const char* WrongBookCaption = "错题本";
inline constexpr const char* WrongRetakeCaption = "错题重做";
inline constexpr const char* TodayReviewCaption = "今日复习";

// ---------------------------------------------------------------------------
// Simple arrays
// ---------------------------------------------------------------------------

// The parameter list of ExecSQLParams: UTF-8 texts.
using TArrPChar = std::vector<std::string>;
using TArrString = std::vector<std::string>;
using TStyleIDArr = std::vector<int>;

// ---------------------------------------------------------------------------
// Question records
// ---------------------------------------------------------------------------

/// A question with up to six options: 单选题 (ATEST) and 多选题 (XTEST) rows
/// read alike. TestID is the row's key in its own table.
struct TChoiceTestRec {
  int AllTestID = 0;
  int EplID = 0;
  int ImgID = 0;
  int TestID = 0;
  std::string MainTitle, A, B, C, D, E, F, Answer;
  int ItemNum = 0;
  std::string Explain;
};
using TATestRec = TChoiceTestRec;
using TATestArr = std::vector<TATestRec>;
using TXTestRec = TChoiceTestRec;
using TXTestArr = std::vector<TXTestRec>;

struct TPDTestRec {
  int AllTestID = 0;
  int EplID = 0;
  int ImgID = 0;
  int PDTestID = 0;
  std::string MainTitle, A, B, Answer, Explain;
};
using TPDTestArr = std::vector<TPDTestRec>;

/// A question answered in words: 简答题 (JDTEST) and 填空题 (TKTEST) rows
/// read alike. TestID is the row's key in its own table.
struct TTextTestRec {
  int AllTestID = 0;
  int EplID = 0;
  int ImgID = 0;
  int TestID = 0;
  std::string MainTitle, Answer, Explain;
};
using TJDTestRec = TTextTestRec;
using TJDTestArr = std::vector<TJDTestRec>;
using TTKTestRec = TTextTestRec;
using TTKTestArr = std::vector<TTKTestRec>;

struct TA3TestItemRec {
  int A3TestItemID = 0;
  int A3TestID = 0;
  std::string MainTitle;
  int ItemOrder = 0;
  std::string A, B, C, D, E, F, Answer;
  int ItemNum = 0;
  int EplID = 0;
  int ImgID = 0;
  int OrderID = 0;
};
using TA3TestItemArr = std::vector<TA3TestItemRec>;

struct TA3TestRec {
  int AllTestID = 0;
  int EplID = 0;
  int ImgID = 0;
  int A3TestID = 0;
  std::string FrontTitle;  // the shared case text
  TA3TestItemArr Items;
  std::string Explain;
};
using TA3TestArr = std::vector<TA3TestRec>;

struct TBTestItemRec {
  int BTESTItemID = 0;
  int BTESTID = 0;
  std::string BTitle;
  int ItemOrder = 0;
  std::string Answer;  // one letter
  int EplID = 0;
  int ImgID = 0;
  int OrderID = 0;
};
using TBTestItemArr = std::vector<TBTestItemRec>;

struct TBTestRec {
  int AllTestID = 0;
  int EplID = 0;
  int ImgID = 0;
  int BTestID = 0;
  std::string MainTitle;
  std::string A, B, C, D, E, F;  // the shared options
  int ItemNum = 0;
  TBTestItemArr Items;
  std::string Explain;
};
using TBTestArr = std::vector<TBTestRec>;

// ---------------------------------------------------------------------------
// Catalogue and settings records
// ---------------------------------------------------------------------------

struct TTestStyleRec {
  int StyleID = 0;
  std::string Style;    // display name
  std::string Explain;  // section explanation
  double Score = 0;     // points per question
  std::string Type;     // one of the seven type names
};
using TTestStyleArr = std::vector<TTestStyleRec>;

struct TTestSubjectRec {
  int SbjID = 0;
  std::string Subject;
  int SortID = 0;
  bool Enabled = false;
};
using TTestSubjectArr = std::vector<TTestSubjectRec>;

struct TTestSourceRec {
  int SrcID = 0;
  std::string Source;
};
using TTestSourceArr = std::vector<TTestSourceRec>;

struct TTestChapterRec {
  int CptID = 0;
  std::string Chapter;
  int TestedNum = 0;  // how often the chapter was practised
};
using TTestChapterArr = std::vector<TTestChapterRec>;

struct TTestTestInfoRec {
  std::string InfoID;
  std::string Title;
};
using TTestTestInfoArr = std::vector<TTestTestInfoRec>;

struct TUserSettingRec {
  TTestStyleArr Styles;
  uint8_t Changed = 0;  // bit 0: the score dialog returned altered styles
};

struct TAppInfoRec {
  std::string AppName;   // display name
  std::string AppEName;  // name in Latin letters
  std::string AppVersion;
  std::string DbVersion;
  std::string ErrInfoUrl;  // base address of the error-report service
  std::string Email;       // publisher's contact address
  std::string HomePage;    // publisher's web page
};

// Style values of the test page body, CSS values as written.
struct TTestHtmlSetting {
  std::string BackgroundColor;  // background-color
  std::string FontFamily;       // font-family
  std::string FontSize;         // font-size
  std::string FontColor;        // color
  std::string LineHeight;       // line-height
};

// ---------------------------------------------------------------------------
// Test, answer and result records
// ---------------------------------------------------------------------------

struct TTestHistoryRec {
  int HistoryID = 0;
  std::string Caption;
  int TestNum = 0;
  int RightTestNum = 0;
  TDateTime ReplyStartTime = 0;
  TDateTime ReplyEndTime = 0;
  int OldHistoryID = 0;
  int CptID = 0;
  TTestKind TestKind{};  // 0 until set
  double Score = 0;      // points available
  double UserScore = 0;  // points won
  TDateTime ReplyDate = 0;
};

struct TTestReplyLogRec {
  int ReplyLogID = 0;
  int HistoryID = 0;
  int AllTestID = 0;
  std::string ChildTableName;
  int ChildTableID = 0;
  std::string Answer;
  std::string Reply;
  double Score = 0;
  double UserScore = 0;
  bool IsRight = false;
};

struct TTestUserReplyRec {
  int AllTestID = 0;
  std::string ChildTableName;
  int ChildTableID = 0;
  std::string Answer;  // correct answer
  std::string Reply;   // learner's answer
  int StyleID = 0;
  double Score = 0;
  double UserScore = 0;
  // Whether the reply counts as right: the marking's comparison, or for a
  // 简答题 the learner's own judgement against the reference answer.
  bool IsRight = false;
  // Reply without the blanks typed before and after it (decoded like Reply;
  // the posted body tells a typed blank from a typed "+"): what a fill-in is
  // marked by.
  std::string ReplyTrimmed;
};
using TTestUserReplyArr = std::vector<TTestUserReplyRec>;

// One summary row of a result page.
struct TTestResultRec {
  int StyleID = 0;
  std::string TestStyle;
  int TestCount = 0;
  int TestCount_Right = 0;
  double AllScore = 0;
  double UserScore = 0;
};
using TTestResultArr = std::vector<TTestResultRec>;

// The four parts of an answer element's id.
struct TItemNameInfoRec {
  int AllTestID = 0;
  std::string ChildTableName;
  int ChildTableID = 0;
  int StyleID = 0;
};

struct TReplyItemRec {
  std::string Value;    // option letter
  std::string Caption;  // option text
};
using TReplyItemArr = std::vector<TReplyItemRec>;

struct TReportErrorRec {
  int ReportErrorID = 0;
  int AllTestID = 0;
  std::string Answer;
  std::string RightAnswer;
  std::string OtherError;
  bool IsReport = false;
  bool IsExport = false;
};
using TReportErrorArr = std::vector<TReportErrorRec>;

struct TTestHistory_ShowRec {
  int HistoryID = 0;
  std::string Caption;
  std::string TestNum;
  std::string Speed;
  std::string RightRate;
  std::string UseTime;
  std::string ReplyDate;
  // Beyond the first six: what tells the tests of one day apart.
  std::string ScoreText;  // "UserScore/Score", both "#0.00"
  std::string EndTime;    // ReplyEndTime "hh:nn"
};
using TTestHistory_ShowArr = std::vector<TTestHistory_ShowRec>;

// Switches of THistory_FindOptionRec.
constexpr uint8_t hfoCaption = 1;  // bit 0: search the caption
constexpr uint8_t hfoDate = 2;     // bit 1: search by date

struct THistory_FindOptionRec {
  std::string KeyWord;
  TDateTime FirstDay = 0;
  TDateTime LastDay = 0;
  uint8_t Options = 0;  // hfoCaption | hfoDate
};

struct TTest_FindOptionRec {
  std::string KeyWord;
  TTestSubjectArr Subjects;
  uint8_t Options = 0;  // 1: all subjects; 3: keyword and subject condition
};

struct TStyleNumRec {
  int StyleID = 0;
  int Count = 0;
};
using TStyleNumArr = std::vector<TStyleNumRec>;

struct TSimulateExamRec {
  TStyleNumArr StyleNums;
  uint8_t TestRang = 0;  // an ATestRang value
  TTestSubjectArr Subjects;
  TTestSourceArr Sources;
  uint8_t Options = 0;  // TTestOptions bits
};

struct TTestFilter {
  TTestStyleArr Styles;
  uint8_t TestRang = 0;  // an ATestRang value
  uint8_t Options = 0;   // TTestOptions bits
};

// One row of a question list.
struct TFavTestRec {
  int No = 0;  // row number across pages, from 1
  int AllTestID = 0;
  std::string Title;
  int StyleID = 0;
  std::string Style;
};
using TFavTestArr = std::vector<TFavTestRec>;

struct TStyleID_AllTestIDsRec {
  int StyleID = 0;
  std::string AllTestIDs;  // decimal ids joined by ","
};
using TStyleID_AllTestIDsArr = std::vector<TStyleID_AllTestIDsRec>;

struct TAllTestIDScoreRec {
  int AllTestID = 0;
  double Score = 0;
  double UserScore = 0;
};
using TAllTestIDScoreArr = std::vector<TAllTestIDScoreRec>;

struct TTestRightRateRec {
  double UserScore = 0;
  double Score = 0;
  TDateTime ReplyDate = 0;
};
using TTestRightRateArr = std::vector<TTestRightRateRec>;
