// Tests of the marking rules: reading the posted form, scoring, colouring,
// the summary per style and the result rows. No database: the styles are
// given as tables.
#include <gtest/gtest.h>

#include <map>

#include "answer/clsDealTest.h"
#include "answer/clsTestReplyLog.h"
#include "shell/prg.h"

namespace {

// A one-character string holding a zero byte, which is what an empty text box reads as after
// parsing.
const std::string NUL(1, '\0');

// What the tests know of each style id: its score per question, its type for scoring and
// colouring, and the name shown in the summary.
struct TStyleInfo {
  double Score;
  ATestStyleType Type;
  std::string Name;
};

// Style 3: multiple answers, 2 points; 5: fill-in, 1.5; 6: single answer, 1;
// 7: case group; 2 and 10 for the ordering of the summary.
const std::map<int, TStyleInfo> Styles = {
    {2, {1, ATEST, "A1型题"}},  {3, {2, XTEST, "多选题"}}, {5, {1.5, TKTEST, "填空题"}}, {6, {1, ATEST, "单选题"}},
    {7, {1, A3TEST, "A3型题"}}, {8, {1, BTEST, "B型题"}},  {9, {1, JDTEST, "简答题"}},   {10, {1, PDTEST, "判断题"}},
};

// Parses the body, then scores it with lookups into the table. Styles.at throws std::out_of_range
// for an id missing from the table, so every body must use the style ids listed above.
TTestUserReplyArr Mark(const std::string& Body) {
  TTestUserReplyArr r = ParsePostedReplies(Body);
  ScoreReplyArr(
      r, [](int id) { return Styles.at(id).Score; }, [](int id) { return Styles.at(id).Type; });
  return r;
}

// Expects exactly one parsed entry. at(0) still throws if the array is empty, so a failed count
// cannot read past the end.
const TTestUserReplyRec& Only(const TTestUserReplyArr& r) {
  EXPECT_EQ(r.size(), 1u);
  return r.at(0);
}

}  // namespace

