// Tests of the test window's operations: what its view is told to do, in
// which order (the result window closes before the save question), how a
// docked window reaches its host, and the star dialog's answer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "answer/ufrmTest.h"
#include "browser/apiTest.h"
#include "shell/clsGlobe.h"
#include "storage/clsLanDb_SQLite.h"
#include "support/FixtureBank.h"

using json = nlohmann::json;

namespace {

// Collects the kind of each action in reply order, so a test can compare the whole sequence the
// view is told to run.
std::vector<std::string> Kinds(const json& Actions) {
  std::vector<std::string> kinds;
  for (const json& a : Actions) kinds.push_back(a["kind"].get<std::string>());
  return kinds;
}

class TestOperations : public ::testing::Test {
 protected:
  TestOperations() {
    RegisterTestOperations(reg);
    // Stands for the chapter window: docks its test window into Panel3.
    reg.Add("host.dock", [this](TApiContext& Ctx) {
      // The host id "w99" and control "Panel3" given here are what the docked test expects back in
      // its "testdock" action and event actions.
      ShowTestDocked("<html><form name=\"form1\"></form></html>", ChapterTestRec(1), docked, false, "w99", "Panel3");
      return json::object();
    });
  }
  // Resets the test window presenter to empty when the fixture ends, the same reset the
  // stand-alone judge test makes at its end.
  ~TestOperations() override { SetTestWindowPresenter({}); }

  // Every call through this helper is expected to succeed; calls that must be refused go through
  // RunApiOperation directly so their status can be checked.
  TApiReply Run(const std::string& Op, const json& Args = json::object()) {
    TApiReply r = RunApiOperation(reg, forms, Op, Args.dump());
    EXPECT_EQ(r.Status, 200) << Op << ": " << r.Body.dump();
    return r;
  }
  std::string OpenChapter() {
    TApiReply r = Run("test.openchapter", {{"cptid", 1}});
    return r.Body["result"]["window"].get<std::string>();
  }

  // One chapter holding one single-choice question with options A and B and right answer B.
  TFixtureBank bank{{{"chapters/c1.txt", "== 1\nQ: 单选\nA: 甲\nB: 乙\nAnswer: B\n"}}};
  TApiRegistry reg;
  TFormStore forms;
  std::shared_ptr<TfrmTest> docked = std::make_shared<TfrmTest>();
};

// Form data that replies B to that question with the answer field B, so the question counts as
// answered right.
const char* const Posted = "ID_1_NoChildTable_0_1_Reply=B&ID_1_NoChildTable_0_1_Answer=B";

}  // namespace

