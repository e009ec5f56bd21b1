// Tests of reading question spreadsheets: good files and the questions they
// give, broken files and the faults (file, line, what is wrong) they give.
#include "bank/clsImportCsv.h"

#include <gtest/gtest.h>

#include "bank/ImportTestHelpers.h"

struct TCsvFileCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> Questions;  // DescribeImport of each
  std::vector<std::string> Faults;
  int Rejected;
};

static void PrintTo(const TCsvFileCase& c, std::ostream* os) { *os << c.Name; }

static TImportSet Read(const std::string& text, char delimiter = ',') {
  TImportSet set;
  ReadImportCsv(text, delimiter, "q.csv", set);
  return set;
}

class ImportCsvTest : public ::testing::TestWithParam<TCsvFileCase> {};

TEST_P(ImportCsvTest, QuestionsAndFaults) {
  const TCsvFileCase& c = GetParam();
  TImportSet set = Read(c.Text);
  EXPECT_EQ(DescribeImports(set), c.Questions);
  EXPECT_EQ(FormatFaults(set.Faults), c.Faults);
  EXPECT_EQ(set.Rejected, c.Rejected);
  EXPECT_TRUE(set.Unmapped.empty());
}

static const std::string Head = "题型,科目,章节,题干,选项A,选项B,选项C,答案,解析\n";

