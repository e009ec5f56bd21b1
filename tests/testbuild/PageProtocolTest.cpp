// The test-page protocol without a database: element names, escaping,
// image marks, template filling, post-data decoding and the SQL texts.
#include <gtest/gtest.h>

#include <string>

#include "shell/prg.h"
#include "testbuild/clsCreateTest.h"
#include "testbuild/clsCreateTest_GetHTMLID.h"
#include "testbuild/clsCreateTest_SQL.h"
#include "testbuild/clsTestImages.h"
#include "testbuild/prgSQL.h"

TEST(HTMLIDTest, NamesOfAQuestionAndOfAGroupItem) {
  TCreateTest_GetHTMLID IDs;
  // The fields are AllTestID, child table, child ID and StyleID, giving "ID_7_NoChildTable_0_2".
  TItemNameInfoRec Q{7, NoChildTable, 0, 2};
  EXPECT_EQ(IDs.GetBaseID(Q), "ID_7_NoChildTable_0_2");
  EXPECT_EQ(IDs.GetReplyID(Q), "ID_7_NoChildTable_0_2_Reply");
  EXPECT_EQ(IDs.GetAnswerID(Q), "ID_7_NoChildTable_0_2_Answer");
  EXPECT_EQ(IDs.GetShowButtonID(Q), "ID_7_NoChildTable_0_2_ShowButton");
  EXPECT_EQ(IDs.GetColorID(Q), "ID_7_NoChildTable_0_2_Color");
  TItemNameInfoRec Item{12, TableBTESTITEM, 305, 10};
  EXPECT_EQ(IDs.GetReplyID(Item), "ID_12_BTESTITEM_305_10_Reply");
}

TEST(HTMLEncodeTest, Table) {
  struct Case {
    const char* In;
    const char* Out;
  } Cases[] = {
      {"", ""},
      {"a<b & c", "a&lt;b&nbsp;&amp;&nbsp;c"},
      {"x>y", "x&gt;y"},
      {"1\r\n2\r3\n4", "1<br>2<br>3<br>4"},
      {"\r\r\n", "<br><br>"},
      {"say \"hi\"", "say&nbsp;&quot;hi&quot;"},
      {"\tt", "&nbsp;&nbsp;&nbsp;&nbsp;t"},
      {"it's", "it&#39;s"},
      {"&lt;", "&amp;lt;"},  // an entity in the bank is shown as written
      {"全角　空格", "全角　空格"},
      // A long Latin-script stretch wraps at its blanks (a run keeps its
      // width: only its last blank breaks); a short one, or the Chinese
      // around it, keeps the non-breaking blanks.
      {"The quick brown fox jumps over the  lazy dog", "The quick brown fox jumps over the&nbsp; lazy dog"},
      {"成人呼吸 a<b & c 的频率", "成人呼吸&nbsp;a&lt;b&nbsp;&amp;&nbsp;c&nbsp;的频率"},
      {"下列说法 Which of the following statements is correct 正确",
       "下列说法 Which of the following statements is correct 正确"},
      {"short words\r\nThe quick brown fox jumps over the lazy dog",
       "short&nbsp;words<br>The quick brown fox jumps over the lazy dog"},
  };
  // Streaming C.In names the failing input in the report.
  for (const Case& C : Cases) EXPECT_EQ(HTMLEncode(C.In), C.Out) << C.In;
}

// '+' is kept rather than turned into a blank, hex digits may be either case, and escaped UTF-8
// bytes join into a character. HexToInt goes past 32 bits: "100000000" is 4294967296.
TEST(PostDataTest, DecodingTable) {
  EXPECT_EQ(URLDecode("abc%41%42"), "abcAB");
  EXPECT_EQ(URLDecode("%4a"), "J");
  EXPECT_EQ(URLDecode("a+b"), "a+b");
  EXPECT_EQ(URLDecode("%E4%B8%AD"), "中");
  EXPECT_EQ(PostDataToText(""), "");
  // NUL bytes, whether escaped or produced by a short "%0", are dropped from the text.
  EXPECT_EQ(PostDataToText("a%00b%0"), "ab");  // NULs removed, "%0" gives a NUL
  EXPECT_EQ(PostDataToText("ID_1_NoChildTable_0_1_Reply=B&x=%E7%AD%94"), "ID_1_NoChildTable_0_1_Reply=B&x=答");
  EXPECT_EQ(HexToInt(""), 0);
  EXPECT_EQ(HexToInt("fF"), 255);
  EXPECT_EQ(HexToInt("100000000"), 4294967296LL);
}