TEST_F(TestOperations, ModalTestIsMarkedShownThenAskedToSave) {
  TApiReply r = Run("test.openchapter", {{"cptid", 1}});
  // Opening a chapter yields the open of the TfrmTest view, then a load into its WebBrowser1
  // frame.
  ASSERT_EQ(Kinds(r.Body["actions"]), (std::vector<std::string>{"open", "load"}));
  const json& open = r.Body["actions"][0];
  const std::string window = open["window"];
  EXPECT_EQ(open["form"], "TfrmTest");
  EXPECT_EQ(open["script"], "/menu/js/views/frmTest.js");
  std::vector<std::string> bar;
  for (const json& c : open["args"]["controls"]) bar.push_back(c["id"]);
  // The toolbar controls are compared as one ordered list, so an added, removed or moved button
  // fails here.
  EXPECT_EQ(bar, (std::vector<std::string>{"Label1", "btnBig", "btnLittle", "btnHTMLSetting", "btnPrint", "btnFilter",
                                           "btnShowAllAnswer", "btnReTest", "btnOK", "btnCancel"}));
  EXPECT_EQ(r.Body["actions"][1]["window"], window);
  EXPECT_EQ(r.Body["actions"][1]["frame"], "WebBrowser1");

  // Submitting gives, in order: page ops for the test window, open and load of the result window,
  // a wait, the save question, and the retake action for the test window.
  r = Run("test.navigate", {{"window", window}, {"url", ""}, {"postData", Posted}});
  ASSERT_EQ(Kinds(r.Body["actions"]),
            (std::vector<std::string>{"testpage", "open", "load", "testwait", "ask", "testretake"}));
  const json& a = r.Body["actions"];
  EXPECT_EQ(a[0]["window"], window);
  // A question answered right gets a black marker.
  EXPECT_EQ(a[0]["ops"][0]["op"], "ColourMarkers");
  EXPECT_EQ(a[0]["ops"][0]["markers"][0]["color"], "#000000");
  EXPECT_EQ(a[1]["form"], "TfrmTest_Result");
  EXPECT_EQ(a[2]["window"], a[1]["window"]);
  EXPECT_EQ(a[3]["window"], a[1]["window"]);  // the question waits for the result window
  EXPECT_EQ(a[4]["message"], "是否将本次测试结果保存到历史记录中？");
  EXPECT_EQ(a[4]["yes"]["op"], "test.save");
  // Nothing answered wrong: no "错题重做" in the result, nothing to re-take.
  EXPECT_EQ(a[1]["args"]["btnRetakeWrong"]["visible"], false);
  // The wait action names the result window and the test it belongs to.
  EXPECT_EQ(a[3]["test"], window);
  EXPECT_EQ(a[5]["window"], window);
  // With nothing wrong, retaking the wrong questions gives info text and opens no window.
  EXPECT_EQ(Run("test.retakewrong", {{"window", window}}).Body["info"], "这次测试没有答错的试题。");

  // The first save stores history record 1; saving the same result again returns 0, so one result
  // is stored once.
  r = Run("test.save", {{"window", window}});
  EXPECT_EQ(r.Body["result"]["historyID"], 1);
  EXPECT_TRUE(r.Body["actions"].empty());  // a modal test has no host to tell
  EXPECT_EQ(Run("test.save", {{"window", window}}).Body["result"]["historyID"], 0);

  // A wrong answer: the result offers "错题重做", which opens that question
  // as a test of the notebook's kind.
  r = Run(
      "test.navigate",
      {{"window", window}, {"url", ""}, {"postData", "ID_1_NoChildTable_0_1_Reply=A&ID_1_NoChildTable_0_1_Answer=B"}});
  // Reply A against answer B is wrong, so the result window now shows its retake button.
  EXPECT_EQ(r.Body["actions"][1]["args"]["btnRetakeWrong"]["visible"], true);
  EXPECT_EQ(r.Body["actions"][1]["args"]["btnRetakeWrong"]["caption"], "错题重做");
  // The retake opens a new TfrmTest, and its window id is also returned as "test".
  r = Run("test.retakewrong", {{"window", window}});
  ASSERT_EQ(Kinds(r.Body["actions"]), (std::vector<std::string>{"open", "load"}));
  EXPECT_EQ(r.Body["actions"][0]["form"], "TfrmTest");
  EXPECT_EQ(r.Body["result"]["test"], r.Body["actions"][0]["window"]);
}

// A save the bank refuses (another program holds it past the wait) is no
// error box: the learner is told in words and asked to save again, and that
// second save stores the test.
TEST_F(TestOperations, RefusedSaveAsksToSaveAgain) {
  const std::string window = OpenChapter();
  Run("test.navigate", {{"window", window}, {"url", ""}, {"postData", Posted}});
  // A 100 ms busy wait makes the save give up quickly while another connection holds the bank; the
  // default is restored right after the block.
  SetBusyTimeout(100);
  TApiReply r;
  {
    // A second connection to the same bank file holds an exclusive transaction for the whole save
    // and releases it with COMMIT.
    TLanDb_SQLite other(Globe->DbFileName);
    other.ExecSQL("BEGIN EXCLUSIVE");
    r = Run("test.save", {{"window", window}});
    other.ExecSQL("COMMIT");
  }
  SetBusyTimeout(DefaultBusyTimeoutMs);
  // The refused save returns id 0 with failed set, and a single ask action whose yes reruns
  // test.save for this window.
  EXPECT_EQ(r.Body["result"]["historyID"], 0);
  EXPECT_EQ(r.Body["result"]["failed"], true);
  ASSERT_EQ(Kinds(r.Body["actions"]), std::vector<std::string>{"ask"});
  // rfind at position 0 only tests for a prefix, so the text after the fixed start may vary.
  EXPECT_EQ(r.Body["actions"][0]["message"].get<std::string>().rfind(
                "本次测试结果没有保存到历史记录中：题库文件正被另一个程序使用", 0),
            0u);
  EXPECT_EQ(r.Body["actions"][0]["yes"]["op"], "test.save");
  EXPECT_EQ(r.Body["actions"][0]["yes"]["args"]["window"], window);
  // With the bank free again, the repeated save stores record 1.
  EXPECT_EQ(Run("test.save", {{"window", window}}).Body["result"]["historyID"], 1);
}

