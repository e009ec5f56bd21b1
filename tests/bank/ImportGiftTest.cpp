// Tests of reading brace-answer quiz files: each kind and the type it
// becomes, kinds no type holds (reported, not dropped), and broken files.
#include "bank/clsImportGift.h"

#include <gtest/gtest.h>

#include "bank/ImportTestHelpers.h"

// One case: the quiz text, the expected question descriptions, and every reported line as printed.
struct TGiftCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> Questions;
  // Reader faults come first, then unmapped items, because the test appends them in that order.
  std::vector<std::string> Faults;  // faults and unmapped items, as printed
};

static void PrintTo(const TGiftCase& c, std::ostream* os) { *os << c.Name; }

class ImportGiftTest : public ::testing::TestWithParam<TGiftCase> {};

TEST_P(ImportGiftTest, KindsBecomeTypesAndEveryOtherIsReported) {
  const TGiftCase& c = GetParam();
  TImportSet set;
  // "q.gift" prefixes each reported line. 科目/章节 is the place used unless a $CATEGORY line sets
  // another.
  ReadImportGift(c.Text, "q.gift", "科目", "章节", set);
  EXPECT_EQ(DescribeImports(set), c.Questions);
  std::vector<std::string> reported = FormatFaults(set.Faults);
  for (const auto& u : FormatFaults(set.Unmapped)) reported.push_back(u);
  EXPECT_EQ(reported, c.Faults);
}