// One question per row, posted the way the browser encodes a form.
TEST(DealTestParse, RepliesAreJoinedDecodedAndScored) {
  // Item names read ID_test_childtable_childid_style_Reply or _Answer. For example,
  // "ID_5_NoChildTable_0_3" gives test 5, no child table, child id 0 and style 3, so the full
  // score is 2.
  struct Case {
    const char* What;
    std::string Body;
    std::string Answer;
    std::string Reply;
    double UserScore;
  };
  // Check-box values are joined in posted order wherever the answer item stands, and the
  // comparison is exact. "+" stays "+" and "%2B" also becomes "+", so a space and a typed plus
  // look the same. An empty Reply= reads as NUL, and a reply without its answer gets an empty
  // answer and scores 0.
  const Case cases[] = {
      {"check boxes joined in page order",
       "ID_5_NoChildTable_0_3_Reply=A&ID_5_NoChildTable_0_3_Reply=C"
       "&ID_5_NoChildTable_0_3_Answer=AC",
       "AC", "AC", 2},
      {"answer item before the replies",
       "ID_5_NoChildTable_0_3_Answer=AC&ID_5_NoChildTable_0_3_Reply=A"
       "&ID_5_NoChildTable_0_3_Reply=C",
       "AC", "AC", 2},
      {"letters out of order do not score",
       "ID_5_NoChildTable_0_3_Reply=C&ID_5_NoChildTable_0_3_Reply=A"
       "&ID_5_NoChildTable_0_3_Answer=AC",
       "AC", "CA", 0},
      {"letter case counts", "ID_5_NoChildTable_0_3_Reply=ac&ID_5_NoChildTable_0_3_Answer=AC", "AC", "ac", 0},
      {"unanswered radio question", "ID_6_NoChildTable_0_6_Answer=B", "B", "", 0},
      {"empty text box reads as one NUL", "ID_7_NoChildTable_0_5_Reply=&ID_7_NoChildTable_0_5_Answer=abc", "abc", NUL,
       0},
      {"& = and Chinese typed into a text box",
       "ID_7_NoChildTable_0_5_Reply=a%26b%3Dc+%E4%B8%AD%E6%96%87"
       "&ID_7_NoChildTable_0_5_Answer=a%26b%3Dc+%E4%B8%AD%E6%96%87",
       "a&b=c+中文", "a&b=c+中文", 1.5},
      {"a space is posted as + on both sides", "ID_7_NoChildTable_0_5_Reply=x+y&ID_7_NoChildTable_0_5_Answer=x+y",
       "x+y", "x+y", 1.5},
      {"a typed + equals a space of the answer", "ID_7_NoChildTable_0_5_Reply=x%2By&ID_7_NoChildTable_0_5_Answer=x+y",
       "x+y", "x+y", 1.5},
      {"lower-case escapes", "ID_7_NoChildTable_0_5_Reply=%4a&ID_7_NoChildTable_0_5_Answer=J", "J", "J", 1.5},
      {"a reply without its answer item", "ID_6_NoChildTable_0_6_Reply=B", "", "B", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const TTestUserReplyArr r = Mark(c.Body);
    const TTestUserReplyRec& e = Only(r);
    EXPECT_EQ(e.Answer, c.Answer);
    EXPECT_EQ(e.Reply, c.Reply);
    // Score is always the style's full score, whatever the reply was.
    EXPECT_DOUBLE_EQ(e.Score, Styles.at(e.StyleID).Score);
    EXPECT_DOUBLE_EQ(e.UserScore, c.UserScore);
    EXPECT_EQ(e.ChildTableName, "NoChildTable");
    EXPECT_EQ(e.ChildTableID, 0);
  }
}

// Entries are sorted by the text key "test_child_childid", so "100_" sorts before "12_" and "12_"
// before "9_". Each group item becomes an entry of its own, and item 33 has no Reply, so its reply
// is empty.
TEST(DealTestParse, GroupItemsAreEntriesOfTheirOwnInKeyOrder) {
  // A case group (id 12) with three items, a single question with id 9 that
  // sorts after 12 as text, and one with id 100 that sorts before it.
  const std::string body =
      "ID_9_NoChildTable_0_6_Reply=A&ID_9_NoChildTable_0_6_Answer=A"
      "&ID_12_A3TESTITEM_31_7_Reply=B&ID_12_A3TESTITEM_31_7_Answer=B"
      "&ID_12_A3TESTITEM_32_7_Reply=C&ID_12_A3TESTITEM_32_7_Answer=D"
      "&ID_12_A3TESTITEM_33_7_Answer=E"
      "&ID_100_NoChildTable_0_6_Answer=C";
  const TTestUserReplyArr r = Mark(body);
  std::vector<std::string> keys;
  for (const auto& e : r) keys.push_back(ReplyKey(e));
  EXPECT_EQ(keys, (std::vector<std::string>{"100_NoChildTable_0", "12_A3TESTITEM_31", "12_A3TESTITEM_32",
                                            "12_A3TESTITEM_33", "9_NoChildTable_0"}));
  // Entry 1 is group item 31, style 7 worth 1, and it is right. Entry 2, item 32, answered C
  // against D and scores 0.
  EXPECT_EQ(r[1].StyleID, 7);
  EXPECT_DOUBLE_EQ(r[1].UserScore, 1);
  EXPECT_DOUBLE_EQ(r[2].UserScore, 0);
  EXPECT_EQ(r[3].Reply, "");
}

TEST(DealTestParse, ForeignItemsAndBadEscapesStopTheMarking) {
  struct Case {
    std::string Body;
    std::string Message;
  };
  // Any item that does not follow the pattern stops parsing with EDealTestError. This covers a
  // foreign field, an item without "=" (the message shows it with "=" added), a test id that is
  // not a number, and one part too few. The message quotes the item after decoding.
  const Case cases[] = {
      {"ID_6_NoChildTable_0_6_Answer=A&submit=%E6%8F%90%E4%BA%A4", "未知格式的数据：submit=提交"},
      {"ID_6_NoChildTable_0_6_Reply", "未知格式的数据：ID_6_NoChildTable_0_6_Reply="},
      {"ID_x_NoChildTable_0_6_Reply=A", "未知格式的数据：ID_x_NoChildTable_0_6_Reply=A"},
      {"ID_6_NoChildTable_0_Answer=A", "未知格式的数据：ID_6_NoChildTable_0_Answer=A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Body);
    try {
      ParsePostedReplies(c.Body);
      ADD_FAILURE() << "no error";
    } catch (const EDealTestError& e) {
      EXPECT_EQ(std::string(e.what()), c.Message);
    }
  }
  // A bad hex digit in an escape raises EConvertError instead of the parse error above.
  try {
    ParsePostedReplies("ID_6_NoChildTable_0_6_Reply=%4G");
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid hex character G");
  }
}

TEST(DealTestParse, ReplyTextNamingAnotherSuffixStaysAReply) {
  // Classifying by the name only: a learner's text mentioning "_Answer" must
  // not turn the reply into a second correct answer.
  const TTestUserReplyArr r = Mark("ID_7_NoChildTable_0_5_Answer=x&ID_7_NoChildTable_0_5_Reply=x_Answer");
  EXPECT_EQ(Only(r).Answer, "x");
  EXPECT_EQ(Only(r).Reply, "x_Answer");
}

// Each marker id is the item name with its suffix replaced by "_Color". Only an exact match
// between reply and answer gets the first colour. An unanswered radio question, an empty text box
// (NUL) and an empty group item all get the second colour.
TEST(DealTestColour, MarkersAreRedUnlessTheReplyEqualsTheAnswer) {
  const TTestUserReplyArr r = Mark(
      "ID_1_NoChildTable_0_6_Reply=B&ID_1_NoChildTable_0_6_Answer=B"
      "&ID_2_NoChildTable_0_6_Answer=C"
      "&ID_3_NoChildTable_0_5_Reply=&ID_3_NoChildTable_0_5_Answer=abc"
      "&ID_4_A3TESTITEM_41_7_Reply=A&ID_4_A3TESTITEM_41_7_Answer=A"
      "&ID_5_BTESTITEM_51_8_Reply=&ID_5_BTESTITEM_51_8_Answer=D");
  const TReplyColourArr marks = ColourReplyArr(r, "#000000", "#FF0000", [](int id) { return Styles.at(id).Type; });
  ASSERT_EQ(marks.size(), 5u);
  const std::pair<std::string, std::string> expected[] = {
      {"ID_1_NoChildTable_0_6_Color", "#000000"}, {"ID_2_NoChildTable_0_6_Color", "#FF0000"},
      {"ID_3_NoChildTable_0_5_Color", "#FF0000"}, {"ID_4_A3TESTITEM_41_7_Color", "#000000"},
      {"ID_5_BTESTITEM_51_8_Color", "#FF0000"},
  };
  for (size_t i = 0; i < marks.size(); ++i) {
    EXPECT_EQ(marks[i].MarkerID, expected[i].first);
    EXPECT_EQ(marks[i].Color, expected[i].second);
  }
}

TEST(DealTestColour, ChildPartsAreDroppedForSingleQuestionsAndUnknownTypesFail) {
  TTestUserReplyRec odd;
  odd.AllTestID = 4;
  odd.ChildTableName = "A3TESTITEM";
  odd.ChildTableID = 9;
  odd.StyleID = 6;  // single answer: its marker has no child parts
  // For a single-answer type, the marker uses NoChildTable and 0 even though the record names a
  // child table. The style id stays as it is.
  EXPECT_EQ(ColourReplyArr({odd}, "k", "r", [](int) { return ATEST; })[0].MarkerID, "ID_4_NoChildTable_0_6_Color");
  // A type value outside the known ones raises std::logic_error.
  EXPECT_THROW(ColourReplyArr({odd}, "k", "r", [](int) { return static_cast<ATestStyleType>(9); }), std::logic_error);
}

// Summary rows come in the text order of the style ids ("10" < "2" < "7") and are followed by a
// total row with StyleID 0. Style 2 has 4 questions, 3 of them right: AllScore 4 × 1.5 = 6 and
// UserScore 3 × 1.5 = 4.5. The total counts 4 + 1 + 3 = 8 items and 3 + 0 + 2 = 5 right, with
// scores 6 + 1 + 3 = 10 and 4.5 + 0 + 2 = 6.5.
TEST(DealTestSummary, StylesInTextOrderCountItemsAndTotal) {
  std::string body;
  // Style 2: four questions worth 1.5 (overridden below), three right.
  for (int id = 1; id <= 4; ++id)
    body += Format("&ID_%d_NoChildTable_0_2_Reply=A&ID_%d_NoChildTable_0_2_Answer=%s", id, id, id == 4 ? "B" : "A");
  // Style 10: one question, wrong. Style 7: a group of three items, two right.
  body += "&ID_20_NoChildTable_0_10_Reply=B&ID_20_NoChildTable_0_10_Answer=A";
  body += "&ID_30_A3TESTITEM_1_7_Reply=A&ID_30_A3TESTITEM_1_7_Answer=A";
  body += "&ID_30_A3TESTITEM_2_7_Reply=B&ID_30_A3TESTITEM_2_7_Answer=B";
  body += "&ID_30_A3TESTITEM_3_7_Reply=C&ID_30_A3TESTITEM_3_7_Answer=D";
  // The loop above starts each item with "&", so the first character is dropped before parsing.
  TTestUserReplyArr r = ParsePostedReplies(body.substr(1));
  // Style 2 is worth 1.5 here instead of its table score, so the sums differ by style.
  ScoreReplyArr(
      r, [](int id) { return id == 2 ? 1.5 : 1.0; }, [](int id) { return Styles.at(id).Type; });

  const TTestResultArr rows = SummariseReplyArr(r, [](int id) { return Styles.at(id).Name; });
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].TestStyle, "判断题");  // 10 before 2 and 7
  EXPECT_EQ(rows[1].TestStyle, "A1型题");
  EXPECT_EQ(rows[2].TestStyle, "A3型题");
  EXPECT_EQ(rows[3].TestStyle, "合计");
  EXPECT_EQ(rows[3].StyleID, 0);

  EXPECT_EQ(rows[1].TestCount, 4);
  EXPECT_EQ(rows[1].TestCount_Right, 3);
  EXPECT_DOUBLE_EQ(rows[1].AllScore, 6);
  EXPECT_DOUBLE_EQ(rows[1].UserScore, 4.5);
  EXPECT_EQ(rows[2].TestCount, 3);
  EXPECT_EQ(rows[2].TestCount_Right, 2);
  EXPECT_EQ(rows[3].TestCount, 8);
  EXPECT_EQ(rows[3].TestCount_Right, 5);
  EXPECT_DOUBLE_EQ(rows[3].AllScore, 10);
  EXPECT_DOUBLE_EQ(rows[3].UserScore, 6.5);

  // Each row becomes one table row of six centred cells: name, count, right count, both scores to
  // two decimals, and the rate 4.5 / 6 = 75.00%.
  EXPECT_EQ(BuildResultRows({rows[1]}),
            "<tr><td align=\"center\">A1型题</td><td align=\"center\">4</td><td "
            "align=\"center\">3</td><td align=\"center\">6.00</td><td align=\"center\">4.50</td><td "
            "align=\"center\">75.00%</td></tr>");
}