TEST_F(TestOperations, DockedWindowIsShownInItsHostAndTellsIt) {
  TApiReply r = Run("host.dock");
  // Docking sends testdock, then a load addressed to the host window, not to the docked one.
  ASSERT_EQ(Kinds(r.Body["actions"]), (std::vector<std::string>{"testdock", "load"}));
  const std::string window = r.Body["actions"][0]["window"];
  EXPECT_EQ(r.Body["actions"][0]["host"], "w99");
  EXPECT_EQ(r.Body["actions"][0]["control"], "Panel3");
  EXPECT_EQ(r.Body["actions"][1]["window"], "w99");  // the frame is in the host's view
  EXPECT_EQ(forms.Count(), 1u);

  // The next chapter reuses the window.
  r = Run("host.dock");
  // Same window id, and the store still holds one form.
  EXPECT_EQ(r.Body["actions"][0]["window"], window);
  EXPECT_EQ(forms.Count(), 1u);

  Run("test.navigate", {{"window", window}, {"url", ""}, {"postData", Posted}});
  // A docked test reports its save to the host as a WM_TESTSAVED event instead of asking anything.
  r = Run("test.save", {{"window", window}});
  ASSERT_EQ(Kinds(r.Body["actions"]), (std::vector<std::string>{"testevent"}));
  EXPECT_EQ(r.Body["actions"][0]["event"], "WM_TESTSAVED");
  EXPECT_EQ(r.Body["actions"][0]["host"], "w99");

  // A docked test closes at once and tells its host with WM_TESTCLOSE.
  r = Run("test.close", {{"window", window}});
  EXPECT_EQ(r.Body["result"]["closed"], true);
  ASSERT_EQ(Kinds(r.Body["actions"]), (std::vector<std::string>{"testevent"}));
  EXPECT_EQ(r.Body["actions"][0]["event"], "WM_TESTCLOSE");
}

TEST_F(TestOperations, ModalTestAsksBeforeClosing) {
  const std::string window = OpenChapter();
  // A modal test does not close on test.close: it answers closed false with a question.
  TApiReply r = Run("test.close", {{"window", window}});
  EXPECT_EQ(r.Body["result"]["closed"], false);
  ASSERT_EQ(Kinds(r.Body["actions"]), (std::vector<std::string>{"ask"}));
  // A chapter is practised, not examined.
  EXPECT_EQ(r.Body["actions"][0]["message"], "退出此次练习吗？");
  // Confirming closes the form, and the window is gone from the store, so a later tick for it is a
  // bad request.
  r = Run("test.closeyes", {{"window", window}});
  EXPECT_EQ(Kinds(r.Body["actions"]), (std::vector<std::string>{"closeform"}));
  EXPECT_EQ(RunApiOperation(reg, forms, "test.tick", json({{"window", window}}).dump()).Status, 400);
}

TEST_F(TestOperations, StarDialogStoresTheClickedLevel) {
  const std::string window = OpenChapter();
  // A [StartTest] link opens the star dialog with no level checked; the levels list rbThreeStar at
  // index 2.
  TApiReply r = Run("test.navigate", {{"window", window}, {"url", "http://Test.html[StartTest]AllTestID=1"}});
  ASSERT_EQ(Kinds(r.Body["actions"]), (std::vector<std::string>{"open"}));
  const json& open = r.Body["actions"][0];
  EXPECT_EQ(open["form"], "TfrmTestStar");
  EXPECT_EQ(open["args"]["checked"], 0);
  EXPECT_EQ(open["args"]["levels"][2]["id"], "rbThreeStar");
  const std::string star = open["window"];

  // Tag 6 is not one of the offered levels and is refused with 400.
  EXPECT_EQ(RunApiOperation(reg, forms, "star.choose", json({{"window", star}, {"tag", 6}}).dump()).Status, 400);
  r = Run("star.choose", {{"window", star}, {"tag", 3}});
  // The dialog closes, the test page's link shows the level, and the
  // confirmation passes as a notice, without a box to dismiss.
  ASSERT_EQ(Kinds(r.Body["actions"]), (std::vector<std::string>{"closeform", "testpage", "notice"}));
  const json& page = r.Body["actions"][1];
  EXPECT_EQ(page["window"], window);
  EXPECT_EQ(page["ops"][0]["op"], "ShowMarks");
  EXPECT_EQ(page["ops"][0]["marks"][0]["toolBar"], "ToolBar1");
  // The second link of ToolBar1 becomes the star link, with the chosen level in caption and title
  // and marked true.
  EXPECT_EQ(page["ops"][0]["marks"][0]["links"][1], json({{"command", "[starttest]"},
                                                          {"caption", "★3星级"},
                                                          {"title", "本题已设定为3星级试题（★★★），点击可重新评定"},
                                                          {"marked", true}}));
  EXPECT_EQ(r.Body["actions"][2]["message"], "已将本题设定为3星级试题。");
  EXPECT_TRUE(r.Body["messages"].empty());

  // Opening the dialog again shows level 3 checked.
  r = Run("test.navigate", {{"window", window}, {"url", "http://Test.html[StartTest]AllTestID=1"}});
  EXPECT_EQ(r.Body["actions"][0]["args"]["checked"], 3);
}

