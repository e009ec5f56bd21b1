// Tests of reading import files from disk: the sample files shipped in
// bank/samples (each imports without a fault, its questions by type), and
// files that cannot be read.
#include "bank/clsImportFormats.h"

#include <gtest/gtest.h>

#include "bank/ImportTestHelpers.h"
#include "shell/prg.h"
#include "support/FixtureBank.h"

// One row per sample file shipped in bank/samples: the format name handed to ReadImportFiles, the
// file, the expected question count for each type, the expected number of unmapped items, and
// where the first question must land.
struct TSampleCase {
  const char* Format;
  const char* File;        // below bank/samples
  // The test compares this with a vector of ATestStyleTypeCount zeros filled in by type. Each case
  // must therefore list exactly that many counts, in the column order shown above the
  // instantiation.
  std::vector<int> Types;  // questions per type, by ATestStyleType
  // The number of items the reader reported without mapping them to any type. It is compared with
  // set.Unmapped.size().
  int Unmapped;
  const char* FirstPlace;  // subject/chapter of the first question
};

// Found by argument-dependent lookup, so a failing case prints its file name instead of the
// struct's raw bytes.
static void PrintTo(const TSampleCase& c, std::ostream* os) { *os << c.File; }

class SampleFileTest : public ::testing::TestWithParam<TSampleCase> {};

TEST_P(SampleFileTest, ImportsWithoutAFault) {
  const TSampleCase& c = GetParam();
  TImportSet set;
  // The place given has an empty chapter. The expected places show that such a file lands in the
  // chapter named by its file name up to the first dot, so network.aiken.txt becomes
  // 计算机系统基础/network. A file that names its own subject and chapter, like sorting.csv, keeps them.
  ReadImportFiles(c.Format, {std::string(LORVANE_SOURCE_DIR) + "/bank/samples/" + c.File}, {"计算机系统基础", ""}, set);
  // This compares with an empty vector rather than testing emptiness, so a failure prints every
  // fault text.
  EXPECT_EQ(FormatFaults(set.Faults), std::vector<std::string>{});
  std::vector<int> types(ATestStyleTypeCount, 0);
  // q.Q.Type is used directly as an index, so every imported type must be below
  // ATestStyleTypeCount.
  for (const auto& q : set.Questions) ++types[q.Q.Type];
  EXPECT_EQ(types, c.Types);
  EXPECT_EQ(static_cast<int>(set.Unmapped.size()), c.Unmapped);
  // ASSERT stops the test here, so an empty import never reaches Questions[0].
  ASSERT_FALSE(set.Questions.empty());
  EXPECT_EQ(set.Questions[0].Subject + "/" + set.Questions[0].Chapter, c.FirstPlace);
}