// A non-hex digit raises EConvertError naming that character.
TEST(PostDataTest, BadHexDigitRaises) {
  try {
    URLDecode("%4G");
    FAIL() << "no error";
  } catch (const EConvertError& E) {
    EXPECT_STREQ(E.what(), "Invalid hex character G");
  }
}

// Every [name.gif] and [name.jpg] mark becomes an img tag under the given folder, repeated marks
// included.
TEST(ImageMarksTest, GifAndJpgMarksBecomeImages) {
  std::string T = "见[a.gif]与[a.gif]及[b.jpg]";
  ReplaceImageMarks(T, "/menu/TestImages/");
  EXPECT_EQ(T,
            "见<img src='/menu/TestImages/a.gif'/>与<img src='/menu/TestImages/a.gif'/>及"
            "<img src='/menu/TestImages/b.jpg'/>");
}

TEST(ImageMarksTest, PngMarksBecomeImagesBesideTheOthers) {
  // Marks are matched with their case: "[d.PNG]" stays as written.
  std::string T = "[a.png]见[b.gif]与[c.jpg]及[a.png]，[d.PNG]不算";
  ReplaceImageMarks(T, "F/");
  EXPECT_EQ(T,
            "<img src='F/a.png'/>见<img src='F/b.gif'/>与<img src='F/c.jpg'/>及<img src='F/a.png'/>，"
            "[d.PNG]不算");
}

// A ".gif]" with no "[" before it stops the gif marks after it from being replaced, while the jpg
// mark still is.
TEST(ImageMarksTest, GifEndingWithoutBracketHidesLaterGifMarks) {
  std::string T = "x.gif] [c.gif] [d.jpg]";
  ReplaceImageMarks(T, "F/");
  EXPECT_EQ(T, "x.gif] [c.gif] <img src='F/d.jpg'/>");
}

// The search for "[" reaches back at most 100 bytes, counted in GBK, where one of these characters
// takes 2 bytes.
TEST(ImageMarksTest, LooksBackAtMostHundredBytesOfTheEightBitText) {
  // 49 Chinese characters are 98 GBK bytes (147 in UTF-8): "[" is examined.
  std::string Near = "[";
  for (int i = 0; i < 49; ++i) Near += "图";
  std::string T = Near + ".gif]";
  ReplaceImageMarks(T, "F/");
  EXPECT_EQ(T.rfind("<img src='F/", 0), 0u);
  // 51 characters (102 bytes) put the "[" out of reach.
  std::string Far = "[";
  for (int i = 0; i < 51; ++i) Far += "图";
  std::string U = Far + ".gif]";
  ReplaceImageMarks(U, "F/");
  EXPECT_EQ(U, Far + ".gif]");
}

// Keys match without regard to case, so "[a]" is filled like "[A]". The "[B]" that was just
// inserted is not replaced again, and a lone "[" is left alone.
TEST(FillTemplateTest, InsertedTextIsNotScannedAgain) {
  std::string Out = FillTemplate("<[A]|[b]|[a]>", {{"[A]", "[B]"}, {"[B]", "x"}});
  EXPECT_EQ(Out, "<[B]|x|[B]>");
  EXPECT_EQ(FillTemplate("[", {{"[A]", "1"}}), "[");
}

