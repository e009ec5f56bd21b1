// Tests of reading import files from disk: the sample files shipped in
// bank/samples (each imports without a fault, its questions by type), and
// files that cannot be read.
#include "bank/clsImportFormats.h"

#include <gtest/gtest.h>

#include "bank/ImportTestHelpers.h"
#include "shell/prg.h"
#include "support/FixtureBank.h"

struct TSampleCase {
  const char* Format;
  const char* File;        // below bank/samples
  std::vector<int> Types;  // questions per type, by ATestStyleType
  int Unmapped;
  const char* FirstPlace;  // subject/chapter of the first question
};

static void PrintTo(const TSampleCase& c, std::ostream* os) { *os << c.File; }

class SampleFileTest : public ::testing::TestWithParam<TSampleCase> {};

TEST_P(SampleFileTest, ImportsWithoutAFault) {
  const TSampleCase& c = GetParam();
  TImportSet set;
  ReadImportFiles(c.Format, {std::string(LORVANE_SOURCE_DIR) + "/bank/samples/" + c.File}, {"计算机系统基础", ""}, set);
  EXPECT_EQ(FormatFaults(set.Faults), std::vector<std::string>{});
  std::vector<int> types(ATestStyleTypeCount, 0);
  for (const auto& q : set.Questions) ++types[q.Q.Type];
  EXPECT_EQ(types, c.Types);
  EXPECT_EQ(static_cast<int>(set.Unmapped.size()), c.Unmapped);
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
            (std::vector<std::string>{dir.Path() + "missing.csv: cannot be read",
                                      dir.Path() + "bad.csv:2: neither UTF-8 nor GBK text (save it as UTF-8 or GBK)"}));
  EXPECT_TRUE(set.Questions.empty());
}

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

TEST(IsImportFormatTest, TheSixFormats) {
  for (const char* f : {"csv", "tsv", "gift", "aiken", "docx", "xlsx"}) EXPECT_TRUE(IsImportFormat(f)) << f;
  for (const char* f : {"CSV", "xls", "doc", ""}) EXPECT_FALSE(IsImportFormat(f)) << f;
}