TEST_F(TestOperations, FavouriteIsConfirmedByANoticeAndTheLoadedPageLearnsItsMarks) {
  const std::string window = OpenChapter();
  // Before anything is marked, asking for the marks of ids 1 and 2 returns no ops.
  TApiReply r = Run("test.marks", {{"window", window}, {"ids", {1, 2}}});
  EXPECT_EQ(r.Body["result"]["ops"], json::array());

  // Favouriting changes the first link's caption and sends the confirmation as a notice, not as a
  // message box.
  r = Run("test.navigate", {{"window", window}, {"url", "http://Test.html[FavTest]AllTestID=1"}});
  ASSERT_EQ(Kinds(r.Body["actions"]), (std::vector<std::string>{"testpage", "notice"}));
  EXPECT_EQ(r.Body["actions"][0]["ops"][0]["marks"][0]["links"][0]["caption"], "已收藏");
  EXPECT_EQ(r.Body["actions"][1]["message"], "已成功收藏本题。");
  EXPECT_TRUE(r.Body["messages"].empty());

  // Afterwards one op with one mark comes back for ids 1 and 2, the mark on ToolBar1.
  r = Run("test.marks", {{"window", window}, {"ids", {1, 2}}});
  const json& ops = r.Body["result"]["ops"];
  ASSERT_EQ(ops.size(), 1u);
  ASSERT_EQ(ops[0]["marks"].size(), 1u);
  EXPECT_EQ(ops[0]["marks"][0]["toolBar"], "ToolBar1");

  // ids must be a list of whole numbers: a list with text, a fraction, the value 2^32 and a bare
  // string are each refused.
  for (const json& bad : {json({1, "2"}), json({1.5}), json({4294967296LL}), json("1")})
    EXPECT_EQ(RunApiOperation(reg, forms, "test.marks", json({{"window", window}, {"ids", bad}}).dump()).Status, 400)
        << bad.dump();
}

TEST_F(TestOperations, FontStepAndUnknownCommand) {
  const std::string window = OpenChapter();
  // "+" turns 16px into 20px; the empty entry and the em size come back unchanged.
  TApiReply r = Run("test.font", {{"window", window}, {"direction", "+"}, {"sizes", {"16px", "", "1.35em"}}});
  EXPECT_EQ(r.Body["result"]["sizes"], json({"20px", "", "1.35em"}));
  // A direction other than "+" or "-" is refused.
  EXPECT_EQ(RunApiOperation(reg, forms, "test.font",
                            json({{"window", window}, {"direction", "*"}, {"sizes", json::array()}}).dump())
                .Status,
            400);

  // An unknown command appears lower-cased in the message, under the program's caption, and the
  // navigation is cancelled.
  r = Run("test.navigate", {{"window", window}, {"url", "http://Test.html[Nothing]"}});
  ASSERT_EQ(Kinds(r.Body["actions"]), (std::vector<std::string>{"message"}));
  EXPECT_EQ(r.Body["actions"][0]["message"], "Url=http://test.html[nothing]，没有相应的操作");
  EXPECT_EQ(r.Body["actions"][0]["caption"], "知行题苑");  // as on the main page
  EXPECT_EQ(r.Body["result"]["cancel"], true);
}

