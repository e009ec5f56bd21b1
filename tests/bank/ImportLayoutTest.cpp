// Tests of reading banks laid out as Chinese banks are written: each case a
// few lines of a text file and the questions and anomalies they must give.
// The reader's own anomaly texts are asserted exactly; of the rule faults
// AddImportQuestion adds, only whether there are any.
#include "bank/clsImportLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bank/ImportTestHelpers.h"

namespace {

// One case: the text of a bank, its expected question descriptions, the reader's own anomaly
// texts, and whether other faults must appear.
struct TLayoutCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> Questions;  // every question, faulty ones included (a preview keeps them)
  std::vector<std::string> Faults;     // the reader's own, as printed, in any order
  bool RuleFaults = false;             // AddImportQuestion finds faults too
};

// Lets cases omit Faults and RuleFaults. The defaults mean no reader anomaly and no rule fault.
TLayoutCase Case(const char* Name, std::string Text, std::vector<std::string> Questions,
                 std::vector<std::string> Faults = {}, bool RuleFaults = false) {
  return {Name, std::move(Text), std::move(Questions), std::move(Faults), RuleFaults};
}

void PrintTo(const TLayoutCase& c, std::ostream* os) { *os << c.Name; }

// The faults of Set not in Own.
std::vector<std::string> Others(const TImportSet& Set, const std::vector<std::string>& Own) {
  std::vector<std::string> rest;
  // Matching is on the exact printed text. Anything left over is a rule fault, or a reader fault
  // the case did not list.
  for (const std::string& f : FormatFaults(Set.Faults))
    if (std::find(Own.begin(), Own.end(), f) == Own.end()) rest.push_back(f);
  return rest;
}

TImportSet Read(const TImportParagraphs& Paragraphs) {
  TImportSet set;
  // Set before reading so that faulty questions stay in Questions with their faults, rather than
  // being left out. The expected lists include them for this reason.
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
  // Order is free, but each listed anomaly must be present word for word.
  for (const std::string& f : c.Faults) EXPECT_NE(std::find(all.begin(), all.end(), f), all.end()) << "missing: " << f;
  const std::vector<std::string> others = Others(set, c.Faults);
  // An unexpected leftover fault fails this check just as a missing rule fault does. Every fault
  // is printed to show which one it was.
  EXPECT_EQ(!others.empty(), c.RuleFaults) << ::testing::PrintToString(all);
}

const auto CaseName = [](const auto& info) { return std::string(info.param.Name); };

// A heading sets the type of the questions after it. Notes in brackets or after a colon are
// ignored, and (三) numbering works too. 名词解释 and 问答题 become 简答题, and A1型题 is single choice.
// Without headings, the type follows from the question. One letter over options gives single
// choice, and several letters like "A、C" give multiple. 错误 gives true/false, and a "（ ）" blank
// gives fill-in; anything else is short answer. Lines before the first number are ignored. An
// unmarked line after the stem joins it with ¶.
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

// Numbers may end in ".", "、", "．" or ". ", or be written 第N题 or in half- or full-width brackets.
// Under question 2's empty 答案 line, "1." and "2." stay as its answer, joined by ¶, while "3."
// starts question 3. Full-width digits and letters are read as ASCII, so "１０．" is question 10.
// "1.5倍" is a decimal inside the stem, not a number.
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
                      Case("FullWidthDigitsLettersAndBlanks",
                           "１．题\u3000干\n\u3000Ａ．甲\u3000Ｂ．乙\n答案：Ｂ\n１０．又一题\n答案：对\n",
                           {"单选题 科目/章节 Q:题\u3000干 A:甲 B:乙 =B",
                            "判断题 科目/章节 Q:又一题 A:正确 B:错误 =A"}),
                      Case("ADecimalIsNoNumber", "1.剂量\n1.5倍\nA.甲\nB.乙\n答案：A\n",
                           {"单选题 科目/章节 Q:剂量¶1.5倍 A:甲 B:乙 =A"})),
    CaseName);

