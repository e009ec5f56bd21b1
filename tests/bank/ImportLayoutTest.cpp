// Tests of reading banks laid out as Chinese banks are written: each case a
// few lines of a text file and the questions and anomalies they must give.
// The reader's own anomaly texts are asserted exactly; of the rule faults
// AddImportQuestion adds, only whether there are any.
#include "bank/clsImportLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bank/ImportTestHelpers.h"

namespace {

struct TLayoutCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> Questions;  // every question, faulty ones included (a preview keeps them)
  std::vector<std::string> Faults;     // the reader's own, as printed, in any order
  bool RuleFaults = false;             // AddImportQuestion finds faults too
};

TLayoutCase Case(const char* Name, std::string Text, std::vector<std::string> Questions,
                 std::vector<std::string> Faults = {}, bool RuleFaults = false) {
  return {Name, std::move(Text), std::move(Questions), std::move(Faults), RuleFaults};
}

void PrintTo(const TLayoutCase& c, std::ostream* os) { *os << c.Name; }

// The faults of Set not in Own.
std::vector<std::string> Others(const TImportSet& Set, const std::vector<std::string>& Own) {
  std::vector<std::string> rest;
  for (const std::string& f : FormatFaults(Set.Faults))
    if (std::find(Own.begin(), Own.end(), f) == Own.end()) rest.push_back(f);
  return rest;
}

TImportSet Read(const TImportParagraphs& Paragraphs) {
  TImportSet set;
  set.KeepFaulty = true;
  ReadImportLayout(Paragraphs, "q.txt", "科目", "章节", set);
  return set;
}

class ImportLayoutTest : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(ImportLayoutTest, QuestionsAndAnomalies) {
  const TLayoutCase& c = GetParam();
  const TImportSet set = Read(TextParagraphs(c.Text));
  EXPECT_EQ(DescribeImports(set), c.Questions);
  const std::vector<std::string> all = FormatFaults(set.Faults);
  for (const std::string& f : c.Faults) EXPECT_NE(std::find(all.begin(), all.end(), f), all.end()) << "missing: " << f;
  const std::vector<std::string> others = Others(set, c.Faults);
  EXPECT_EQ(!others.empty(), c.RuleFaults) << ::testing::PrintToString(all);
}

const auto CaseName = [](const auto& info) { return std::string(info.param.Name); };

