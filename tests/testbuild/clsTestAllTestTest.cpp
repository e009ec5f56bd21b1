// The question index: lists of favourites, starred questions and keyword
// matches, and the learner's marks.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "shell/prg.h"
#include "storage/clsLanBs_Main.h"
#include "support/FixtureBank.h"
#include "support/TestHelpers.h"
#include "testbuild/clsKeywordIndex.h"
#include "testbuild/clsTestAllTest.h"

static void Exec(const std::string& SQL) {
  TLanBs_Main Db;
  Db.ExecSQL(SQL);
}

static std::string Value(const std::string& SQL) {
  TLanBs_Main Db;
  auto Data = Db.GetDataSet(SQL);
  if (Data->RecordCount() == 0) return "";
  Data->First();
  return Data->Fields(0).AsString();
}

// Questions 1-5 single answer ("题1".."题5"), 6 an A3 group whose stem and
// two items hold "肺炎", 7 a shared-option group, 8 a stem with an apostrophe,
// 9 a stem with LIKE's wildcard characters and a backslash.
static const char* const IndexChapter =
    "== 1\nQ: 题1\nA: 甲\nB: 乙\nAnswer: A\n\n"
    "== 1\nQ: 题2\nA: 甲\nB: 乙\nAnswer: A\n\n"
    "== 1\nQ: 题3 肺炎\nA: 甲\nB: 乙\nAnswer: A\n\n"
    "== 1\nQ: 题4\nA: 甲\nB: 乙\nAnswer: A\n\n"
    "== 1\nQ: 题5\nA: 甲\nB: 乙\nAnswer: A\n\n"
    "== 2\nCase: 病例：肺炎\n--\nQ: 肺炎问一\nA: 甲\nB: 乙\nAnswer: A\n--\nQ: 问二\nA: 肺炎\nB: 乙\nAnswer: A\n\n"
    "== 3\nA: 甲\nB: 乙\n--\nQ: 项一\nAnswer: A\n\n"
    "== 4\nQ: Crohn's disease\nA: 甲\nB: 乙\nAnswer: AB\n\n"
    "== 1\nQ: 含量50%以上 a_b C:\\dir\nA: 甲\nB: 乙\nAnswer: A\n";

class AllTestIndexTest : public ::testing::Test {
 protected:
  TFixtureBank Bank{{{"chapters/c1.txt", IndexChapter}}};
};

TEST_F(AllTestIndexTest, FavouritesCountSubjectsAndPages) {
  TTestAllTest Index;
  EXPECT_EQ(Index.CountFavTests(0), 0);
  TTestSubjectArr None = Index.GetStarSubjects();
  ASSERT_EQ(None.size(), 1u);
  EXPECT_EQ(None[0].SbjID, -1);
  EXPECT_EQ(None[0].Subject, "全部试题");

  for (int ID : {1, 2, 3, 4, 5, 6, 7}) Index.AddFav(ID);
  Index.RemoveFav(5);
  EXPECT_EQ(Index.CountFavTests(0), 6);
  EXPECT_EQ(Index.CountFavTests(1), 6);
  EXPECT_EQ(Index.CountFavTests(2), 0);
  TTestSubjectArr Subjects = Index.GetFavSubjects();
  ASSERT_EQ(Subjects.size(), 2u);
  EXPECT_EQ(Subjects[1].SbjID, 1);
  EXPECT_EQ(Subjects[1].Subject, "测试科目");

  // Page 2 of size 2: rows 3 and 4 in StyleID, AllTestID order (1,2,3,4 of
  // style 1, then 6 of style 2, 7 of style 3).
  TFavTestArr Page = Index.GetFavTestPage(2, 2, 0);
  ASSERT_EQ(Page.size(), 2u);
  EXPECT_EQ(Page[0].No, 3);
  EXPECT_EQ(Page[0].AllTestID, 3);
  EXPECT_EQ(Page[0].Title, "题3 肺炎");
  EXPECT_EQ(Page[0].Style, "ATEST型题");
  EXPECT_EQ(Page[1].No, 4);
  Page = Index.GetFavTestPage(3, 2, 0);
  ASSERT_EQ(Page.size(), 2u);
  EXPECT_EQ(Page[0].Title, "病例：肺炎");  // a case group's stem
  EXPECT_EQ(Page[1].Title, "B型题");
  EXPECT_EQ(Page[1].StyleID, 3);
}