// Option letters may end in ":" "：" ")" "）" "、" "．", or sit in brackets. Several options share a
// line, split by spaces, an ideographic space, or nothing at all, and may follow the stem on its
// line. Lower-case letters count where an option is due, and answer "b" becomes B. An unmarked
// line continues the previous option. A line that looks like a split option is appended and
// reported along with the gap it leaves, and both questions also get rule faults.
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

// The answer may follow any of several labels, or sit in the stem's brackets. There the letters
// are lifted out and leave two spaces, while "f(a)" stays as it is. 解析 gathers the lines after it,
// joined by ¶, even on the answer's own line. 答案解析 is an explanation label, not an answer.
// True/false accepts words, marks and T/F. Fill-in answers split on "；" or "(1) (2)" are joined
// with "，", but with one blank "甲 乙" stays whole.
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

// After a 参考答案 line, "1-2 BA" gives the letters in order to questions 1 and 2, and "3. AC" gives
// one question several. Items may share a line. A question without options takes its type from its
// table answer: √ gives true/false, words give short answer.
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

// Table section headings match the question sections in order, so restarted numbers find the right
// questions. A number missing from the named section still reaches the question with that number,
// as "1. B" shows. A bare "答案" line starts a table for its own section. Space-separated letter
// groups answer multiple choices. A range naming absent questions is reported per number. A range
// whose letters do not match its count is skipped whole, leaving both questions unanswered.
INSTANTIATE_TEST_SUITE_P(
    MoreAnswerTables, ImportLayoutTest,
    ::testing::Values(
        Case("SectionsRestartingTheirNumbers",
             "一、单选题\n1.一\nA.甲\nB.乙\n2.二\nA.甲\nB.乙\n二、多选题\n1.三\nA.甲\nB.乙\nC.丙\n"
             "参考答案\n一、单选题\n1～2：BA\n二、多选题\n1. ABC\n",
             {"单选题 科目/章节 Q:一 A:甲 B:乙 =B", "单选题 科目/章节 Q:二 A:甲 B:乙 =A",
              "多选题 科目/章节 Q:三 A:甲 B:乙 C:丙 =ABC"}),
        Case("ATableHeadingOfAnotherTypeKeepsItsNumbers",
             "一、单选题\n1.一\nA.甲\nB.乙\n二、多选题\n2.二\nA.甲\nB.乙\n参考答案\n二、多选题\n2. AB\n1. B\n",
             {"单选题 科目/章节 Q:一 A:甲 B:乙 =B", "多选题 科目/章节 Q:二 A:甲 B:乙 =AB"}),
        Case("ATableAtTheEndOfEachSection",
             "一、单选题\n1.一\nA.甲\nB.乙\n答案\n1. B\n二、单选题\n1.二\nA.甲\nB.乙\n答案\n1. A\n",
             {"单选题 科目/章节 Q:一 A:甲 B:乙 =B", "单选题 科目/章节 Q:二 A:甲 B:乙 =A"}),
        Case("MultipleChoiceRangeAndExplanations",
             "1.一\nA.甲\nB.乙\nC.丙\n2.二\nA.甲\nB.乙\nC.丙\n答案与解析\n1-2 AB BC\n2. 解析：第二题\n",
             {"多选题 科目/章节 Q:一 A:甲 B:乙 C:丙 =AB", "多选题 科目/章节 Q:二 A:甲 B:乙 C:丙 =BC #第二题"}),
        Case("ATableNamingNoQuestion", "1.一\nA.甲\nB.乙\n参考答案\n1-3 ABA\n", {"单选题 科目/章节 Q:一 A:甲 B:乙 =A"},
             {"q.txt:5: 第2题: 答案表中有第2题的答案，但没有这道题",
              "q.txt:5: 第3题: 答案表中有第3题的答案，但没有这道题"}),
        Case("ARangeWithTooFewAnswers", "1.一\nA.甲\nB.乙\n2.二\nA.甲\nB.乙\n参考答案\n1-2 A\n",
             {"单选题 科目/章节 Q:一 A:甲 B:乙", "单选题 科目/章节 Q:二 A:甲 B:乙"},
             {"q.txt:8: 答案表“1-2 A”中第1～2题的答案与题数（2）对不上，这一行没有用上", "q.txt:1: 第1题: 没有找到答案",
              "q.txt:4: 第2题: 没有找到答案"},
             false)),
    CaseName);

