// Tests of the analysis window's operations beside its line: the arguments
// a view never sends are refused, the plan is stored and read back, and the
// main page's plan line follows a change of the learner's data.
#include "browser/apiAnalyse.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/prg.h"
#include "storage/clsExamPlan.h"
#include "support/FixtureBank.h"

using json = nlohmann::json;

namespace {

const char* Q = "== 1\nQ: 题\nA: 甲\nB: 乙\nAnswer: A\n\n";

class AnalyseOperations : public ::testing::Test {
 protected:
  AnalyseOperations() : bank({{"chapters/c1.txt", std::string(Q) + Q + Q}}) { RegisterAnalyseOperations(reg); }

  TApiReply Run(const std::string& Op, const json& Args = json::object()) {
    return RunApiOperation(reg, forms, Op, Args.dump());
  }

  TFixtureBank bank;
  TApiRegistry reg;
  TFormStore forms;
};

}  // namespace

TEST_F(AnalyseOperations, RefusedArgumentsAndThePlanLine) {
  const TApiReply open = Run("OpenAnalysis");
  ASSERT_EQ(open.Status, 200) << open.Body.dump();
  const std::string window = open.Body["result"]["window"];
  ASSERT_EQ(Run("analyse.study", {{"window", window}}).Status, 200);

  const struct {
    const char* Op;
    json Args;
  } refused[] = {
      {"analyse.practise", {{"window", window}, {"kind", "x"}, {"index", 0}}},
      {"analyse.practise", {{"window", window}, {"kind", "cell"}, {"index", 1}}},  // one cell only
      {"analyse.practise", {{"window", window}, {"kind", "chapter"}, {"index", -1}}},
      {"analyse.practise", {{"window", window}, {"kind", "cell"}}},
      {"analyse.plan", {{"window", window}, {"date", 20270522}, {"target", "60"}}},
      {"analyse.plan", {{"window", window}, {"date", std::string(101, '1')}, {"target", "60"}}},
      {"analyse.study", {{"window", "w404"}}},
  };
  for (const auto& r : refused) EXPECT_EQ(Run(r.Op, r.Args).Status, 400) << r.Op << " " << r.Args.dump();

  EXPECT_EQ(MainPageTodayPlan(), "请先设定考试日期");  // the line under the main page's 今日计划
  // A malformed date: a box, and nothing stored.
  TApiReply bad = Run("analyse.plan", {{"window", window}, {"date", "2027-2-30"}, {"target", "60"}});
  EXPECT_EQ(bad.Body.value("info", ""), "2027-2-30 不是日历上的日期，请检查月份和日子。");
  EXPECT_EQ(TExamPlan().Read().ExamDate, 0);
  EXPECT_EQ(MainPageTodayPlan(), "请先设定考试日期");  // the line under the main page's 今日计划

  // Three questions untried, three days to go: one new question a day.
  TApiReply good = Run("analyse.plan", {{"window", window}, {"date", FormatDateText(Date() + 3)}, {"target", "75"}});
  ASSERT_EQ(good.Status, 200) << good.Body.dump();
  EXPECT_EQ(good.Body["result"]["plan"]["quota"]["text"], "今日计划：新题 1，错题 0");
  EXPECT_EQ(good.Body["messages"][0], "考试计划已保存。");
  EXPECT_EQ(TExamPlan().Read().TargetRate, 75);
  EXPECT_EQ(MainPageTodayPlan(), "新题 1，错题 0");
  const json caption = Run("analyse.plancaption").Body["result"];
  EXPECT_EQ(caption["text"], "今日计划：新题 1，错题 0");
  EXPECT_EQ(caption["detail"], "新题 1，错题 0");
}