TEST_F(AllTestIndexTest, StarsAndMissingRows) {
  TTestAllTest Index;
  EXPECT_EQ(Index.GetStar(999), 0);
  Index.SetStar(2, 4);
  EXPECT_EQ(Index.GetStar(2), 4);
  EXPECT_EQ(Index.CountStarTests(0), 1);
  TFavTestArr Page = Index.GetStarTestPage(1, 20, 1);
  ASSERT_EQ(Page.size(), 1u);
  EXPECT_EQ(Page[0].AllTestID, 2);
  EXPECT_EQ(Index.GetTestTitle(999, ATEST), "");
}

TEST_F(AllTestIndexTest, MarksOfSeveralQuestionsAtOnce) {
  TTestAllTest Index;
  Index.SetStar(2, 4);
  Index.AddFav(3);
  Index.SetStar(3, 1);
  Exec("UPDATE AllTest SET IsFav='true' WHERE AllTestID=5");  // an older bank's spelling
  const auto marks = Index.GetMarks({1, 2, 3, 3, 5, 999});
  ASSERT_EQ(marks.size(), 4u);  // 999 has no row; 3 once
  const struct {
    int Id;
    bool IsFav;
    int Star;
  } cases[] = {{1, false, 0}, {2, false, 4}, {3, true, 1}, {5, true, 0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(marks.count(c.Id)) << c.Id;
    EXPECT_EQ(marks.at(c.Id).IsFav, c.IsFav) << c.Id;
    EXPECT_EQ(marks.at(c.Id).Star, c.Star) << c.Id;
  }
  EXPECT_TRUE(Index.GetMarks({}).empty());
  // A list longer than one statement takes is read in parts.
  std::vector<int> many(1200, 7);
  many.push_back(2);
  EXPECT_EQ(Index.GetMarks(many).at(2).Star, 4);
}

TEST_F(AllTestIndexTest, KeywordSearchCountsAGroupOnceAndMatchesApostrophesLiterally) {
  TTestAllTest Index;
  EXPECT_EQ(Index.CountKeywordTests("肺炎", ""), 2);  // question 3 and group 6
  TFavTestArr Page = Index.GetKeywordTestPage(1, 50, "", "肺炎");
  ASSERT_EQ(Page.size(), 2u);
  EXPECT_EQ(Page[0].AllTestID, 3);
  EXPECT_EQ(Page[1].AllTestID, 6);
  EXPECT_EQ(Index.CountKeywordTests("Crohn's", ""), 1);
  EXPECT_EQ(Index.CountKeywordTests("Crohn's", "1"), 1);
  EXPECT_EQ(Index.CountKeywordTests("Crohn's", "2,3"), 0);
  EXPECT_EQ(Index.CountKeywordTests("x') OR 1=1 --", ""), 0);

  TTestSubjectArr Subjects = Index.GetKeywordSubjects("肺炎", "");
  ASSERT_EQ(Subjects.size(), 2u);
  EXPECT_EQ(Subjects[1].Subject, "测试科目");
  Subjects = Index.GetKeywordSubjects("nothing", "1");  // listed subjects, keyword unused
  ASSERT_EQ(Subjects.size(), 2u);
  EXPECT_EQ(Subjects[1].SbjID, 1);
}

// Every keyword gives the same questions, in the same order, through the
// bank's keyword index and through the plain query of a bank without it; "%"
// and "_" are plain characters; ASCII letters match in either case.
TEST_F(AllTestIndexTest, KeywordMatchesAreTheSameWithAndWithoutTheIndex) {
  struct Case {
    const char* KeyWord;
    const char* SbjIDs;
    std::vector<int> IDs;  // in StyleID, AllTestID order
  } Cases[] = {
      {"肺炎", "", {3, 6}},
      {"肺炎问", "", {6}},  // an item's stem
      {"甲", "", {1, 2, 3, 4, 5, 9, 6, 7, 8}},
      {"甲乙", "", {}},  // never across two texts
      {"crohn'S", "", {8}},
      {"50%", "", {9}},
      {"%%", "", {}},
      {"0%以", "", {9}},
      {"A_B", "", {9}},
      {"a%b", "", {}},
      {"_b", "", {9}},
      {"C:\\", "", {9}},
      {"x') OR 1=1 --", "", {}},
      {"肺炎", "1", {3, 6}},
      {"肺炎", "2,3", {}},
      {"", "", {}},
  };
  auto IDsOf = [](const TTestAllTest::TKeywordMatchArr& Matches) {
    std::vector<int> IDs;
    for (const auto& M : Matches) IDs.push_back(M.AllTestID);
    return IDs;
  };
  std::vector<std::vector<int>> Indexed;
  {
    TTestAllTest Index;
    for (const Case& c : Cases) Indexed.push_back(IDsOf(Index.FindKeywordMatches(c.KeyWord, c.SbjIDs)));
  }
  Exec("DROP TABLE [KeywordIndex]");
  TTestAllTest Index;
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& c = Cases[i];
    std::vector<int> Plain = IDsOf(Index.FindKeywordMatches(c.KeyWord, c.SbjIDs));
    EXPECT_EQ(Indexed[i], Plain) << c.KeyWord;
    // The empty keyword is "%%" in the plain query: every question with text.
    if (*c.KeyWord) {
      EXPECT_EQ(Plain, c.IDs) << c.KeyWord;
    }
  }
}