// A 共用题干 marker with a range takes the lines up to the first number as case text. Questions inside
// the range become its items, and the rest stand alone. Ranges use -, —, ～ or 至, in any bracket
// kind. A 共用备选答案 block, or options under a B heading, make a matching, and each new option block
// starts another. Tables answer group items like other questions. A group cut off by a heading
// keeps no items, is reported at the marker's line, and fails the rules as well.
INSTANTIATE_TEST_SUITE_P(
    Groups, ImportLayoutTest,
    ::testing::Values(
        Case("SharedStem",
             "A3型题\n（1～2题共用题干）\n男，45岁。\n胸痛2小时。\n1.诊断\nA.心梗\nB.心绞痛\n答案：A\n"
             "2.检查\nA.心电图\nB.胸片\n答案：A\n3.单独一题\nA.甲\nB.乙\n答案：B\n",
             {"案例题 科目/章节 Case:男，45岁。¶胸痛2小时。 {Q:诊断 A:心梗 B:心绞痛 =A} {Q:检查 A:心电图 B:胸片 =A}",
              "单选题 科目/章节 Q:单独一题 A:甲 B:乙 =B"}),
        Case("SharedStemMarkersOfEveryKind",
             "(1-1题共用题干)病例一\n1.问\nA.甲\nB.乙\n答案：A\n（2—2题共用题干）\n病例二\n2.问\nA.甲\nB.乙\n答案：B\n"
             "【3至3题共用题干】病例三\n3.问\nA.甲\nB.乙\n答案：A\n",
             {"案例题 科目/章节 Case:病例一 {Q:问 A:甲 B:乙 =A}", "案例题 科目/章节 Case:病例二 {Q:问 A:甲 B:乙 =B}",
              "案例题 科目/章节 Case:病例三 {Q:问 A:甲 B:乙 =A}"}),
        Case(
            "SharedOptions",
            "B1型题\n（4～5题共用备选答案）\nA.肺炎\nB.哮喘\nC.肺癌\n4.咳铁锈色痰见于（A）\n5.呼气性呼吸困难见于\n答案：B\n",
            {"配伍题 科目/章节 A:肺炎 B:哮喘 C:肺癌 {Q:咳铁锈色痰见于（  ） =A} {Q:呼气性呼吸困难见于 =B}"}),
        Case("SharedOptionsUnderAHeadingWithoutMarkers",
             "B型题\nA.甲\nB.乙\n1.一（B）\n2.二（A）\nA.丙\nB.丁\n3.三（B）\n",
             {"配伍题 科目/章节 A:甲 B:乙 {Q:一（  ） =B} {Q:二（  ） =A}",
              "配伍题 科目/章节 A:丙 B:丁 {Q:三（  ） =B}"}),
        Case(
            "ItemsAnsweredByATable",
            "（1～2题共用题干）\n病例\n1.问一\nA.甲\nB.乙\n2.问二\nA.甲\nB.乙\n（3～4题共用备选答案）\nA.丙\nB.丁\n3.问三\n4.问四\n"
            "参考答案\n1-4 ABBA\n",
            {"案例题 科目/章节 Case:病例 {Q:问一 A:甲 B:乙 =A} {Q:问二 A:甲 B:乙 =B}",
             "配伍题 科目/章节 A:丙 B:丁 {Q:问三 =B} {Q:问四 =A}"}),
        Case("AGroupWithoutItems", "（1～2题共用题干）\n病例\n三、判断题\n1.甲\n答案：对\n",
             {"案例题 科目/章节 Case:病例", "判断题 科目/章节 Q:甲 A:正确 B:错误 =A"},
             {"q.txt:1: 共用题干（第1～2题）下面没有题目"}, true)),
    CaseName);

