// Tests of reading question spreadsheets: good files and the questions they
// give, broken files and the faults (file, line, what is wrong) they give.
#include "bank/clsImportCsv.h"

#include <gtest/gtest.h>

#include "bank/ImportTestHelpers.h"

// One spreadsheet case: the text, the DescribeImports line of each question read, the faults as
// printed, and the expected Rejected count.
struct TCsvFileCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> Questions;  // DescribeImport of each
  std::vector<std::string> Faults;
  int Rejected;
};

static void PrintTo(const TCsvFileCase& c, std::ostream* os) { *os << c.Name; }

// Reads the text under the name "q.csv", which prefixes every fault; the delimiter defaults to a
// comma.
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
  // Without the default subject and chapter arguments, these cases are expected never to fill
  // Unmapped.
  EXPECT_TRUE(set.Unmapped.empty());
}

// Nine columns: type, subject, chapter, stem, options A to C, answer and explanation. A row with a
// non-empty tenth field is a fault (ExtraField).
static const std::string Head = "题型,科目,章节,题干,选项A,选项B,选项C,答案,解析\n";

// Short type names are accepted ("多选"), and judgment answers may be words ("错" gives B, with 正确/错误
// supplied as options). Fill-in and short answers are kept as text, with a quoted line break shown
// as "¶". Headers may be English and in any order. An answer may be written as option text (=A) or
// as lower-case letters out of order ("b, a" gives =AB). Source and style columns show as "src:"
// and "@". Rows of a group are gathered by group number even when not adjacent; the shared stem
// and explanation are taken once, matching options are shared by the group's items, and a case row
// with no group number becomes a group of one. Wholly empty rows and empty trailing fields are
// ignored.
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
        TCsvFileCase{"MissingColumns",
                     "题型,题干\n单选题,干\n",
                     {},
                     {"q.csv:1: 标题行缺少“答案”列", "q.csv:1: 标题行缺少“科目”列", "q.csv:1: 标题行缺少“章节”列"},
                     1},
        TCsvFileCase{"DuplicateColumn",
                     "题型,科目,章节,题干,答案,answer\n",
                     {},
                     {"q.csv:1: 第6列“answer”重复：第5列已是答案列"},
                     0},
        TCsvFileCase{
            "UnknownType",
            Head + "问答题,内科,呼吸,干,,,,A,\n",
            {},
            {"q.csv:2: 无法识别的题型“问答题”（可用：单选题、多选题、判断题、填空题、简答题、案例题、配伍题）"},
            1},
        TCsvFileCase{"AnswerNamesAnEmptyOption",
                     Head + "单选题,内科,呼吸,干,甲,乙,,C,\n",
                     {},
                     {"q.csv:2: 答案C对应的选项为空"},
                     1},
        TCsvFileCase{"AnswerOutsideTheLetters",
                     Head + "单选题,内科,呼吸,干,甲,乙,,G,\n",
                     {},
                     {"q.csv:2: 答案中的“G”不是A到F中的字母"},
                     1},
        TCsvFileCase{"SingleChoiceWithTwoAnswers",
                     Head + "单选题,内科,呼吸,干,甲,乙,,AB,\n",
                     {},
                     {"q.csv:2: 答案“AB”应是A到F中的一个字母"},
                     1},
        TCsvFileCase{"RepeatedLetters",
                     Head + "多选题,内科,呼吸,干,甲,乙,,\"A,A\",\n",
                     {},
                     {"q.csv:2: 答案“AA”的字母应按字母顺序排列，不能重复"},
                     1},
        TCsvFileCase{"MissingStemOptionAndChapter",
                     Head + "单选题,内科,,,甲,,,A,\n",
                     {},
                     {"q.csv:2: 缺少章节", "q.csv:2: 缺少题干", "q.csv:2: 缺少选项B"},
                     1},
        TCsvFileCase{"OptionsOnAFillIn",
                     Head + "填空题,内科,呼吸,干,甲,,,答,\n",
                     {},
                     {"q.csv:2: 填空题不用选项A，请把它留空"},
                     1},
        TCsvFileCase{"TrueFalseAnswerNeitherLetterNorWord",
                     Head + "判断题,内科,呼吸,干,,,,也许,\n",
                     {},
                     {"q.csv:2: 答案“也许”应是A或B中的一个字母"},
                     1},
        TCsvFileCase{"ExtraField",
                     Head + "单选题,内科,呼吸,干,甲,乙,,A,,多出来\n",
                     {},
                     {"q.csv:2: 第10个字段超出了标题行的列数（是不是多了一个分隔符？）"},
                     1},
        TCsvFileCase{"GroupOnASingleQuestion",
                     "题型,科目,章节,组号,题干,选项A,选项B,答案\n单选题,内,呼,1,干,甲,乙,A\n",
                     {},
                     {"q.csv:2: 只有案例题和配伍题的行才能填写组号"},
                     1},
        TCsvFileCase{"GroupRowsDisagree",
                     "题型,科目,章节,组号,共用题干,题干,选项A,选项B,答案\n"
                     "案例题,内,呼,1,病例甲,问一,甲,乙,A\n"
                     "案例题,内,呼,1,病例乙,问二,甲,乙,B\n"
                     "配伍题,内,呼,1,,问三,,,A\n",
                     {},
                     {"q.csv:3: 共用题干与本组第2行的不一致", "q.csv:4: 组“1”在第2行是案例题，这一行却是配伍题"},
                     1},
        TCsvFileCase{"ABadItemRowLeavesItsWholeGroupOut",
                     "题型,科目,章节,组号,共用题干,题干,选项A,选项B,答案\n"
                     "案例题,内,呼,1,病例,问一,甲,乙,A\n"
                     "案例题,内,呼,1,,问二,甲,乙,B,多出来\n"
                     "单选题,内,呼,,,好题,甲,乙,A\n",
                     {"单选题 内/呼 Q:好题 A:甲 B:乙 =A"},
                     {"q.csv:3: 第10个字段超出了标题行的列数（是不是多了一个分隔符？）"},
                     1},
        TCsvFileCase{"MatchingItemBeyondE",
                     "题型,科目,章节,组号,题干,选项A,选项B,选项F,答案\n配伍题,内,呼,1,问,甲,乙,己,F\n",
                     {},
                     {"q.csv:2: 答案中的“F”不是A到E中的字母"},
                     1},
        TCsvFileCase{"CaseWithoutItsSharedStem",
                     "题型,科目,章节,组号,题干,选项A,选项B,答案\n案例题,内,呼,1,问,甲,乙,A\n",
                     {},
                     {"q.csv:2: 缺少共用题干（案例）"},
                     1},
        TCsvFileCase{"OneBadRowLeavesTheOthers",
                     Head + "单选题,内科,呼吸,好题,甲,乙,,A,\n单选题,内科,呼吸,坏题,甲,乙,,Z,\n",
                     {"单选题 内科/呼吸 Q:好题 A:甲 B:乙 =A"},
                     {"q.csv:3: 答案中的“Z”不是A到F中的字母"},
                     1},
        TCsvFileCase{"BrokenImageMark",
                     Head + "单选题,内科,呼吸,看图 pic.gif],甲,乙,,A,\n",
                     {},
                     {"q.csv:2: 图片标记“.gif]”前面100个字节内没有“[”（其后的图片标记会显示成文字）"},
                     1},
        TCsvFileCase{"QuoteNeverClosed",
                     Head + "单选题,内科,呼吸,\"干,甲,乙,,A,\n",
                     {},
                     {"q.csv:2: 这里开始的引号直到文件末尾都没有结束"},
                     0}),
    [](const auto& info) { return std::string(info.param.Name); });

