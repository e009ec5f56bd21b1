// Tests of reading choice-question paragraphs ("A. text" … "ANSWER: X").
#include "bank/clsImportAiken.h"

#include <gtest/gtest.h>

#include "bank/ImportTestHelpers.h"

// One Aiken case: the text, the expected DescribeImports lines, the faults followed by the
// unmapped items, and the expected Rejected count.
struct TAikenCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> Questions;
  std::vector<std::string> Faults;  // faults and unmapped items, as printed
  int Rejected;
};

static void PrintTo(const TAikenCase& c, std::ostream* os) { *os << c.Name; }

class ImportAikenTest : public ::testing::TestWithParam<TAikenCase> {};

// The subject and chapter passed in land on every question, shown as "科目/章节" in each description.
TEST_P(ImportAikenTest, QuestionsAndFaults) {
  const TAikenCase& c = GetParam();
  TImportSet set;
  ReadImportAiken(c.Text, "q.txt", "科目", "章节", set);
  EXPECT_EQ(DescribeImports(set), c.Questions);
  std::vector<std::string> reported = FormatFaults(set.Faults);
  // Unmapped items are appended after the faults, so a case lists its faults first.
  for (const auto& u : FormatFaults(set.Unmapped)) reported.push_back(u);
  EXPECT_EQ(reported, c.Faults);
  EXPECT_EQ(set.Rejected, c.Rejected);
}

// Accepted layouts include option marks ". ", ")" and "、" and their full-width forms, with or
// without a following blank. A stem of several lines is joined with "¶". Answer lines may read
// "ANSWER:", "答案：", "正确答案：" or "【正确答案】B", in either letter case, and two or more letters make a
// multiple-choice question ("A, B" gives =AB). An answer line ends its question even when no blank
// line follows. A paragraph's first line is its stem even when it starts like an option.
INSTANTIATE_TEST_SUITE_P(
    Good, ImportAikenTest,
    ::testing::Values(TAikenCase{"TwoQuestions",
                                 "成人安静时呼吸频率为每分钟\nA. 8～10次\nB. 12～20次\nC) 22～26次\nANSWER: B\n\n"
                                 "下列属于慢阻肺表现的是\n并且常见的是\nA、咳嗽\nB、咳痰\nC、咯血\n答案：A, B\n",
                                 {"单选题 科目/章节 Q:成人安静时呼吸频率为每分钟 A:8～10次 B:12～20次 C:22～26次 =B",
                                  "多选题 科目/章节 Q:下列属于慢阻肺表现的是¶并且常见的是 A:咳嗽 B:咳痰 C:咯血 =AB"},
                                 {},
                                 0},
                      TAikenCase{"NoBlankLineBetweenQuestions",
                                 "题一\nA. 甲\nB. 乙\nANSWER: A\n题二\nA. 丙\nB. 丁\nANSWER: B\n",
                                 {"单选题 科目/章节 Q:题一 A:甲 B:乙 =A", "单选题 科目/章节 Q:题二 A:丙 B:丁 =B"},
                                 {},
                                 0},
                      // As Chinese files write it: no blank after the mark.
                      TAikenCase{
                          "ChineseLayout",
                          "成人安静时呼吸频率为每分钟（ ）\nA.8～10次\nB.12～20次\nC)22～26次\nD）28次\nE：30次\n"
                          "【正确答案】B\n\n"
                          "属于慢阻肺表现的有\nA、咳嗽\nB．咳痰\nC:发热\n正确答案：A、B\n\n"
                          "题三\nA.甲\nB.乙\n答案:b\n",
                          {"单选题 科目/章节 Q:成人安静时呼吸频率为每分钟（ ） A:8～10次 B:12～20次 C:22～26次 "
                           "D:28次 E:30次 =B",
                           "多选题 科目/章节 Q:属于慢阻肺表现的有 A:咳嗽 B:咳痰 C:发热 =AB",
                           "单选题 科目/章节 Q:题三 A:甲 B:乙 =B"},
                          {},
                          0},
                      TAikenCase{"AStemStartingLikeAnOption",
                                 "A.B.型题的作答方法是\nA. 甲\nB. 乙\nANSWER: A\n",
                                 {"单选题 科目/章节 Q:A.B.型题的作答方法是 A:甲 B:乙 =A"},
                                 {},
                                 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// Most faults carry the question's first line, but the order and empty-answer faults carry the
// line of the option or answer (3 and 4). A rejected question still leaves the rest of the file
// read. Seven options are told as an unmapped item, and Rejected stays 0 although nothing is
// imported.
INSTANTIATE_TEST_SUITE_P(
    Broken, ImportAikenTest,
    ::testing::Values(
        TAikenCase{"AnswerNotAnOption", "题\nA. 甲\nB. 乙\nANSWER: D\n", {}, {"q.txt:1: 答案D对应的选项为空"}, 1},
        TAikenCase{
            "OptionOutOfOrder", "题\nA. 甲\nC. 丙\nANSWER: A\n", {}, {"q.txt:3: 选项C的顺序不对（这里应是选项B）"}, 1},
        TAikenCase{"MissingAnswerLine",
                   "题一\nA. 甲\nB. 乙\n\n题二\nA. 丙\nB. 丁\nANSWER: A\n",
                   {"单选题 科目/章节 Q:题二 A:丙 B:丁 =A"},
                   {"q.txt:1: 选项后面缺少答案行（如“答案：B”）"},
                   1},
        TAikenCase{"AnswerWithoutLetter", "题\nA. 甲\nB. 乙\nANSWER:\n", {}, {"q.txt:4: 答案行没有写出答案字母"}, 1},
        TAikenCase{"NoOptions", "题\nANSWER: A\n", {}, {"q.txt:1: 题目没有选项（选项应写成“A. 选项内容”这样的行）"}, 1},
        TAikenCase{"OptionBeforeAnyQuestion",
                   "A. 甲\nB. 乙\nANSWER: A\n\n题\nA. 甲\nB. 乙\nANSWER: B\n",
                   {"单选题 科目/章节 Q:题 A:甲 B:乙 =B"},
                   {"q.txt:1: 选项或答案行前面没有题干"},
                   1},
        TAikenCase{"SevenOptionsAreReportedNotDropped",
                   "题\nA. 1\nB. 2\nC. 3\nD. 4\nE. 5\nF. 6\nG. 7\nANSWER: G\n",
                   {},
                   {"q.txt:1: 未导入：有7个选项（一道题最多六个选项，A到F）"},
                   0}),
    [](const auto& info) { return std::string(info.param.Name); });