// Answer letters outside the options, or several letters under a single-choice heading, are kept
// as given and leave rule faults. When the answer line and the stem's brackets differ, the answer
// line wins, with a notice; when they agree, there is none. A repeated option letter keeps the
// first option. Answer or option lines before any question are reported and not imported.
INSTANTIATE_TEST_SUITE_P(
    Anomalies, ImportLayoutTest,
    ::testing::Values(Case("NoAnswer", "1.题\nA.甲\nB.乙\n2.题\nA.甲\nB.乙\n答案：B\n",
                           {"单选题 科目/章节 Q:题 A:甲 B:乙", "单选题 科目/章节 Q:题 A:甲 B:乙 =B"},
                           // told once: the rule's own "缺少答案" would say less
                           {"q.txt:1: 第1题: 没有找到答案"}, false),
                      Case("AnAnswerLetterOutsideTheOptions", "1.题\nA.甲\nB.乙\n答案：E\n",
                           {"单选题 科目/章节 Q:题 A:甲 B:乙 =E"}, {}, true),
                      Case("SeveralLettersUnderASingleChoiceHeading", "单项选择题\n1.题\nA.甲\nB.乙\n答案：AB\n",
                           {"单选题 科目/章节 Q:题 A:甲 B:乙 =AB"},
                           {"q.txt:2: 第1题: 单选题给出了多个答案AB：仍按单选题导入，请确认答案，或把它改为多选题"},
                           true),
                      Case("AnAnswerGivenTwiceAndDifferent", "1.题（A）\nA.甲\nB.乙\n答案：B\n",
                           {"单选题 科目/章节 Q:题（  ） A:甲 B:乙 =B"},
                           {"q.txt:1: 第1题: 答案前后不一致：“答案”行为B，题干括号为A；用了前者，请核对"}),
                      Case("AnAnswerGivenTwiceAlike", "1.题（B）\nA.甲\nB.乙\n答案：B\n",
                           {"单选题 科目/章节 Q:题（  ） A:甲 B:乙 =B"}),
                      Case("AnOptionGivenTwice", "1.题\nA.甲\nB.乙\nB.丙\n答案：A\n",
                           {"单选题 科目/章节 Q:题 A:甲 B:乙 =A"}, {"q.txt:4: 第1题: 选项B出现了两次，只保留了第一个"}),
                      Case("AnswerAndOptionsWithoutAQuestion", "答案：A\nA.甲\n1.题\n答案：乙\n",
                           {"简答题 科目/章节 Q:题 =乙"},
                           {"q.txt:1: “答案”行前面没有题目，这一行没有导入",
                            "q.txt:2: 选项前面没有题目（题号缺失？），这一行没有导入"})),
    CaseName);

// A chapter as a teacher types it: a title, headings with notes, answers
// in every place, a true/false section answered 是/否.
INSTANTIATE_TEST_SUITE_P(
    Chapter, ImportLayoutTest,
    ::testing::Values(
        Case("ARealisticChapterBank",
             "第三章 呼吸系统疾病 习题\n"
             "一、单项选择题（每题1分，共3分）\n"
             "1. 慢性支气管炎最主要的病因是（ ）\n"
             "A. 过敏因素  B. 吸烟  C. 真菌感染  D. 气候变化\n"
             "【正确答案】B\n"
             "【解析】吸烟是最重要的环境发病因素。\n"
             "2．肺炎链球菌肺炎的典型痰液是（ C ）\n"
             "A．白色泡沫痰\nB．脓臭痰\nC．铁锈色痰\nD．粉红色泡沫痰\n"
             "二、多项选择题\n"
             "3、属于慢阻肺并发症的有\n"
             "A、自发性气胸 B、肺心病 C、肺癌\n"
             "答案：AB\n"
             "三、判断题\n"
             "4. 支气管哮喘是气道慢性炎症性疾病。\n答案：是\n"
             "5. 肺结核都有咯血。\n答案：否\n",
             {"单选题 科目/章节 Q:慢性支气管炎最主要的病因是（ ） A:过敏因素 B:吸烟 C:真菌感染 D:气候变化 =B "
              "#吸烟是最重要的环境发病因素。",
              "单选题 科目/章节 Q:肺炎链球菌肺炎的典型痰液是（  ） A:白色泡沫痰 B:脓臭痰 C:铁锈色痰 D:粉红色泡沫痰 =C",
              "多选题 科目/章节 Q:属于慢阻肺并发症的有 A:自发性气胸 B:肺心病 C:肺癌 =AB",
              "判断题 科目/章节 Q:支气管哮喘是气道慢性炎症性疾病。 A:正确 B:错误 =A",
              "判断题 科目/章节 Q:肺结核都有咯血。 A:正确 B:错误 =B"})),
    CaseName);