TEST(PrgSQLTest, PagingAndSubjectCondition) {
  // Pages count from 1: page 3 of 20 rows skips (3 − 1) × 20 = 40 rows.
  EXPECT_EQ(AddPageLimit("SELECT 1", " ORDER BY X ", 3, 20), "SELECT 1  ORDER BY X  LIMIT 20 OFFSET 40");
  EXPECT_EQ(BuildSubjectWhere(""), "");
  EXPECT_EQ(BuildSubjectWhere("  "), "");
  // One ID gives an equality test and several give IN. Text that is not a list of numbers gives an
  // empty condition.
  EXPECT_EQ(BuildSubjectWhere("3"), " (A.[SbjID]=3) AND ");
  EXPECT_EQ(BuildSubjectWhere("3,5"), " (A.[SbjID] IN (3,5)) AND ");
  // Only numbers reach the SQL.
  EXPECT_EQ(BuildSubjectWhere("1) OR (1=1"), "");
  // Blanks and non-numeric entries are dropped from the list.
  EXPECT_EQ(CleanIDList("3, 5,x,7"), "3,5,7");
  // Quotes are doubled, and %, _ and backslash get a backslash escape, declared by ESCAPE.
  EXPECT_EQ(KeywordPattern("it's"), "'%it''s%' ESCAPE '\\'");
  EXPECT_EQ(KeywordPattern("50%_\\"), "'%50\\%\\_\\\\%' ESCAPE '\\'");
}

TEST(PrgSQLTest, ChoosingForms) {
  // The IDs keep their given order inside IN, but the rows still come out sorted by OrderID.
  EXPECT_EQ(SelectByIDsSQL("H", "4,2", 3), "H WHERE A.[StyleID]=3 AND [AllTestID] IN (4,2) ORDER BY [A].[OrderID]");
  EXPECT_EQ(SelectByChapterSQL("H", 5, 3, " AND (Star>0)"),
            "H WHERE A.[CptID]=5 AND A.[StyleID]=3 AND (Star>0) ORDER BY [A].[OrderID]");
  // An empty condition leaves two blanks before ORDER BY.
  EXPECT_EQ(SelectRandomSQL("H", 3, 20, ""), "H WHERE A.[StyleID]=3  ORDER BY RANDOM() LIMIT 20");
}

TEST(CreateTestSQLTest, RangesAndConditions) {
  TCreateTest_SQL S;
  // Range 0 means all and adds no condition; 1 to 4 are untested, wrong, starred and favourite
  // questions.
  EXPECT_EQ(S.GetTestRangCondition(0), "");
  EXPECT_EQ(S.GetTestRangCondition(1), "TestedNum=0");
  EXPECT_EQ(S.GetTestRangCondition(2), "(IsRight='FALSE') AND (TestedNum>0)");
  EXPECT_EQ(S.GetTestRangCondition(3), "Star>0");
  EXPECT_EQ(S.GetTestRangCondition(4), "IsFav='TRUE'");
  // Any range past 4 raises EInfoAbort naming the value.
  try {
    S.GetTestRangCondition(5);
    FAIL() << "no abort";
  } catch (const EInfoAbort& E) {
    EXPECT_EQ(E.Message(), "不能处理ATestRang=5");
  }

  TSimulateExamRec Exam;
  EXPECT_EQ(S.GetSimulateExamWhere(Exam), "");
  Exam.Sources = {{4, "s"}, {9, "t"}};
  Exam.Subjects = {TTestSubjectRec{7, "x"}};
  Exam.TestRang = 2;
  // The option flags choose which parts are added, each as " AND (...)", in the order source,
  // subject, range.
  Exam.Options = toSource | toSubject | toTestRang;
  EXPECT_EQ(S.GetSimulateExamWhere(Exam),
            " AND ([SrcID] IN (4,9)) AND ([SbjID] IN (7)) AND ((IsRight='FALSE') AND (TestedNum>0))");
  // The range "all" adds nothing even with its switch on.
  Exam.Options = toTestRang;
  Exam.TestRang = 0;
  EXPECT_EQ(S.GetSimulateExamWhere(Exam), "");

  TTestFilter Filter;
  TTestStyleRec S1, S10;
  S1.StyleID = 1;
  S10.StyleID = 10;
  Filter.Styles = {S1, S10};
  Filter.TestRang = 3;
  Filter.Options = toStyle | toTestRang;
  EXPECT_EQ(S.GetFilterWhere(Filter), " AND ([StyleID] IN (1,10)) AND (Star>0)");
}