TEST(DealTestSummary, ScoresAndRatesAsTwoDecimals) {
  // Every score shows exactly two decimals, with no grouping. The half-way value 3.125 is expected
  // as "3.13".
  const std::pair<double, std::string> scores[] = {
      {0, "0.00"}, {6, "6.00"}, {4.5, "4.50"}, {0.25, "0.25"}, {3.125, "3.13"}, {1234.5, "1234.50"},
  };
  for (const auto& [v, text] : scores) EXPECT_EQ(FormatScore(v), text) << v;

  struct Rate {
    double User, All;
    std::string Text;
  };
  // The rate is User / All × 100 with two decimals and "%", for example 2 / 3 gives "66.67%". An
  // AllScore of 0 gives "0.00%" instead of dividing by zero.
  const Rate rates[] = {
      {4.5, 6, "75.00%"}, {2, 3, "66.67%"}, {0, 5, "0.00%"}, {5, 5, "100.00%"}, {0, 0, "0.00%"},
  };
  for (const Rate& r : rates) EXPECT_EQ(FormatResultRate(r.User, r.All), r.Text) << r.User << "/" << r.All;

  // A style name is the bank's text; a bracket word in it is not a placeholder.
  TTestResultRec odd;
  odd.TestStyle = "[UserScore]题";
  // The style name is placed into the cell as it stands.
  EXPECT_NE(BuildResultRows({odd}).find(">[UserScore]题<"), std::string::npos);
}