INSTANTIATE_TEST_SUITE_P(
    Good, ImportCsvTest,
    ::testing::Values(
        TCsvFileCase{
            "OneOfEachSingleType",
            Head + "单选题,内科,呼吸,正常呼吸频率为每分钟,8～10次,12～20次,22～26次,B,成人安静时\n"
                   "多选,内科,呼吸,属于慢阻肺表现的有,咳嗽,咳痰,发热,\"A,B\",\n"
                   "判断题,内科,呼吸,哮喘可以根治,,,,错,\n"
                   "填空题,内科,循环,正常心率为每分钟____次,,,,60～100,\n"
                   "简答题,内科,循环,简述心衰的诱因,,,,\"感染\n心律失常\",\n",
            {"单选题 内科/呼吸 Q:正常呼吸频率为每分钟 A:8～10次 B:12～20次 C:22～26次 =B #成人安静时",
             "多选题 内科/呼吸 Q:属于慢阻肺表现的有 A:咳嗽 B:咳痰 C:发热 =AB",
             "判断题 内科/呼吸 Q:哮喘可以根治 A:正确 B:错误 =B", "填空题 内科/循环 Q:正常心率为每分钟____次 =60～100",
             "简答题 内科/循环 Q:简述心衰的诱因 =感染¶心律失常"},
            {},
            0},
        TCsvFileCase{"EnglishHeadersAnyOrderAnswerAsOptionText",
                     "Stem,Type,Chapter,Subject,A,B,Answer,Source,Style\n"
                     "最常见的病原体是,single,肺炎,内科,肺炎链球菌,支原体,肺炎链球菌,历年真题,A1型题\n"
                     "选出正确的,multiple,肺炎,内科,甲,乙,\"b, a\",,\n",
                     {"单选题 内科/肺炎@A1型题 src:历年真题 Q:最常见的病原体是 A:肺炎链球菌 B:支原体 =A",
                      "多选题 内科/肺炎 Q:选出正确的 A:甲 B:乙 =AB"},
                     {},
                     0},
        TCsvFileCase{
            "GroupsGatherTheirRowsAndShareValues",
            "题型,科目,章节,组号,共用题干,题干,选项A,选项B,选项C,答案,解析,共用解析\n"
            "案例题,内科,呼吸,1,患者，男，65岁,最可能的诊断是,哮喘,慢阻肺,,B,,典型病例\n"
            "配伍题,内科,呼吸,2,,吸气性呼吸困难见于,喉头水肿,支气管哮喘,肺炎,A,,\n"
            "案例题,内科,呼吸,1,患者，男，65岁,首选的检查是,肺功能,血常规,,A,看通气,\n"
            "配伍题,内科,呼吸,2,,呼气性呼吸困难见于,,,,B,,\n"
            "案例题,内科,呼吸,,另一病例,只有一问,甲,乙,,A,,\n",
            {"案例题 内科/呼吸 Case:患者，男，65岁 #典型病例 {Q:最可能的诊断是 A:哮喘 B:慢阻肺 =B} "
             "{Q:首选的检查是 A:肺功能 B:血常规 =A #看通气}",
             "配伍题 内科/呼吸 A:喉头水肿 B:支气管哮喘 C:肺炎 {Q:吸气性呼吸困难见于 =A} {Q:呼气性呼吸困难见于 =B}",
             "案例题 内科/呼吸 Case:另一病例 {Q:只有一问 A:甲 B:乙 =A}"},
            {},
            0},
        TCsvFileCase{"BlankRowsAndEmptyTrailingFieldsAreNothing",
                     Head + ",,,,,,,,\n\n单选题,内科,呼吸,题干,甲,乙,,A,,,,\n",
                     {"单选题 内科/呼吸 Q:题干 A:甲 B:乙 =A"},
                     {},
                     0}),
    [](const auto& info) { return std::string(info.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    Broken, ImportCsvTest,
    ::testing::Values(
        TCsvFileCase{"UnknownColumn",
                     "题型,科目,章节,题干,答案,难度\n单选题,内,呼,干,A\n",
                     {},
                     {"q.csv:1: unknown column \"难度\" (题型, 题型名称, 来源, 科目, 章节, 组号, 共用题干, 题干, "
                      "选项A…选项F, 答案, 解析, 共用解析, or their English names)"},
                     1},
        TCsvFileCase{"MissingColumns",
                     "题型,题干\n单选题,干\n",
                     {},
                     {"q.csv:1: the header has no column 科目", "q.csv:1: the header has no column 章节",
                      "q.csv:1: the header has no column 答案"},
                     1},
        TCsvFileCase{
            "DuplicateColumn", "题型,科目,章节,题干,答案,answer\n", {}, {"q.csv:1: column \"answer\" given twice"}, 0},
        TCsvFileCase{"UnknownType",
                     Head + "问答题,内科,呼吸,干,,,,A,\n",
                     {},
                     {"q.csv:2: unknown type \"问答题\" (单选题, 多选题, 判断题, 填空题, 简答题, 案例题, 配伍题)"},
                     1},
        TCsvFileCase{"AnswerNamesAnEmptyOption",
                     Head + "单选题,内科,呼吸,干,甲,乙,,C,\n",
                     {},
                     {"q.csv:2: answer letter C names an empty option"},
                     1},
        TCsvFileCase{"AnswerOutsideTheLetters",
                     Head + "单选题,内科,呼吸,干,甲,乙,,G,\n",
                     {},
                     {"q.csv:2: answer letter \"G\" outside A to F"},
                     1},
        TCsvFileCase{"SingleChoiceWithTwoAnswers",
                     Head + "单选题,内科,呼吸,干,甲,乙,,AB,\n",
                     {},
                     {"q.csv:2: answer \"AB\" must be one letter A to F"},
                     1},
        TCsvFileCase{"RepeatedLetters",
                     Head + "多选题,内科,呼吸,干,甲,乙,,\"A,A\",\n",
                     {},
                     {"q.csv:2: answer letters \"AA\" must be in alphabetical order without repeats"},
                     1},
        TCsvFileCase{"MissingStemOptionAndChapter",
                     Head + "单选题,内科,,,甲,,,A,\n",
                     {},
                     {"q.csv:2: missing chapter", "q.csv:2: missing stem", "q.csv:2: missing option B"},
                     1},
        TCsvFileCase{"OptionsOnAFillIn",
                     Head + "填空题,内科,呼吸,干,甲,,,答,\n",
                     {},
                     {"q.csv:2: option A is not used by 填空题"},
                     1},
        TCsvFileCase{"TrueFalseAnswerNeitherLetterNorWord",
                     Head + "判断题,内科,呼吸,干,,,,也许,\n",
                     {},
                     {"q.csv:2: answer \"也许\" must be one letter A to B"},
                     1},
        TCsvFileCase{"ExtraField",
                     Head + "单选题,内科,呼吸,干,甲,乙,,A,,多出来\n",
                     {},
                     {"q.csv:2: field 10 has no column in the header"},
                     1},
        TCsvFileCase{"GroupOnASingleQuestion",
                     "题型,科目,章节,组号,题干,选项A,选项B,答案\n单选题,内,呼,1,干,甲,乙,A\n",
                     {},
                     {"q.csv:2: a group value is only for 案例题 and 配伍题 rows"},
                     1},
        TCsvFileCase{"GroupRowsDisagree",
                     "题型,科目,章节,组号,共用题干,题干,选项A,选项B,答案\n"
                     "案例题,内,呼,1,病例甲,问一,甲,乙,A\n"
                     "案例题,内,呼,1,病例乙,问二,甲,乙,B\n"
                     "配伍题,内,呼,1,,问三,,,A\n",
                     {},
                     {"q.csv:3: the shared stem differs from the group's at line 2",
                      "q.csv:4: group \"1\" started at line 2 as 案例题, not 配伍题"},
                     1},
        TCsvFileCase{"ABadItemRowLeavesItsWholeGroupOut",
                     "题型,科目,章节,组号,共用题干,题干,选项A,选项B,答案\n"
                     "案例题,内,呼,1,病例,问一,甲,乙,A\n"
                     "案例题,内,呼,1,,问二,甲,乙,B,多出来\n"
                     "单选题,内,呼,,,好题,甲,乙,A\n",
                     {"单选题 内/呼 Q:好题 A:甲 B:乙 =A"},
                     {"q.csv:3: field 10 has no column in the header"},
                     1},
        TCsvFileCase{"MatchingItemBeyondE",
                     "题型,科目,章节,组号,题干,选项A,选项B,选项F,答案\n配伍题,内,呼,1,问,甲,乙,己,F\n",
                     {},
                     {"q.csv:2: answer letter \"F\" outside A to E"},
                     1},
        TCsvFileCase{"CaseWithoutItsSharedStem",
                     "题型,科目,章节,组号,题干,选项A,选项B,答案\n案例题,内,呼,1,问,甲,乙,A\n",
                     {},
                     {"q.csv:2: missing shared stem (the case)"},
                     1},
        TCsvFileCase{"OneBadRowLeavesTheOthers",
                     Head + "单选题,内科,呼吸,好题,甲,乙,,A,\n单选题,内科,呼吸,坏题,甲,乙,,Z,\n",
                     {"单选题 内科/呼吸 Q:好题 A:甲 B:乙 =A"},
                     {"q.csv:3: answer letter \"Z\" outside A to F"},
                     1},
        TCsvFileCase{"BrokenImageMark",
                     Head + "单选题,内科,呼吸,看图 pic.gif],甲,乙,,A,\n",
                     {},
                     {"q.csv:2: \".gif]\" without its \"[\" in the 100 bytes before it (later marks would stay text)"},
                     1},
        TCsvFileCase{"QuoteNeverClosed",
                     Head + "单选题,内科,呼吸,\"干,甲,乙,,A,\n",
                     {},
                     {"q.csv:2: a quote opened here is never closed"},
                     0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ImportCsvTest, TabsAreReadWhenTheHeaderHasNoComma) {
  TImportSet set = Read("题型\t科目\t章节\t题干\t选项A\t选项B\t答案\n单选题\t内科\t呼吸\t甲，乙\t一\t二\tA\n");
  EXPECT_EQ(DescribeImports(set), (std::vector<std::string>{"单选题 内科/呼吸 Q:甲，乙 A:一 B:二 =A"}));
  EXPECT_TRUE(set.Faults.empty());
}

TEST(ImportCsvTest, ImageMarksSetTheImageFlags) {
  TImportSet set = Read(
      "题型,科目,章节,组号,共用题干,题干,选项A,选项B,答案\n"
      "单选题,内,呼,,,看图[x.gif],甲,乙,A\n"
      "案例题,内,呼,1,病例,问一,甲,乙,A\n"
      "案例题,内,呼,1,,问二[y.jpg],甲,乙,B\n");
  ASSERT_EQ(set.Questions.size(), 2u);
  EXPECT_TRUE(set.Questions[0].Q.HasImage);
  EXPECT_TRUE(set.Questions[1].Q.HasImage);
  EXPECT_FALSE(set.Questions[1].Q.Items[0].HasImage);
  EXPECT_TRUE(set.Questions[1].Q.Items[1].HasImage);
}

TEST(CsvColumnOfTest, ChineseAndEnglishNames) {
  EXPECT_EQ(CsvColumnOf("题型"), ccType);
  EXPECT_EQ(CsvColumnOf(" TYPE "), ccType);
  EXPECT_EQ(CsvColumnOf("选项C"), ccC);
  EXPECT_EQ(CsvColumnOf("option f"), ccF);
  EXPECT_EQ(CsvColumnOf("D选项"), ccD);
  EXPECT_EQ(CsvColumnOf("group explanation"), ccGroupExplain);
  EXPECT_EQ(CsvColumnOf("难度"), -1);
}