// The expectations encode these reading rules. Positive weights summing to full credit make a
// multiple choice. Partial-credit options give way to an "=" option but become the answer when
// there is none. Only full-weight short answers are kept, duplicates dropped, and joined by 或. A
// block mid-sentence leaves "____" in the stem. Matching right sides become shared options in
// first-seen order, so repeats share one letter. General feedback comes before the right option's
// own, joined by ¶.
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
                  {"填空题 科目/章节 Q:正常心率为每分钟 ____ 次。 =60～100 或 六十到一百"},
                  {}},
        TGiftCase{"EveryRightShortAnswerIsKept",
                  "Who came? {=no one =nobody}\n\n2+2={=four =4 =four#对}\n\n几个腔{=%100%四 =%50%4 =%-50%五}\n",
                  {"填空题 科目/章节 Q:Who came? =no one 或 nobody", "填空题 科目/章节 Q:2+2= =four 或 4 #对",
                   "填空题 科目/章节 Q:几个腔 =四"},
                  {}},
        TGiftCase{"PartialCreditOnWrongOptionsKeepsASingleChoice",
                  "选一个{~错 ~%50%半对 =对#就是它}\n\n选一个{~%100%对 ~%-50%错}\n\n选一个{=%100%对 ~错}\n\n"
                  "选一个{~%50%较好 ~错}\n",
                  {"单选题 科目/章节 Q:选一个 A:错 B:半对 C:对 =C #就是它", "单选题 科目/章节 Q:选一个 A:对 B:错 =A",
                   "单选题 科目/章节 Q:选一个 A:对 B:错 =A", "单选题 科目/章节 Q:选一个 A:较好 B:错 =A"},
                  {}},
        TGiftCase{"SeveralFullCreditOptionsAmongOthers",
                  "选出对的{=甲 ~乙 =丙}\n",
                  {"多选题 科目/章节 Q:选出对的 A:甲 B:乙 C:丙 =AC"},
                  {}},
        TGiftCase{"ArrowInAChoiceOptionIsText",
                  "数据流向{=输入 -> 处理 ~处理 -> 输入}\n",
                  {"单选题 科目/章节 Q:数据流向 A:输入 -> 处理 B:处理 -> 输入 =A"},
                  {}},
        TGiftCase{"GeneralFeedbackKeepsTheRightAnswers",
                  "选一个{=对#因为对 ~错#不对####总的说明}\n\n说法正确。{T#是的####总的说明}\n",
                  {"单选题 科目/章节 Q:选一个 A:对 B:错 =A #总的说明¶因为对",
                   "判断题 科目/章节 Q:说法正确。 A:正确 B:错误 =A #总的说明¶是的"},
                  {}},
        TGiftCase{"HtmlBecomesTheTextItShows",
                  "[html]<p>成人<b>安静时</b>呼吸频率为</p>{=<i>12～20</i>次 ~8～10次#<br>太少}\n\n"
                  "下列<br>正确的是{=甲&amp;乙 ~丙}\n\n"
                  "[moodle]a &lt; b\\nc {T}\n\n"
                  "[markdown]**重点** <b>不变</b>{F}\n",
                  {"单选题 科目/章节 Q:成人安静时呼吸频率为 A:12～20次 B:8～10次 =A",
                   "单选题 科目/章节 Q:下列¶正确的是 A:甲&乙 B:丙 =A", "判断题 科目/章节 Q:a < b¶c A:正确 B:错误 =A",
                   "判断题 科目/章节 Q:**重点** <b>不变</b> A:正确 B:错误 =B"},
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

// Kinds with no matching type go to Unmapped with the line where the question starts. A good
// question after one of them is still imported. The matching case has six distinct right sides;
// more than five is refused because items choose only A to E.
INSTANTIATE_TEST_SUITE_P(NotMapped, ImportGiftTest,
                         ::testing::Values(TGiftCase{"Numerical",
                                                     "体温正常值约为{#37:0.5}\n\n好题{T}\n",
                                                     {"判断题 科目/章节 Q:好题 A:正确 B:错误 =A"},
                                                     {"q.gift:1: 未导入：数值题（这里没有判断数值的题型）"}},
                                           TGiftCase{"EssayWithoutReference",
                                                     "谈谈你的体会。{}\n",
                                                     {},
                                                     {"q.gift:1: 未导入：论述题没有可作为答案的参考答案（“####……”）"}},
                                           TGiftCase{"Description",
                                                     "以下各题考查呼吸系统。\n",
                                                     {},
                                                     {"q.gift:1: 未导入：没有答案块的文字（是说明，不是题目）"}},
                                           TGiftCase{"SevenOptions",
                                                     "选一个{=a ~b ~c ~d ~e ~f ~g}\n",
                                                     {},
                                                     {"q.gift:1: 未导入：有7个选项（一道题最多六个选项，A到F）"}},
                                           TGiftCase{
                                               "MatchingWithSixAnswers",
                                               "配对{=1 -> a =2 -> b =3 -> c =4 -> d =5 -> e =6 -> f}\n",
                                               {},
                                               {"q.gift:1: 未导入：配对题有五个以上不同的答案（小题只能从A到E中选）"}}),
                         [](const auto& info) { return std::string(info.param.Name); });

INSTANTIATE_TEST_SUITE_P(Broken, ImportGiftTest,
                         ::testing::Values(TGiftCase{"BraceNeverClosed",
                                                     "好题{T}\n\n坏题{=甲 ~乙\n",
                                                     {"判断题 科目/章节 Q:好题 A:正确 B:错误 =A"},
                                                     {"q.gift:3: 答案块的“{”没有对应的“}”"}},
                                           TGiftCase{"NoRightOption",
                                                     "\n\n选一个{~甲 ~乙}\n",
                                                     {},
                                                     {"q.gift:3: 选择题没有正确答案（用“=选项”或“~%50%选项”标出）"}},
                                           TGiftCase{"MatchingWithAnAnswerThatIsNoPair",
                                                     "配对{=1 -> a =b}\n",
                                                     {},
                                                     {"q.gift:1: 配对题的每个答案都应写成“=左边 -> 右边”"}},
                                           TGiftCase{"NoStem", "{=甲 ~乙}\n", {}, {"q.gift:1: 缺少题干"}}),
                         [](const auto& info) { return std::string(info.param.Name); });