INSTANTIATE_TEST_SUITE_P(
    Headings, ImportLayoutTest,
    ::testing::Values(
        Case("NumberedHeadingsWithNotesSetTheType",
             "一、单项选择题（每题1分，共20分）\n1.呼吸频率\nA.8次\nB.16次\n答案：B\n"
             "二、多项选择题：每题有两个以上答案\n2、慢阻肺表现\nA、咳嗽\nB、咳痰\nC、发热\n正确答案：AB\n"
             "（三）判断题\n3. 心脏有四个腔\n答案：对\n"
             "四、填空题\n4. 成人正常体温约为____℃\n答案：37\n"
             "五、名词解释\n5. 休克\n答案：有效循环血量锐减\n",
             {"单选题 科目/章节 Q:呼吸频率 A:8次 B:16次 =B", "多选题 科目/章节 Q:慢阻肺表现 A:咳嗽 B:咳痰 C:发热 =AB",
              "判断题 科目/章节 Q:心脏有四个腔 A:正确 B:错误 =A", "填空题 科目/章节 Q:成人正常体温约为____℃ =37",
              "简答题 科目/章节 Q:休克 =有效循环血量锐减"}),
        Case("OtherHeadingWords",
             "单选题\n1.甲\nA.a1\nB.b1\n答案：A\nA1型题\n2.乙\nA.a2\nB.b2\n答案：B\n"
             "多选题\n3.丙\nA.a3\nB.b3\n答案：A\n问答题\n4.丁\n答案：戊\n",
             {"单选题 科目/章节 Q:甲 A:a1 B:b1 =A", "单选题 科目/章节 Q:乙 A:a2 B:b2 =B",
              "多选题 科目/章节 Q:丙 A:a3 B:b3 =A", "简答题 科目/章节 Q:丁 =戊"}),
        Case("WithoutHeadingsTheQuestionSaysItsType",
             "1.单\nA.甲\nB.乙\n答案：A\n2.多\nA.甲\nB.乙\nC.丙\n答案：A、C\n3.判\n答案：错误\n"
             "4.填（ ）\n答案：空\n5.简\n答案：答\n",
             {"单选题 科目/章节 Q:单 A:甲 B:乙 =A", "多选题 科目/章节 Q:多 A:甲 B:乙 C:丙 =AC",
              "判断题 科目/章节 Q:判 A:正确 B:错误 =B", "填空题 科目/章节 Q:填（ ） =空", "简答题 科目/章节 Q:简 =答"}),
        Case("TitleAndNotesBeforeTheFirstQuestionAreIgnored",
             "第一章 呼吸系统 习题\n说明：请认真作答\n\n1.题\n下一行也是题干\nA.甲\nB.乙\n答案：A\n",
             {"单选题 科目/章节 Q:题¶下一行也是题干 A:甲 B:乙 =A"})),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Numbering, ImportLayoutTest,
    ::testing::Values(Case("DotsAndCommas", "1.一\n答案：甲\n2、二\n答案：乙\n3．三\n答案：丙\n4. 四\n答案：丁\n",
                           {"简答题 科目/章节 Q:一 =甲", "简答题 科目/章节 Q:二 =乙", "简答题 科目/章节 Q:三 =丙",
                            "简答题 科目/章节 Q:四 =丁"}),
                      Case("NumberedWithDi", "第1题 一\n答案：甲\n第2题：二\n答案：乙\n",
                           {"简答题 科目/章节 Q:一 =甲", "简答题 科目/章节 Q:二 =乙"}),
                      Case("InBrackets", "(1)一\n答案：甲\n（2） 二\n答案：乙\n",
                           {"简答题 科目/章节 Q:一 =甲", "简答题 科目/章节 Q:二 =乙"}),
                      Case("NumberedListsInsideAStemOrAnAnswerStayText",
                           "1.下列正确的是\n(1)甲\n(2)乙\nA.(1)\nB.(1)(2)\n答案：B\n"
                           "2.简述要点\n答案：\n1.要点一\n2.要点二\n3.题三\n答案：丙\n",
                           {"单选题 科目/章节 Q:下列正确的是¶(1)甲¶(2)乙 A:(1) B:(1)(2) =B",
                            "简答题 科目/章节 Q:简述要点 =1.要点一¶2.要点二", "简答题 科目/章节 Q:题三 =丙"}),
                      Case("ADecimalIsNoNumber", "1.剂量\n1.5倍\nA.甲\nB.乙\n答案：A\n",
                           {"单选题 科目/章节 Q:剂量¶1.5倍 A:甲 B:乙 =A"})),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Options, ImportLayoutTest,
    ::testing::Values(
        Case("EveryMarker", "1.题\nA:一\nB：二\nC)三\nD）四\n答案：D\n2.题\n(A)一\n（B） 二\nC、三\nD．四\n答案：A\n",
             {"单选题 科目/章节 Q:题 A:一 B:二 C:三 D:四 =D", "单选题 科目/章节 Q:题 A:一 B:二 C:三 D:四 =A"}),
        Case("SeveralOnOneLine",
             "1.题\nA.甲  B.乙  C.丙  D.丁\n答案：C\n2.题\nA.甲B.乙\nC、丙\u3000D、丁\n答案：D\n"
             "3.题干 A.甲 B.乙\n答案：B\n",
             {"单选题 科目/章节 Q:题 A:甲 B:乙 C:丙 D:丁 =C", "单选题 科目/章节 Q:题 A:甲 B:乙 C:丙 D:丁 =D",
              "单选题 科目/章节 Q:题干 A:甲 B:乙 =B"}),
        Case("LowerCaseWhereAnOptionIsDue", "1.题\na.甲\nb.乙\n答案：b\n", {"单选题 科目/章节 Q:题 A:甲 B:乙 =B"}),
        Case("AnOptionGoesOnOnTheNextLine", "1.题\nA.很长的\n选项\nB.乙\n答案：A\n",
             {"单选题 科目/章节 Q:题 A:很长的¶选项 B:乙 =A"}),
        Case("OptionsBrokenAcrossLinesAreTold",
             "1.题\nA.甲\nB.乙 C\n.丙\nD.丁\n答案：A\n2.题\nA.甲\n乙  B.乙\nC.丙\n答案：C\n",
             {"单选题 科目/章节 Q:题 A:甲 B:乙 C¶.丙 D:丁 =A", "单选题 科目/章节 Q:题 A:甲¶乙  B.乙 C:丙 =C"},
             {"q.txt:4: 第1题: 选项跨行断开：“.丙”像是被拆开的选项，已接在选项B后面，请核对选项",
              "q.txt:5: 第1题: 选项D之前缺少选项C",
              "q.txt:9: 第2题: 选项跨行断开：“乙  B.乙”像是被拆开的选项，已接在选项A后面，请核对选项",
              "q.txt:10: 第2题: 选项C之前缺少选项B"},
             true)),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Answers, ImportLayoutTest,
    ::testing::Values(
        Case("AnswerLabels",
             "1.题\nA.甲\nB.乙\n【答案】B\n2.题\nA.甲\nB.乙\n【正确答案】：A\n3.题\nA.甲\nB.乙\n参考答案:B\n"
             "4.题\nA.甲\nB.乙\n正确答案 ：A\n",
             {"单选题 科目/章节 Q:题 A:甲 B:乙 =B", "单选题 科目/章节 Q:题 A:甲 B:乙 =A",
              "单选题 科目/章节 Q:题 A:甲 B:乙 =B", "单选题 科目/章节 Q:题 A:甲 B:乙 =A"}),
        Case(
            "InTheStemsBrackets",
            "1.最常见的是（B）\nA.甲\nB.乙\n2.属于的是( AB )。\nA.甲\nB.乙\nC.丙\n3.函数f(a)的值（ C ）\nA.甲\nB.乙\nC.丙\n",
            {"单选题 科目/章节 Q:最常见的是（  ） A:甲 B:乙 =B", "多选题 科目/章节 Q:属于的是(  )。 A:甲 B:乙 C:丙 =AB",
             "单选题 科目/章节 Q:函数f(a)的值（  ） A:甲 B:乙 C:丙 =C"}),
        Case("AnExplanationOverSeveralLines",
             "1.题\nA.甲\nB.乙\n答案：A\n解析：第一行\n第二行\n2.题\nA.甲\nB.乙\n【答案】B【解析】同一行\n"
             "3.题\nA.甲\nB.乙\n答案：A\n答案解析：三\n",
             {"单选题 科目/章节 Q:题 A:甲 B:乙 =A #第一行¶第二行", "单选题 科目/章节 Q:题 A:甲 B:乙 =B #同一行",
              "单选题 科目/章节 Q:题 A:甲 B:乙 =A #三"}),
        Case(
            "TrueFalseAnswers",
            "判断题\n1.甲\n答案：正确\n2.乙\n答案：错\n3.丙\n答案：是\n4.丁\n答案：×\n5.戊\n答案：T\n6.己（√）\n7.庚( F )\n",
            {"判断题 科目/章节 Q:甲 A:正确 B:错误 =A", "判断题 科目/章节 Q:乙 A:正确 B:错误 =B",
             "判断题 科目/章节 Q:丙 A:正确 B:错误 =A", "判断题 科目/章节 Q:丁 A:正确 B:错误 =B",
             "判断题 科目/章节 Q:戊 A:正确 B:错误 =A", "判断题 科目/章节 Q:己（  ） A:正确 B:错误 =A",
             "判断题 科目/章节 Q:庚(  ) A:正确 B:错误 =B"}),
        Case("TrueFalseWithoutAHeading", "1.心脏有四个腔（√）\n2.肺有三叶\n答案：否\n",
             {"判断题 科目/章节 Q:心脏有四个腔（  ） A:正确 B:错误 =A",
              "判断题 科目/章节 Q:肺有三叶 A:正确 B:错误 =B"}),
        Case(
            "FillInBlanksAnsweredInOrder",
            "填空题\n1.我国首都是____，最大城市是＿＿＿。\n答案：北京；上海\n2.血液由（ ）和（ ）组成\n答案：(1)血浆 (2)血细胞\n"
            "3.只有一空____\n答案：甲 乙\n",
            {"填空题 科目/章节 Q:我国首都是____，最大城市是＿＿＿。 =北京，上海",
             "填空题 科目/章节 Q:血液由（ ）和（ ）组成 =血浆，血细胞", "填空题 科目/章节 Q:只有一空____ =甲 乙"})),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    AnswerTables, ImportLayoutTest,
    ::testing::Values(Case("RangesAtTheEnd",
                           "1.一\nA.甲\nB.乙\n2.二\nA.甲\nB.乙\n3.三\nA.甲\nB.乙\nC.丙\n参考答案\n1-2 BA\n3. AC\n",
                           {"单选题 科目/章节 Q:一 A:甲 B:乙 =B", "单选题 科目/章节 Q:二 A:甲 B:乙 =A",
                            "多选题 科目/章节 Q:三 A:甲 B:乙 C:丙 =AC"}),
                      Case("ItemsSeveralPerLine",
                           "1.一\nA.甲\nB.乙\n2.二\nA.甲\nB.乙\n3.三\n4.四\n【参考答案】\n1．B 2．A 3．√ 4.北京\n",
                           {"单选题 科目/章节 Q:一 A:甲 B:乙 =B", "单选题 科目/章节 Q:二 A:甲 B:乙 =A",
                            "判断题 科目/章节 Q:三 A:正确 B:错误 =A", "简答题 科目/章节 Q:四 =北京"},
                           {}, false)),
    CaseName);

}  // namespace