// Files as published exam sets and web pages give them: no type, subject or
// chapter columns, columns of their own, options in one cell, HTML. The
// questions go where the other formats send them (a cell with tags becomes
// the text it shows; one without is text, entities too); columns passed over are
// told once as a note, after the faults.
class ImportCsvDefaultsTest : public ::testing::TestWithParam<TCsvFileCase> {};

// The extra arguments give the subject "导入题目" and chapter "exam", used when a file has no such
// columns. Notes on ignored columns follow the faults, so each case lists them last.
TEST_P(ImportCsvDefaultsTest, QuestionsFaultsAndNotes) {
  const TCsvFileCase& c = GetParam();
  TImportSet set;
  ReadImportCsv(c.Text, ',', "q.csv", set, "导入题目", "exam");
  EXPECT_EQ(DescribeImports(set), c.Questions);
  std::vector<std::string> told = FormatFaults(set.Faults);
  for (const auto& n : FormatFaults(set.Notes)) told.push_back(n);
  EXPECT_EQ(told, c.Faults);
  EXPECT_EQ(set.Rejected, c.Rejected);
}

// The list of usable column names that closes every note on ignored columns.
static const std::string PassedOver =
    "（可用的列：题型、题型名称、来源、科目、章节、组号、共用题干、题干、选项A…选项F或选项、答案、解析、共用解析，"
    "或它们的英文名）";