//                         ATEST A3 B  X  JD TK PD
INSTANTIATE_TEST_SUITE_P(
    Samples, SampleFileTest,
    ::testing::Values(
        TSampleCase{"csv", "sorting.csv", {3, 1, 1, 1, 1, 1, 2}, 0, "程序设计与数据结构/排序与查找（导入）"},
        TSampleCase{"tsv", "encoding-gbk.tsv", {3, 0, 0, 0, 0, 1, 2}, 0, "计算机系统基础/数制与编码（导入）"},
        TSampleCase{"gift", "testing.gift", {2, 0, 1, 1, 1, 1, 1}, 0, "软件工程与数据库/软件测试（导入）"},
        TSampleCase{"gift", "database.gift", {2, 0, 0, 1, 0, 1, 2}, 2, "计算机系统基础/database"},
        TSampleCase{"aiken", "network.aiken.txt", {4, 0, 0, 0, 0, 0, 0}, 0, "计算机系统基础/network"},
        TSampleCase{"aiken", "os.aiken.txt", {3, 0, 0, 1, 0, 0, 0}, 0, "计算机系统基础/os"}),
    [](const auto& info) {
      // gtest test names may hold only letters, digits and underscores. Every other byte is
      // replaced, so "network.aiken.txt" becomes "network_aiken_txt".
      std::string n = info.param.File;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(ReadImportFilesTest, AFileThatCannotBeReadOrDecodedIsOneFault) {
  TFixtureDir dir;
  WriteFixtureFiles(dir.Path(), {{"bad.csv", "题型,科目\n\xFF\xFF\n"}});
  TImportSet set;
  ReadImportFiles("csv", {dir.Path() + "missing.csv", dir.Path() + "bad.csv"}, {}, set);
  EXPECT_EQ(FormatFaults(set.Faults),
            (std::vector<std::string>{dir.Path() + "missing.csv: 无法读取文件",
                                      dir.Path() + "bad.csv:2: 不是UTF-8或GBK编码的文本，请另存为UTF-8后再导入"}));
  EXPECT_TRUE(set.Questions.empty());
}

// The same CSV is written once as UTF-8 and once converted to GBK. The two reads must describe
// alike, including the CRLF line ends and the curly quotes, which take several bytes in each
// encoding.
TEST(ReadImportFilesTest, GbkCsvIsReadLikeUtf8) {
  TFixtureDir dir;
  const std::string text = "题型,科目,章节,题干,选项A,选项B,答案\r\n单选题,内科,呼吸,“最常见”的是,甲,乙,A\r\n";
  WriteFixtureFiles(dir.Path(), {{"u.csv", text}, {"g.csv", Utf8ToGbk(text)}});
  TImportSet u, g;
  ReadImportFiles("csv", {dir.Path() + "u.csv"}, {}, u);
  ReadImportFiles("csv", {dir.Path() + "g.csv"}, {}, g);
  EXPECT_EQ(DescribeImports(g), DescribeImports(u));
  EXPECT_EQ(DescribeImports(u), (std::vector<std::string>{"单选题 内科/呼吸 Q:“最常见”的是 A:甲 B:乙 =A"}));
}

// The header has an empty first column and English names, and no subject or chapter column. With
// an empty place, the subject becomes 导入题目 and the chapter is the name before the first dot
// ("exam", not "exam.2024"). That fallback is recorded as one note, not as a fault.
TEST(ReadImportFilesTest, ASpreadsheetWithoutSubjectOrChapterGoesWhereTheOthersGo) {
  TFixtureDir dir;
  WriteFixtureFiles(dir.Path(), {{"exam.2024.csv", ",Question,A,B,Answer\n0,题,甲,乙,B\n"}});
  TImportSet set;
  ReadImportFiles("csv", {dir.Path() + "exam.2024.csv"}, {}, set);
  EXPECT_EQ(DescribeImports(set), (std::vector<std::string>{"单选题 导入题目/exam Q:题 A:甲 B:乙 =B"}));
  EXPECT_TRUE(set.Faults.empty());
  EXPECT_EQ(set.Notes.size(), 1u);
}

// Format names are matched exactly and case-sensitively: "CSV" is refused. So are the file
// extensions "txt" and "doc", which are not format names.
TEST(IsImportFormatTest, TheFormatsImportKnows) {
  for (const char* f : {"csv", "tsv", "gift", "aiken", "text", "docx", "xlsx", "auto"})
    EXPECT_TRUE(IsImportFormat(f)) << f;
  for (const char* f : {"CSV", "txt", "doc", ""}) EXPECT_FALSE(IsImportFormat(f)) << f;
}

struct TDetectCase {
  const char* File;
  // The leading bytes of the file, passed as a std::string built with an explicit length, so the
  // byte content is exact.
  std::string Bytes;
  const char* Format;
};

static void PrintTo(const TDetectCase& c, std::ostream* os) { *os << c.File << " -> " << c.Format; }

class DetectImportFormatTest : public ::testing::TestWithParam<TDetectCase> {};

TEST_P(DetectImportFormatTest, ByNameAndContent) {
  EXPECT_EQ(DetectImportFormat(GetParam().File, GetParam().Bytes), GetParam().Format);
}

// The zip signature plus a .docx or .xlsx name decides by the extension, case-insensitively
// ("题库.XLSX"). Without an extension, the entry name inside decides. For .txt files the content
// decides. A .csv name gives csv even without a header. A header needs more than "题型" to count.
// Braces in program code after a number stay text, and undecodable bytes fall back to text. Test
// names are indices because the file names repeat and are not ASCII.
INSTANTIATE_TEST_SUITE_P(
    Files, DetectImportFormatTest,
    ::testing::Values(TDetectCase{"题库.docx", std::string("PK\x03\x04rest", 8), "docx"},
                      TDetectCase{"题库.XLSX", std::string("PK\x03\x04rest", 8), "xlsx"},
                      TDetectCase{"无后缀", std::string("PK\x03\x04", 4) + "..xl/workbook.xml", "xlsx"},
                      TDetectCase{"无后缀", std::string("PK\x03\x04", 4) + "..word/document.xml", "docx"},
                      TDetectCase{"q.txt", "::标题:: 题目 {=对 ~错}\n", "gift"},
                      TDetectCase{"q.txt", "题目 {\n ~甲\n =乙\n}\n", "gift"},
                      TDetectCase{"q.txt", "题目\nA. 甲\nB. 乙\nANSWER: A\n", "aiken"},
                      TDetectCase{"q.txt", "题型,科目,章节,题干,答案\n", "csv"},
                      TDetectCase{"q.txt", "\"题型\",\"科目\",\"题干\"\n", "csv"},
                      TDetectCase{"q.txt", "type\tsubject\tchapter\tstem\tanswer\n", "tsv"},
                      TDetectCase{"q.csv", "不是表头\n", "csv"},
                      TDetectCase{"q.txt", "一、单选题\n1.题\nA.甲\nB.乙\n答案：A\n", "text"},
                      TDetectCase{"q.txt", "1.程序 { a = 1; } 的结果\n答案：1\n", "text"},
                      TDetectCase{"q.txt", "题型,随便\n", "text"}, TDetectCase{"q.txt", "\xFF\xFF\n", "text"}),
    [](const auto& info) { return std::to_string(info.index); });

// "text" reads a GBK file laid out as a Chinese bank: the title line is skipped, the subject comes
// from the place, and the chapter from the file name. "auto" then picks text and aiken per file
// and keeps the files' order in the result.
TEST(ReadImportFilesTest, TextAndAutoReadChineseLayouts) {
  TFixtureDir dir;
  const std::string bank = "第一章 习题\n一、单选题\n1.呼吸频率\nA.8次\nB.16次\n答案：B\n";
  WriteFixtureFiles(dir.Path(), {{"呼吸.txt", Utf8ToGbk(bank)}, {"q.aiken.txt", "题\nA. 甲\nB. 乙\nANSWER: B\n"}});
  TImportSet text, autoSet;
  ReadImportFiles("text", {dir.Path() + "呼吸.txt"}, {"内科", ""}, text);
  EXPECT_EQ(DescribeImports(text), (std::vector<std::string>{"单选题 内科/呼吸 Q:呼吸频率 A:8次 B:16次 =B"}));
  EXPECT_EQ(FormatFaults(text.Faults), std::vector<std::string>{});
  ReadImportFiles("auto", {dir.Path() + "呼吸.txt", dir.Path() + "q.aiken.txt"}, {"内科", ""}, autoSet);
  EXPECT_EQ(DescribeImports(autoSet), (std::vector<std::string>{"单选题 内科/呼吸 Q:呼吸频率 A:8次 B:16次 =B",
                                                                "单选题 内科/q Q:题 A:甲 B:乙 =B"}));
}

// For each sample, the format guessed here from the name must be the one DetectImportFormat finds
// from the full path and bytes. Reading with "auto" must also give the same questions as reading
// with that format.
TEST(ReadImportFilesTest, AutoReadsEverySampleAsItsOwnFormat) {
  for (const char* f :
       {"sorting.csv", "encoding-gbk.tsv", "testing.gift", "database.gift", "network.aiken.txt", "os.aiken.txt"}) {
    const std::string file = std::string(LORVANE_SOURCE_DIR) + "/bank/samples/" + f;
    TImportSet byName, byAuto;
    const std::string name = f;
    // The aiken test comes first because those samples end in .txt. A name matching none of the
    // tests is treated as csv.
    const std::string format = name.find("aiken") != std::string::npos   ? "aiken"
                               : name.find(".gift") != std::string::npos ? "gift"
                               : name.find(".tsv") != std::string::npos  ? "tsv"
                                                                         : "csv";
    ReadImportFiles(format, {file}, {}, byName);
    ReadImportFiles("auto", {file}, {}, byAuto);
    EXPECT_EQ(DescribeImports(byAuto), DescribeImports(byName)) << f;
    EXPECT_EQ(DetectImportFormat(file, LoadFileBytes(file)), format) << f;
  }
}