// A Word file's paragraphs: the option set in red is the answer, and a
// paragraph's pictures belong to what it is part of.
TEST(ImportLayoutWordTest, RedOptionsAndPictures) {
  // TextParagraphs gives one paragraph per line, so paragraph i is line i+1. Red and Pictures are
  // then set by hand as a Word file's reader would set them.
  TImportParagraphs paras =
      TextParagraphs("1.下图所示是\nA.甲\nB.乙\nC.丙\n2.题\nA.甲  B.乙  C.丙\n答案：A\n3.题\n\nA.甲\nB.乙\n答案：B\n");
  paras[0].Pictures = {"p1.jpg"};
  // With no answer line, question 1 takes B from the red mark.
  paras[2].Red = {{0, 2}};                    // "B." of 乙
  // These marks cover B and C, so question 2 sees BC against 答案：A. The answer line wins, and the
  // fault is stored on the question itself.
  paras[5].Red = {{9, 14}, {15, 16}};         // "乙  " … and "C" of the one-line options
  paras[8].Pictures = {"p2.gif"};             // a picture on a paragraph of its own, in the stem
  paras[10].Pictures = {"p3.jpg", "p4.jpg"};  // in option B
  const TImportSet set = Read(paras);
  // Each picture is appended as [name] to the stem or option its paragraph belongs to. A picture
  // on an empty paragraph adds a new stem line.
  EXPECT_EQ(DescribeImports(set),
            (std::vector<std::string>{"单选题 科目/章节 Q:下图所示是[p1.jpg] A:甲 B:乙 C:丙 =B",
                                      "单选题 科目/章节 Q:题 A:甲 B:乙 C:丙 =A",
                                      "单选题 科目/章节 Q:题¶[p2.gif] A:甲 B:乙[p3.jpg][p4.jpg] =B"}));
  ASSERT_EQ(set.Questions.size(), 3u);
  EXPECT_EQ(set.Questions[0].Pictures, std::vector<std::string>{"p1.jpg"});
  // A question's Pictures gathers those of its stem and options, in paragraph order.
  EXPECT_EQ(set.Questions[2].Pictures, (std::vector<std::string>{"p2.gif", "p3.jpg", "p4.jpg"}));
  EXPECT_EQ(FormatFaults(set.Questions[1].Faults),
            std::vector<std::string>{"q.txt:6: 第2题: 答案前后不一致：“答案”行为A，红色标记为BC；用了前者，请核对"});
}

// A preview keeps a faulty question with the reader's faults, so the
// learner can mend it; the questions after it are read as ever.
TEST(ImportLayoutWordTest, AFaultyQuestionIsKeptWithItsFaults) {
  // Question 1 has no answer. It is kept with its fault, counted once in Rejected, and question 2
  // is read without faults.
  const TImportSet set = Read(TextParagraphs("1.题\nA.甲\nB.乙\n2.题\nA.甲\nB.乙\n答案：A\n"));
  ASSERT_EQ(set.Questions.size(), 2u);
  const std::vector<std::string> faults = FormatFaults(set.Questions[0].Faults);
  EXPECT_NE(std::find(faults.begin(), faults.end(), "q.txt:1: 第1题: 没有找到答案"), faults.end());
  EXPECT_TRUE(set.Questions[1].Faults.empty());
  EXPECT_EQ(set.Rejected, 1);
}

TEST(TextParagraphsTest, OneParagraphPerLine) {
  // The UTF-8 byte-order mark is dropped. CRLF, a lone CR and LF each end one line, and an empty
  // line stays an empty paragraph, which gives four. Line numbers start at 1.
  const TImportParagraphs p = TextParagraphs("\xEF\xBB\xBF一\r\n\r\n二\r三\n");
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].Text, "一");
  EXPECT_EQ(p[1].Text, "");
  EXPECT_EQ(p[3].Text, "三");
  EXPECT_EQ(p[3].Line, 4);
}

}  // namespace