// An unnamed index column is ignored and told once as column 1, and multiple answers may be
// written "A,B" or "A|C". Without a type column the type follows from the row: a true/false word
// or "√" makes a judgment question, "____" or "（  ）" in the stem a fill-in, other rows without
// options a short answer, and an options cell split on "|" (its "A. " marks dropped) a choice
// question. An empty header after the last named column draws no note. A cell with tags becomes
// its shown text, with entities decoded and "<br>" as "¶"; a cell without tags keeps "&lt;" as
// written. Filling both option forms, or seven options in one cell, rejects the row.
INSTANTIATE_TEST_SUITE_P(
    Defaults, ImportCsvDefaultsTest,
    ::testing::Values(
        TCsvFileCase{"PublishedExamSetWithAnIndexColumn",
                     ",Question,A,B,C,D,Answer\n"
                     "0,成人呼吸频率为每分钟,8～10次,12～20次,22～26次,30次,B\n"
                     "1,属于慢阻肺表现的有,咳嗽,咳痰,发热,胸痛,\"A,B\"\n"
                     "2,属于右心衰表现的有,水肿,咯血,肝大,晕厥,A|C\n",
                     {"单选题 导入题目/exam Q:成人呼吸频率为每分钟 A:8～10次 B:12～20次 C:22～26次 D:30次 =B",
                      "多选题 导入题目/exam Q:属于慢阻肺表现的有 A:咳嗽 B:咳痰 C:发热 D:胸痛 =AB",
                      "多选题 导入题目/exam Q:属于右心衰表现的有 A:水肿 B:咯血 C:肝大 D:晕厥 =AC"},
                     {"q.csv:1: 已忽略无法识别的列：第1列（没有列名）" + PassedOver},
                     0},
        TCsvFileCase{
            "TypesFollowFromTheRows",
            "题干,选项,答案,难度\n"
            "哮喘可以根治,,错,易\n"
            "正常心率为每分钟____次,,60～100,中\n"
            "心脏有（  ）个腔,,4,中\n"
            "简述心衰的诱因,,感染,难\n"
            "最常见的是,A. 甲|B. 乙|C. 丙,乙,易\n"
            "心脏有四个腔,,√,易\n",
            {"判断题 导入题目/exam Q:哮喘可以根治 A:正确 B:错误 =B",
             "填空题 导入题目/exam Q:正常心率为每分钟____次 =60～100", "填空题 导入题目/exam Q:心脏有（  ）个腔 =4",
             "简答题 导入题目/exam Q:简述心衰的诱因 =感染", "单选题 导入题目/exam Q:最常见的是 A:甲 B:乙 C:丙 =B",
             "判断题 导入题目/exam Q:心脏有四个腔 A:正确 B:错误 =A"},
            {"q.csv:1: 已忽略无法识别的列：第4列“难度”" + PassedOver},
            0},
        TCsvFileCase{"UnknownColumnBesideTheKnownOnes",
                     "题型,科目,章节,题干,选项A,选项B,答案,难度,\n单选题,内,呼,干,甲,乙,A,易,\n",
                     {"单选题 内/呼 Q:干 A:甲 B:乙 =A"},
                     {"q.csv:1: 已忽略无法识别的列：第8列“难度”" + PassedOver},
                     0},
        TCsvFileCase{"HtmlCellsBecomeTheTextTheyShow",
                     "题型,题干,选项A,选项B,答案,解析\n"
                     "单选题,<p>下列<b>正确</b>的是</p>,<i>a &lt; b</i>,c &lt; d,A,第一行<br>第二行\n",
                     {"单选题 导入题目/exam Q:下列正确的是 A:a < b B:c &lt; d =A #第一行¶第二行"},
                     {},
                     0},
        TCsvFileCase{
            "OptionsInOneCellAndInTheirOwnColumns",
            "题干,选项,选项A,答案\n题一,甲|乙,丙,A\n题二,1|2|3|4|5|6|7,,A\n",
            {},
            {"q.csv:2: 选项列与选项A…选项F列不能同时填写", "q.csv:3: 选项列分出了7个选项，一道题最多六个（A到F）"},
            2},
        TCsvFileCase{
            "AnswerNamesNoOption", "Question,A,B,Answer\n题,甲,乙,C\n", {}, {"q.csv:2: 答案C对应的选项为空"}, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ImportCsvTest, TabsAreReadWhenTheHeaderHasNoComma) {
  // The header holds no comma, so the row is split on tabs even though Read passes ','; the
  // full-width comma in the stem stays text.
  TImportSet set = Read("题型\t科目\t章节\t题干\t选项A\t选项B\t答案\n单选题\t内科\t呼吸\t甲，乙\t一\t二\tA\n");
  EXPECT_EQ(DescribeImports(set), (std::vector<std::string>{"单选题 内科/呼吸 Q:甲，乙 A:一 B:二 =A"}));
  EXPECT_TRUE(set.Faults.empty());
}

// An image mark in the stem sets HasImage on a single question. In a case group, the flag is set
// on the item whose stem has the mark, and on the group too, although its shared stem has none.
TEST(ImportCsvTest, ImageMarksSetTheImageFlags) {
  TImportSet set = Read(
      "题型,科目,章节,组号,共用题干,题干,选项A,选项B,答案\n"
      "单选题,内,呼,,,看图[x.gif],甲,乙,A\n"
      "案例题,内,呼,1,病例,问一,甲,乙,A\n"
      "案例题,内,呼,1,,问二[y.jpg],甲,乙,B\n");
  // The single question and group 1 give two questions.
  ASSERT_EQ(set.Questions.size(), 2u);
  EXPECT_TRUE(set.Questions[0].Q.HasImage);
  EXPECT_TRUE(set.Questions[1].Q.HasImage);
  EXPECT_FALSE(set.Questions[1].Q.Items[0].HasImage);
  EXPECT_TRUE(set.Questions[1].Q.Items[1].HasImage);
}

// Column names match with outer blanks trimmed, English in any letter case, and the option letter
// before or after "选项"; an unknown name gives -1.
TEST(CsvColumnOfTest, ChineseAndEnglishNames) {
  EXPECT_EQ(CsvColumnOf("题型"), ccType);
  EXPECT_EQ(CsvColumnOf(" TYPE "), ccType);
  EXPECT_EQ(CsvColumnOf("选项C"), ccC);
  EXPECT_EQ(CsvColumnOf("option f"), ccF);
  EXPECT_EQ(CsvColumnOf("D选项"), ccD);
  EXPECT_EQ(CsvColumnOf("group explanation"), ccGroupExplain);
  EXPECT_EQ(CsvColumnOf("难度"), -1);
}
