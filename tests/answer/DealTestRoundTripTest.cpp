// A whole round trip: a chapter page built from a small bank, its form as
// Chromium posted it (bytes captured once and kept beside this test), then
// the marks, the result page and the rows stored.
//
// The captured body is RoundTripPost.bin. To capture it again (after a change
// of the page's element names):
//   LORVANE_ROUNDTRIP_PAGE=/tmp/rt.html tests/test_answer --gtest_filter='DealTestRoundTrip.*'
//   node tests/answer/capture_roundtrip_post.mjs /tmp/rt.html tests/answer/RoundTripPost.bin
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include "answer/clsDealTest.h"
#include "shell/prg.h"
#include "storage/clsLanDb_SQLite.h"
#include "support/FixtureBank.h"
#include "testbuild/clsCreateTest.h"
#include "testbuild/clsCreateTest_Chapter.h"
#include "platform/clsPlatformFile.h"

namespace {

// Styles 1..6 and 10, so that the summary shows 10 between 1 and 2.
const char* const BankIni =
    "[AppInfo]\nAppName = 知行题苑\nAppEName = Lorvane\nAppVersion = 1\nDbVersion = 1\n"
    "ErrInfoUrl = http://127.0.0.1:9/report\nEmail = a@example.invalid\nHomePage = http://example.invalid/\n"
    "\n[Source 1]\nName = 历年真题\n\n[Subject 1]\nName = 基础知识\n"
    "\n[Style 1]\nName = 单选题\nType = ATEST\nScore = 1\nExplain = 单选\n"
    "\n[Style 2]\nName = 多选题\nType = XTEST\nScore = 2\nExplain = 多选\n"
    "\n[Style 3]\nName = 判断题\nType = PDTEST\nScore = 0.5\nExplain = 判断\n"
    "\n[Style 4]\nName = 简答题\nType = JDTEST\nScore = 5\nExplain = 简答\n"
    "\n[Style 5]\nName = 填空题\nType = TKTEST\nScore = 1.5\nExplain = 填空\n"
    "\n[Style 6]\nName = 病例题\nType = A3TEST\nScore = 1\nExplain = 病例\n"
    "\n[Style 10]\nName = 配伍题\nType = BTEST\nScore = 1\nExplain = 配伍\n"
    "\n[Chapter 1]\nSource = 1\nSubject = 1\nName = 第一章 循环系统\nFile = chapters/c1.txt\n";

// What the learner did is written in capture_roundtrip_post.mjs; the
// comments say what each question received.
const char* const Chapter =
    "== 1\nQ: 正常成人安静时心率为每分钟\nA: 40～60次\nB: 60～100次\nC: 100～120次\nAnswer: B\n"  // B
    "\n== 1\nQ: 心脏的正常起搏点是\nA: 房室结\nB: 希氏束\nC: 窦房结\nAnswer: C\n"                 // nothing
    "\n== 2\nQ: 属于右心的结构有\nA: 三尖瓣\nB: 二尖瓣\nC: 右心耳\nD: 肺动脉瓣\nAnswer: ACD\n"    // A C D
    "\n== 3\nQ: 主动脉瓣位于左心室出口\nA: 对\nB: 错\nAnswer: A\n"                                // B
    "\n== 4\nQ: 写出心输出量的公式\nAnswer: 心输出量=每搏输出量×心率\n"                           // exactly that
    "\n== 5\nQ: 体循环与肺循环合称为____\nAnswer: A&B 两项\n"                                     // exactly that
    "\n== 5\nQ: 体循环起于____\nAnswer: 左心室\n"                                                 // left empty
    "\n== 6\nCase: 患者，男，65岁，胸痛2小时。\n"
    "--\nQ: 最可能的诊断是\nA: 心绞痛\nB: 心肌梗死\nAnswer: B\n"            // B
    "--\nQ: 首选的检查是\nA: 心电图\nB: 胸片\nAnswer: A\n"                  // A
    "--\nQ: 首选的治疗是\nA: 溶栓\nB: 手术\nC: 介入\nD: 观察\nAnswer: C\n"  // D
    "\n== 10\nA: 房颤\nB: 室颤\nC: 房扑\nD: 室早\nE: 窦速\n"
    "--\nQ: 心电图P波消失代之以f波\nAnswer: A\n"  // A
    "--\nQ: 锯齿状F波\nAnswer: C\n";              // "答案" (empty)

// Reads the whole file in binary mode so the posted bytes reach the parser unchanged; a file that
// cannot be opened records a failure and yields an empty string, which the ASSERT after the call
// then stops on.
std::string ReadFile(const std::string& Path) {
  std::ifstream in(PlatformPath(Path), std::ios::binary);
  EXPECT_TRUE(in.good()) << Path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Finds the reply row for one question or group item by AllTestID and ChildTableID, where 0 is a
// plain question's child id; it returns a reference into R and throws when no row matches, which
// gtest reports as a failure of the test.
const TTestUserReplyRec& Entry(const TTestUserReplyArr& R, int AllTestID, int ChildTableID = 0) {
  for (const auto& e : R)
    if (e.AllTestID == AllTestID && e.ChildTableID == ChildTableID) return e;
  throw std::runtime_error(Format("no entry %d/%d", AllTestID, ChildTableID));
}

}  // namespace

TEST(DealTestRoundTrip, ChromiumPostOfABuiltPageIsMarkedAndStored) {
  TFixtureBank bank({{"bank.ini", BankIni}, {"chapters/c1.txt", Chapter}});
  // The page of chapter 1 is built before the body is checked, so that a change to its element
  // names shows up below as a posted name the page no longer has.
  const std::string page = TCreateTest_Chapter().CreateTest(1);
  if (const char* out = std::getenv("LORVANE_ROUNDTRIP_PAGE")) SaveTextFile(page, out);

  const std::string body = ReadFile(std::string(LORVANE_SOURCE_DIR) + "/tests/answer/RoundTripPost.bin");
  ASSERT_FALSE(body.empty());
  // The capture still fits the page: every posted name is a field of it.
  std::set<std::string> names;
  // Each item is name=value, and only the URL-decoded name is kept; the set keeps one copy of a
  // name posted several times, as the ticks of one multiple-choice question are.
  for (const auto& item : SplitByChar(body, '&')) names.insert(URLDecode(SplitByChar(item, '=')[0]));
  for (const auto& n : names) EXPECT_NE(page.find("name=\"" + n + "\""), std::string::npos) << n;

  TTestUserReplyArr replies;
  TTestResultArr results;
  std::string resultPage;
  TReplyColourArr colours;
  {
    TDealTest deal;
    // Each call feeds the next: the parsed replies are coloured and summarised, and the summary
    // becomes the result page.
    replies = deal.ParseReplies(body);
    colours = deal.ColourReplies(replies, RightAnswerColor, WrongAnswerColor);
    results = deal.SummariseByStyle(replies);
    resultPage = deal.BuildResultHTML(results);
  }
  ASSERT_EQ(replies.size(), 12u);  // 7 questions, 3 + 2 group items

  EXPECT_EQ(Entry(replies, 1).Reply, "B");
  EXPECT_EQ(Entry(replies, 2).Reply, "");
  EXPECT_EQ(Entry(replies, 3).Reply, "ACD");
  // A full reply to a multiple-choice question earns its style's whole score, here 2 from Style 2.
  EXPECT_DOUBLE_EQ(Entry(replies, 3).UserScore, 2);
  EXPECT_EQ(Entry(replies, 4).Reply, "B");
  EXPECT_EQ(Entry(replies, 5).Reply, "心输出量=每搏输出量×心率");
  EXPECT_DOUBLE_EQ(Entry(replies, 5).UserScore, 5);
  EXPECT_EQ(Entry(replies, 6).Reply, "A&B+两项");  // the space comes as "+", on both sides
  EXPECT_EQ(Entry(replies, 6).Answer, "A&B+两项");
  EXPECT_DOUBLE_EQ(Entry(replies, 6).UserScore, 1.5);
  EXPECT_EQ(Entry(replies, 7).Reply, std::string(1, '\0'));
  EXPECT_DOUBLE_EQ(Entry(replies, 7).UserScore, 0);

  // Markers: black for the right ones, red for the rest, one per group item.
  std::set<std::string> red;
  for (const auto& c : colours)
    if (c.Color == WrongAnswerColor) red.insert(c.MarkerID);
  EXPECT_EQ(colours.size(), 12u);
  // Marker ids read as ID_<AllTestID>_<child table>_<child id>_<style>_Color; for example,
  // ID_8_A3TESTITEM_3_6 is the third case item, answered D where C was right.
  EXPECT_EQ(red, (std::set<std::string>{"ID_2_NoChildTable_0_1_Color", "ID_4_NoChildTable_0_3_Color",
                                        "ID_7_NoChildTable_0_5_Color", "ID_8_A3TESTITEM_3_6_Color",
                                        "ID_9_BTESTITEM_2_10_Color"}));
  for (const auto& c : colours) EXPECT_NE(page.find("id=\"" + c.MarkerID + "\""), std::string::npos) << c.MarkerID;

  std::vector<std::string> order;
  for (const auto& r : results) order.push_back(r.TestStyle);
  // The style rows sort by StyleID as text, so style 10 comes after 1 and before 2, and the total
  // row comes last.
  EXPECT_EQ(order,
            (std::vector<std::string>{"单选题", "配伍题", "多选题", "判断题", "简答题", "填空题", "病例题", "合计"}));
  const TTestResultRec& total = results.back();
  EXPECT_EQ(total.TestCount, 12);
  EXPECT_EQ(total.TestCount_Right, 7);
  // 1+1 for the two single choices, 2, 0.5, 5, 1.5+1.5 for the two fill-ins, 3 for three case
  // items and 2 for two matching items, giving 17.50.
  EXPECT_DOUBLE_EQ(total.AllScore, 1 + 1 + 2 + 0.5 + 5 + 1.5 + 1.5 + 3 + 2);
  // Points earned are 12.50, and the percentage on the page is 12.5/17.5 = 71.43%, a ratio of
  // scores rather than the 7/12 of right answers.
  EXPECT_DOUBLE_EQ(total.UserScore, 1 + 2 + 5 + 1.5 + 2 + 1);
  EXPECT_NE(resultPage.find("<td align=\"center\">合计</td><td align=\"center\">12</td><td align=\"center\">7</td>"
                            "<td align=\"center\">17.50</td><td align=\"center\">12.50</td>"
                            "<td align=\"center\">71.43%</td></tr>"),
            std::string::npos);

  TTestHistoryRec rec;
  rec.Caption = "第一章 循环系统";
  rec.CptID = 1;
  // NoHistoryID makes the save a new test, so in the empty fixture bank the new history row gets
  // id 1, the value SaveTest is expected to return.
  rec.OldHistoryID = NoHistoryID;
  rec.TestKind = tkChapter;
  rec.ReplyStartTime = EncodeDateTime(2024, 6, 1, 9, 0, 0);
  rec.ReplyEndTime = rec.ReplyDate = EncodeDateTime(2024, 6, 1, 9, 12, 0);
  rec.TestNum = total.TestCount;
  rec.RightTestNum = total.TestCount_Right;
  rec.Score = total.AllScore;
  rec.UserScore = total.UserScore;
  {
    TDealTest deal;
    EXPECT_EQ(deal.SaveTest(rec, replies), 1);
  }

  TLanDb_SQLite db(bank.DbFileName());
  // Gives the first column of the first row, or an empty string when the query returns no row.
  auto value = [&](const std::string& sql) {
    auto ds = db.GetDataSet(sql);
    return ds->Eof() ? std::string() : ds->Fields(0).AsString();
  };
  EXPECT_EQ(value("SELECT COUNT(*) FROM [ReplyLog] WHERE [HistoryID]=1"), "12");
  EXPECT_EQ(value("SELECT [Reply] FROM [ReplyLog] WHERE [AllTestID]=5"), "心输出量=每搏输出量×心率");
  EXPECT_EQ(value("SELECT [Reply] FROM [ReplyLog] WHERE [AllTestID]=6"), "A&B+两项");
  EXPECT_EQ(value("SELECT length([Reply]) FROM [ReplyLog] WHERE [AllTestID]=7"), "0");
  // AllTest holds nine rows because each group is one question, and the unanswered questions 2 and
  // 7 keep TestedNum 0. Question 4 was answered wrong and shows 1FALSE. Groups 8 and 9 each had
  // one item wrong and both show TRUE.
  EXPECT_EQ(value("SELECT group_concat([AllTestID]||':'||[TestedNum]||[IsRight], ' ') FROM "
                  "(SELECT * FROM [AllTest] ORDER BY [AllTestID])"),
            "1:1TRUE 2:0FALSE 3:1TRUE 4:1FALSE 5:1TRUE 6:1TRUE 7:0FALSE 8:1TRUE 9:1TRUE");
  // Saving also counts the chapter as tested once and records it as the learner's last chapter.
  EXPECT_EQ(value("SELECT [TestedNum] FROM [Chapter] WHERE [CptID]=1"), "1");
  EXPECT_EQ(value("SELECT [LastCptID] FROM [UserSetting]"), "1");
}