// The index is read once from end to end and only its matches are looked up
// in AllTest; walking AllTest in its style order instead looks up every
// question's body, several times slower on a big bank.
TEST_F(AllTestIndexTest, KeywordIndexQueryScansTheIndexOnly) {
  TLanBs_Main Db;
  RegisterKeywordMatch(Db.Handle());
  for (const char* SbjIDs : {"", "1,2"}) {
    const std::vector<std::string> Steps = QueryPlanSteps(Db, TTestAllTest::KeywordIndexSQL(SbjIDs));
    ASSERT_FALSE(Steps.empty());
    EXPECT_EQ(Steps.front(), "SCAN K") << SbjIDs;
    for (const std::string& Step : Steps) EXPECT_EQ(Step.rfind("SCAN A", 0), std::string::npos) << Step;
  }
}

TEST_F(AllTestIndexTest, RightMarksFromSummedScores) {
  TTestAllTest Index;
  auto Reply = [](int ID, double Score, double User) {
    TTestUserReplyRec R;
    R.AllTestID = ID;
    R.Score = Score;
    R.UserScore = User;
    R.Reply = "A";
    return R;
  };
  Exec("UPDATE [AllTest] SET [IsRight]='TRUE' WHERE [AllTestID]=3");
  Index.UpdateRightMarks({
      Reply(6, 1, 1), Reply(6, 1, 1), Reply(6, 1, 0),  // 66.7: right
      Reply(1, 1, 1), Reply(1, 1, 0),                  // 50.0: right
      Reply(2, 100, 49),                               // 49.0: wrong
      Reply(3, 1, 0),                                  // 0: wrong
      Reply(4, 0, 0),                                  // no rate: left as it was
  });
  EXPECT_EQ(Value("SELECT [IsRight] FROM [AllTest] WHERE [AllTestID]=6"), "TRUE");
  EXPECT_EQ(Value("SELECT [IsRight] FROM [AllTest] WHERE [AllTestID]=1"), "TRUE");
  EXPECT_EQ(Value("SELECT [IsRight] FROM [AllTest] WHERE [AllTestID]=2"), "FALSE");
  EXPECT_EQ(Value("SELECT [IsRight] FROM [AllTest] WHERE [AllTestID]=3"), "FALSE");
  EXPECT_EQ(Value("SELECT [IsRight] FROM [AllTest] WHERE [AllTestID]=4"), "FALSE");
}

TEST_F(AllTestIndexTest, TestedCountsOnlyAnsweredQuestionsAndGroupsOnce) {
  TTestAllTest Index;
  auto Reply = [](int ID, const std::string& Text) {
    TTestUserReplyRec R;
    R.AllTestID = ID;
    R.Reply = Text;
    return R;
  };
  Index.IncTestedNum({Reply(1, "A"), Reply(2, ""), Reply(3, std::string(1, '\0')), Reply(6, "A"), Reply(6, "B")});
  EXPECT_EQ(Value("SELECT [TestedNum] FROM [AllTest] WHERE [AllTestID]=1"), "1");
  EXPECT_EQ(Value("SELECT [TestedNum] FROM [AllTest] WHERE [AllTestID]=2"), "0");
  EXPECT_EQ(Value("SELECT [TestedNum] FROM [AllTest] WHERE [AllTestID]=3"), "0");
  EXPECT_EQ(Value("SELECT [TestedNum] FROM [AllTest] WHERE [AllTestID]=6"), "1");
  Index.IncTestedNum({Reply(1, "")});  // nothing answered: nothing changes
  EXPECT_EQ(Value("SELECT SUM([TestedNum]) FROM [AllTest]"), "2");
}

TEST_F(AllTestIndexTest, ChapterStyles) {
  TTestAllTest Index;
  TStyleIDArr IDs;
  Index.GetChapterStyleIDs(1, IDs);
  EXPECT_EQ(IDs, (TStyleIDArr{1, 2, 3, 4}));
  TStyleIDArr Kept{9};
  Index.GetChapterStyleIDs(2, Kept);
  EXPECT_EQ(Kept, TStyleIDArr{9});
}