TEST(DealTestMarks, TestedListAndRightRule) {
  TTestUserReplyArr r = Mark(
      "ID_1_NoChildTable_0_6_Reply=B&ID_1_NoChildTable_0_6_Answer=B"
      "&ID_2_NoChildTable_0_6_Answer=C"
      "&ID_3_NoChildTable_0_5_Reply=&ID_3_NoChildTable_0_5_Answer=abc"
      "&ID_4_A3TESTITEM_1_7_Reply=A&ID_4_A3TESTITEM_1_7_Answer=A"
      "&ID_4_A3TESTITEM_2_7_Reply=A&ID_4_A3TESTITEM_2_7_Answer=B"
      "&ID_4_A3TESTITEM_3_7_Reply=C&ID_4_A3TESTITEM_3_7_Answer=C");
  // Unanswered (2) and the empty text box (3) are not counted as tested.
  EXPECT_EQ(AnsweredTestIDs(r), "1,4,4,4");
  // Both the empty string and NUL count as unanswered, but a single space counts as an answer.
  EXPECT_FALSE(IsAnsweredReply(""));
  EXPECT_FALSE(IsAnsweredReply(NUL));
  EXPECT_TRUE(IsAnsweredReply(" "));

  // One sum per test id in array order. The three items of test 4 add up to 3 points possible and
  // 2 scored.
  const TAllTestIDScoreArr sums = SumScoresByTest(r);
  ASSERT_EQ(sums.size(), 4u);
  EXPECT_EQ(sums[3].AllTestID, 4);
  EXPECT_DOUBLE_EQ(sums[3].Score, 3);
  EXPECT_DOUBLE_EQ(sums[3].UserScore, 2);

  struct Case {
    double Score, User;
    bool Right;
  };
  // Exactly half counts as right: 1 of 2 and 49.5 of 100 pass, while 49 of 100 and 1 of 3 do not.
  // 0 of 0 is never right.
  const Case cases[] = {{3, 2, true},      {3, 1, false}, {2, 1, true}, {100, 49, false},
                        {100, 49.5, true}, {1, 0, false}, {0, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(IsRightByScore(c.Score, c.User), c.Right) << c.User << "/" << c.Score;
}

TEST(DealTestMarks, EmptyTextBoxIsLoggedAsEmptyText) {
  const TTestUserReplyArr r = Mark("ID_3_NoChildTable_0_5_Reply=&ID_3_NoChildTable_0_5_Answer=abc");
  const TTestReplyLogRec log = MakeReplyLogRec(Only(r), 1);
  EXPECT_FALSE(log.IsRight);
  // The log keeps the answer and writes the NUL reply as an empty string.
  EXPECT_EQ(ReplyLogParams(log), (TArrPChar{"abc", ""}));
}

// A fill-in may list accepted answers between " 或 "; every other answer
// matches only itself, as before. The page posts blanks as "+", on the
// answer's side as on the reply's.
TEST(DealTestMarks, AReplyMatchesTheAnswerOrOneOfItsAlternatives) {
  struct Case {
    const char* Reply;
    const char* Answer;
    bool Right;
  };
  // Alternatives are split only on the separator with a blank on each side, or with "+" on each
  // side as posted. The whole answer text still matches, an empty alternative accepts nothing but
  // itself, and a blank reply does not match it.
  const Case cases[] = {
      {"AC", "AC", true},
      {"A", "AC", false},
      {"", "", true},  // an unanswered question without answer, as ever
      {"", "四 或 4", false},
      {"四", "四 或 4", true},
      {"4", "四 或 4", true},
      {"四 或 4", "四 或 4", true},  // the whole text still counts
      {"5", "四 或 4", false},
      {"no+one", "no+one+或+nobody", true},  // as posted
      {"nobody", "no+one+或+nobody", true},
      {"no", "no+one+或+nobody", false},
      {"甲", "甲 或 乙 或 丙", true},
      {"丙", "甲 或 乙 或 丙", true},
      {"乙 或 丙", "甲 或 乙 或 丙", false},
      {"或然率", "或然率", true},
      {"然率", "或然率", false},  // "或" without blanks is text
      {"甲", "甲或乙", false},
      {"甲，乙", "甲，乙", true},  // several blanks keep their own separator
      {"甲", "甲，乙", false},
      {"甲", "甲 或 ", true},
      {" ", "甲 或  或 乙", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplyMatchesAnswer(c.Reply, c.Answer), c.Right) << c.Reply << " / " << c.Answer;
}

TEST(DealTestMarks, AlternativesScoreColourAndLogAsRight) {
  TTestUserReplyArr r = Mark(
      "ID_3_NoChildTable_0_5_Reply=nobody&ID_3_NoChildTable_0_5_Answer=no+one+%E6%88%96+nobody"
      "&ID_4_NoChildTable_0_5_Reply=no&ID_4_NoChildTable_0_5_Answer=no+one+%E6%88%96+nobody");
  ASSERT_EQ(r.size(), 2u);
  // The answer is decoded before the split, so "nobody" earns the fill-in's 1.5 while "no" earns
  // 0.
  EXPECT_DOUBLE_EQ(r[0].UserScore, 1.5);
  EXPECT_DOUBLE_EQ(r[1].UserScore, 0);
  const TReplyColourArr marks = ColourReplyArr(r, "k", "r", [](int id) { return Styles.at(id).Type; });
  EXPECT_EQ(marks[0].Color, "k");
  EXPECT_EQ(marks[1].Color, "r");
  EXPECT_TRUE(MakeReplyLogRec(r[0], 1).IsRight);
  EXPECT_FALSE(MakeReplyLogRec(r[1], 1).IsRight);
}

// A fill-in is marked without the blanks typed around the reply: ASCII blanks
// (a space posts as "+"), the full-width space and their escapes; a typed "+"
// posts as "%2B" and is no blank. Inside, text compares as posted, as ever.
// Every other type keeps the exact comparison. Bodies are as posted.
TEST(DealTestMarks, FillInRepliesAreMarkedWithoutTheirOuterBlanks) {
  struct Case {
    const char* What;
    const char* Reply;   // posted value of style 5 (fill-in), or of Style
    const char* Answer;  // posted value of the hidden answer
    bool Right;
    int Style = 5;
  };
  // Style defaults to 5 (fill-in). The two cases with 9 show that a short answer keeps the exact
  // comparison, so a trailing blank makes it wrong.
  const Case cases[] = {
      {"a trailing space", "%E5%AF%84%E5%AD%98%E5%99%A8+", "%E5%AF%84%E5%AD%98%E5%99%A8", true},
      {"spaces before and after", "++%E5%AF%84%E5%AD%98%E5%99%A8++", "%E5%AF%84%E5%AD%98%E5%99%A8", true},
      {"full-width spaces", "%E3%80%80%E5%AF%84%E5%AD%98%E5%99%A8%e3%80%80", "%E5%AF%84%E5%AD%98%E5%99%A8", true},
      {"a tab and a line break", "%09%E5%AF%84%E5%AD%98%E5%99%A8%0D%0A", "%E5%AF%84%E5%AD%98%E5%99%A8", true},
      {"an answer ending in a full-width space", "%E5%AF%84%E5%AD%98%E5%99%A8", "%E5%AF%84%E5%AD%98%E5%99%A8%E3%80%80",
       true},
      {"an inner space still counts", "%E5%AF%84%E5%AD%98+%E5%99%A8", "%E5%AF%84%E5%AD%98%E5%99%A8", false},
      {"inner spaces on both sides", "+x+y+", "x+y", true},
      {"two inner spaces are not one", "x++y", "x+y", false},
      {"a typed + inside equals a space, as ever", "x%2By", "x+y", true},
      {"a typed + at the end is no blank", "C%2B%2B", "C", false},
      {"a reply one + short", "C%2B", "C%2B%2B", false},
      {"C++ with a space after it", "C%2B%2B+", "C%2B%2B", true},
      {"only blanks", "+%E3%80%80+", "%E5%AF%84%E5%AD%98%E5%99%A8", false},
      {"an empty box", "", "%E5%AF%84%E5%AD%98%E5%99%A8", false},
      {"an accepted answer with blanks", "+4+", "%E5%9B%9B+%E6%88%96+4", true},
      {"the other accepted answer", "%E5%9B%9B%E3%80%80", "%E5%9B%9B+%E6%88%96+4", true},
      {"not an accepted answer", "+5", "%E5%9B%9B+%E6%88%96+4", false},
      {"an empty accepted answer", "+", "%E7%94%B2+%E6%88%96+", false},
      {"letter case counts", "abc+", "ABC", false},
      {"a 简答题 keeps the exact comparison", "%E7%AD%94%E6%A1%88+", "%E7%AD%94%E6%A1%88", false, 9},
      {"... and is right only as the answer itself", "%E7%AD%94%E6%A1%88", "%E7%AD%94%E6%A1%88", true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Every case posts test 3 with no child table, so only the style and the texts change.
    const std::string name = Format("ID_3_NoChildTable_0_%d", c.Style);
    const TTestUserReplyArr r = Mark(name + "_Reply=" + c.Reply + "&" + name + "_Answer=" + c.Answer);
    EXPECT_EQ(Only(r).IsRight, c.Right);
    EXPECT_DOUBLE_EQ(Only(r).UserScore, c.Right ? Styles.at(c.Style).Score : 0);
    EXPECT_EQ(MakeReplyLogRec(Only(r), 1).IsRight, c.Right);
    // The right flag, the score, the log and the colour must all agree for each case.
    EXPECT_EQ(ColourReplyArr(r, "k", "r", [](int id) { return Styles.at(id).Type; })[0].Color, c.Right ? "k" : "r");
  }
}

TEST(DealTestMarks, PostedBlanksAreTakenOffTheEndsOnly) {
  // Trimming works on the posted text: "+", the ASCII blank escapes in either hex case and the
  // full-width space escape are removed. "%2B", a truncated escape and the NUL byte are kept, and
  // text made only of blanks becomes empty.
  const std::pair<std::string, std::string> cases[] = {
      {"+a+b+", "a+b"},
      {"%20a%09", "a"},
      {"%e3%80%80a%E3%80%80", "a"},
      {"%2Ba%2B", "%2Ba%2B"},
      {"+++", ""},
      {"a%E3%80", "a%E3%80"},
      {std::string(1, '\0'), std::string(1, '\0')},
      {"%0a%0B%0c%0Da", "a"},
  };
  for (const auto& [raw, trimmed] : cases) EXPECT_EQ(TrimPostedBlanks(raw), trimmed) << raw;
  // On decoded text, ASCII and full-width blanks are removed at the ends only, and inner blanks
  // stay.
  EXPECT_EQ(TrimBlanks(" \t　甲 乙　\n"), "甲 乙");
  EXPECT_EQ(TrimBlanks("　"), "");
}

TEST(DealTestMarks, OnlyAnsweredShortAnswersAreJudgedByTheLearner) {
  TTestUserReplyRec r;
  r.Reply = "我的回答";
  r.Score = 2;
  // Only a short answer with a real reply is left to the learner. A fill-in is marked by the
  // program.
  EXPECT_TRUE(IsSelfJudged(r, JDTEST));
  EXPECT_FALSE(IsSelfJudged(r, TKTEST));
  r.Reply = NUL;  // an empty text area
  EXPECT_FALSE(IsSelfJudged(r, JDTEST));

  // The learner's verdict sets IsRight and gives either the full Score or 0.
  JudgeReplyRec(r, true);
  EXPECT_TRUE(r.IsRight);
  EXPECT_DOUBLE_EQ(r.UserScore, 2);
  JudgeReplyRec(r, false);
  EXPECT_FALSE(r.IsRight);
  EXPECT_DOUBLE_EQ(r.UserScore, 0);
}