// A 简答题's panel travels as the page operation "SelfJudge"; test.judge
// answers with the marker's colour and the panel, refuses what is no answered
// 简答题 of the marking, and keeps the earlier judgement when the bank is held.
TEST(TestJudgeOperation, PanelsAndJudgementsOverTheWire) {
  // A bank holding one short-answer question with a reference answer; the post data below replies
  // to it.
  TFixtureBank bank{{{"chapters/c1.txt", "== 5\nQ: 简述\nAnswer: 参考答案\n"}}};
  TApiRegistry reg;
  TFormStore forms;
  RegisterTestOperations(reg);
  // Unlike the fixture's Run, this helper checks no status, so refusals can be inspected.
  const auto run = [&](const std::string& Op, const json& Args) {
    return RunApiOperation(reg, forms, Op, Args.dump());
  };
  const std::string window = run("test.openchapter", {{"cptid", 1}}).Body["result"]["window"];

  TApiReply r = run("test.navigate", {{"window", window},
                                      {"url", ""},
                                      {"postData",
                                       "ID_1_NoChildTable_0_5_Reply=%E5%86%99%E4%BA%86"
                                       "&ID_1_NoChildTable_0_5_Answer=%E5%8F%82%E8%80%83"}});
  // Two page ops: the markers, red because an unjudged answer counts as wrong, then a SelfJudge op
  // that replaces the panels.
  const json ops = r.Body["actions"][0]["ops"];
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0]["markers"][0]["color"], "#FF0000");
  EXPECT_EQ(ops[1]["op"], "SelfJudge");
  EXPECT_EQ(ops[1]["replace"], true);
  // Question index 1 refers to element ids that share the reply field's prefix, with Judge and
  // Color in place of Reply.
  EXPECT_EQ(ops[1]["items"][0], json({{"question", 1},
                                      {"reply", "ID_1_NoChildTable_0_5_Reply"},
                                      {"panel", "ID_1_NoChildTable_0_5_Judge"},
                                      {"marker", "ID_1_NoChildTable_0_5_Color"},
                                      {"reference", "参考答案"},
                                      {"state", "open"},
                                      {"stateText", "尚未评判，暂按答错计"}}));
  EXPECT_EQ(ops[1]["captions"]["right"], "对");
  EXPECT_EQ(ops[1]["captions"]["wrongLabel"], "自我评判：本题答错");

  // Judging the answer right turns its marker black and updates the item in place, with replace
  // false.
  r = run("test.judge", {{"window", window}, {"question", 1}, {"right", true}});
  EXPECT_EQ(r.Body["result"]["judged"], true);
  ASSERT_EQ(Kinds(r.Body["actions"]), std::vector<std::string>{"testpage"});
  const json judged = r.Body["actions"][0]["ops"];
  EXPECT_EQ(judged[0]["markers"][0], json({{"id", "ID_1_NoChildTable_0_5_Color"}, {"color", "#000000"}}));
  EXPECT_EQ(judged[1]["replace"], false);
  EXPECT_EQ(judged[1]["items"][0]["state"], "right");
  EXPECT_EQ(judged[1]["items"][0]["stateText"], "已评为答对");
  // No answered short-answer question 2 exists in this marking, so the reply is the NothingToJudge
  // info.
  EXPECT_EQ(run("test.judge", {{"window", window}, {"question", 2}, {"right", true}}).Body["info"],
            TfrmTest::NothingToJudgeMessage);
  // A judgement without "right" is a bad request.
  EXPECT_EQ(RunApiOperation(reg, forms, "test.judge", json({{"window", window}, {"question", 1}}).dump()).Status, 400);

  // The result is saved before the judgement made while the bank is held.
  EXPECT_EQ(run("test.save", {{"window", window}}).Body["result"]["historyID"], 1);
  SetBusyTimeout(100);
  {
    TLanDb_SQLite other(Globe->DbFileName);
    other.ExecSQL("BEGIN EXCLUSIVE");
    // With the bank held, judging wrong is not stored: judged false and a single message.
    r = run("test.judge", {{"window", window}, {"question", 1}, {"right", false}});
    other.ExecSQL("COMMIT");
  }
  SetBusyTimeout(DefaultBusyTimeoutMs);
  EXPECT_EQ(r.Body["result"]["judged"], false);
  ASSERT_EQ(Kinds(r.Body["actions"]), std::vector<std::string>{"message"});
  EXPECT_EQ(
      r.Body["actions"][0]["message"].get<std::string>().rfind("本题的评判没有保存：题库文件正被另一个程序使用", 0),
      0u);
  // The form still holds the earlier judgement, right.
  auto form = forms.Find<TfrmTest>(window);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->SelfJudgements()[0].State, jsRight);
  // Resets the presenter, as the fixture's destructor does for the other tests.
  SetTestWindowPresenter({});
}
