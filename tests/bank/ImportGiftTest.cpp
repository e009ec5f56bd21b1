// Tests of reading brace-answer quiz files: each kind and the type it
// becomes, kinds no type holds (reported, not dropped), and broken files.
#include "bank/clsImportGift.h"

#include <gtest/gtest.h>

#include "bank/ImportTestHelpers.h"

struct TGiftCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> Questions;
  std::vector<std::string> Faults;  // faults and unmapped items, as printed
};

static void PrintTo(const TGiftCase& c, std::ostream* os) { *os << c.Name; }

class ImportGiftTest : public ::testing::TestWithParam<TGiftCase> {};

TEST_P(ImportGiftTest, KindsBecomeTypesAndEveryOtherIsReported) {
  const TGiftCase& c = GetParam();
  TImportSet set;
  ReadImportGift(c.Text, "q.gift", "科目", "章节", set);
  EXPECT_EQ(DescribeImports(set), c.Questions);
  std::vector<std::string> reported = FormatFaults(set.Faults);
  for (const auto& u : FormatFaults(set.Unmapped)) reported.push_back(u);
  EXPECT_EQ(reported, c.Faults);
}

INSTANTIATE_TEST_SUITE_P(
    Good, ImportGiftTest,
    ::testing::Values(
        TGiftCase{"SingleChoiceWithTitleCommentAndFeedback",
                  "// 呼吸系统\n::频率::成人安静时呼吸频率为每分钟{~8～10次 =12～20次#正常范围 ~22～26次}\n",
                  {"单选题 科目/章节 Q:成人安静时呼吸频率为每分钟 A:8～10次 B:12～20次 C:22～26次 =B #正常范围"},
                  {}},
        TGiftCase{"MultipleAnswerByWeights",
                  "属于慢阻肺表现的有{\n~%50%咳嗽\n~%50%咳痰\n~%-100%咯血\n####慢性咳嗽、咳痰为主}\n",
                  {"多选题 科目/章节 Q:属于慢阻肺表现的有 A:咳嗽 B:咳痰 C:咯血 =AB #慢性咳嗽、咳痰为主"},
                  {}},
        TGiftCase{"TrueFalse",
                  "哮喘可以根治。{F}\n\n心脏有四个腔。{TRUE#对，两房两室}\n",
                  {"判断题 科目/章节 Q:哮喘可以根治。 A:正确 B:错误 =B",
                   "判断题 科目/章节 Q:心脏有四个腔。 A:正确 B:错误 =A #对，两房两室"},
                  {}},
        TGiftCase{"ShortAnswerInTheMiddleWithAlternatives",
                  "正常心率为每分钟{=60～100 =六十到一百}次。\n",
                  {"填空题 科目/章节 Q:正常心率为每分钟 ____ 次。 =60～100 #其他可接受的答案：六十到一百"},
                  {}},
        TGiftCase{"MatchingBecomesSharedOptions",
                  "把症状与疾病配对。{\n=吸气性呼吸困难 -> 喉头水肿\n=呼气性呼吸困难 -> 支气管哮喘\n"
                  "=喘鸣 -> 支气管哮喘\n}\n",
                  {"配伍题 科目/章节 Q:把症状与疾病配对。 A:喉头水肿 B:支气管哮喘 {Q:吸气性呼吸困难 =A} "
                   "{Q:呼气性呼吸困难 =B} {Q:喘鸣 =B}"},
                  {}},
        TGiftCase{"EssayWithReferenceText",
                  "简述心衰的常见诱因。{####感染、心律失常、过度劳累}\n",
                  {"简答题 科目/章节 Q:简述心衰的常见诱因。 =感染、心律失常、过度劳累"},
                  {}},
        TGiftCase{"CategoryEscapesAndFormatMark",
                  "$CATEGORY: $course$/内科学/第二章 循环\n\n[html]2\\+2\\=4 的说法\\: {T}\n",
                  {"判断题 内科学/第二章 循环 Q:2\\+2=4 的说法: A:正确 B:错误 =A"},
                  {}}),
    [](const auto& info) { return std::string(info.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    NotMapped, ImportGiftTest,
    ::testing::Values(
        TGiftCase{"Numerical",
                  "体温正常值约为{#37:0.5}\n\n好题{T}\n",
                  {"判断题 科目/章节 Q:好题 A:正确 B:错误 =A"},
                  {"q.gift:1: not imported: a numerical question (no type here checks numbers)"}},
        TGiftCase{
            "EssayWithoutReference",
            "谈谈你的体会。{}\n",
            {},
            {"q.gift:1: not imported: an essay question without a reference text (\"####…\") to serve as its answer"}},
        TGiftCase{"Description",
                  "以下各题考查呼吸系统。\n",
                  {},
                  {"q.gift:1: not imported: a text without an answer block (a description, not a question)"}},
        TGiftCase{"SevenOptions",
                  "选一个{=a ~b ~c ~d ~e ~f ~g}\n",
                  {},
                  {"q.gift:1: not imported: 7 options (a question here holds at most six, A to F)"}},
        TGiftCase{"MatchingWithSixAnswers",
                  "配对{=1 -> a =2 -> b =3 -> c =4 -> d =5 -> e =6 -> f}\n",
                  {},
                  {"q.gift:1: not imported: a matching question with more than five different answers (an item "
                   "chooses among A to E)"}}),
    [](const auto& info) { return std::string(info.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    Broken, ImportGiftTest,
    ::testing::Values(TGiftCase{"BraceNeverClosed",
                                "好题{T}\n\n坏题{=甲 ~乙\n",
                                {"判断题 科目/章节 Q:好题 A:正确 B:错误 =A"},
                                {"q.gift:3: the answer block \"{\" is never closed"}},
                      TGiftCase{"NoRightOption",
                                "\n\n选一个{~甲 ~乙}\n",
                                {},
                                {"q.gift:3: a choice without a right answer (\"=text\" or \"~%50%text\")"}},
                      TGiftCase{"MatchingMixedWithChoices",
                                "配对{=1 -> a ~b}\n",
                                {},
                                {"q.gift:1: a matching block needs \"=left -> right\" for every answer"}},
                      TGiftCase{"NoStem", "{=甲 ~乙}\n", {}, {"q.gift:1: missing stem"}}),
    [](const auto& info) { return std::string(info.param.Name); });
