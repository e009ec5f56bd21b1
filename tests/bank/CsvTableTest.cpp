// Tests of the delimited-text reader and of quoting a field for writing.
#include "bank/clsCsvTable.h"

#include <gtest/gtest.h>

// One parse case: the input text and delimiter, the records it should give in the encoded form
// below, and the faults as FormatBankFault prints them, in order.
struct TCsvCase {
  const char* Name;
  std::string Text;
  char Delimiter;
  std::vector<std::string> Records;  // "LINE: field|field|..." ("!" after LINE when Bad)
  std::vector<std::string> Faults;
};

// Lets gtest name a failing case by its Name instead of dumping every member.
static void PrintTo(const TCsvCase& c, std::ostream* os) { *os << c.Name; }

class ParseCsvTest : public ::testing::TestWithParam<TCsvCase> {};

TEST_P(ParseCsvTest, RecordsAndFaultsWithTheirLines) {
  const TCsvCase& c = GetParam();
  TBankFaults faults;
  std::vector<std::string> got;
  for (const TCsvRecord& r : ParseCsv(c.Text, c.Delimiter, "q.csv", faults)) {
    std::string s = std::to_string(r.Line) + (r.Bad ? "!" : "") + ":";
    for (size_t i = 0; i < r.Fields.size(); ++i) s += (i ? "|" : " ") + r.Fields[i];
    got.push_back(s);
  }
  // Comparing whole vectors also checks record order, and checks that skipped blank lines give no
  // entry at all.
  EXPECT_EQ(got, c.Records);
  std::vector<std::string> f;
  for (const auto& x : faults) f.push_back(FormatBankFault(x));
  EXPECT_EQ(f, c.Faults);
}

// Line numbers count physical lines. A record after a quoted line break, or after skipped blank
// lines, therefore carries the later number ("z" on 3, "b" on 4). Text after a closing quote keeps
// the record, joined and marked Bad. An unclosed quote drops everything from its line on and
// leaves only a fault.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseCsvTest,
    ::testing::Values(
        TCsvCase{"Plain", "a,b,c\n1,2,3\n", ',', {"1: a|b|c", "2: 1|2|3"}, {}},
        TCsvCase{"CrLfAndNoFinalBreak", "a,b\r\n1,2", ',', {"1: a|b", "2: 1|2"}, {}},
        TCsvCase{"EmptyFieldsAndTrailingDelimiter", "a,,c,\n", ',', {"1: a||c|"}, {}},
        TCsvCase{"BlankLinesSkippedLinesStillCounted", "a\n\n\r\nb\n", ',', {"1: a", "4: b"}, {}},
        TCsvCase{"QuotedDelimiterQuoteAndBreak",
                 "\"x,y\",\"他说\"\"好\"\"\",\"行1\n行2\"\nz\n",
                 ',',
                 {"1: x,y|他说\"好\"|行1\n行2", "3: z"},
                 {}},
        TCsvCase{"QuoteInsideUnquotedFieldIsText", "5\"屏幕,b\n", ',', {"1: 5\"屏幕|b"}, {}},
        TCsvCase{"Tabs", "a\tb,c\n", '\t', {"1: a|b,c"}, {}},
        TCsvCase{"TextAfterClosingQuote",
                 "a\n\"b\"c,d\ne\n",
                 ',',
                 {"1: a", "2!: bc|d", "3: e"},
                 {"q.csv:2: 第1个字段的结束引号后面还有文字（引号里的引号要写两次：\"\"）"}},
        TCsvCase{
            "QuoteNeverClosed", "a\nb,\"c\nd\ne\n", ',', {"1: a"}, {"q.csv:2: 这里开始的引号直到文件末尾都没有结束"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CsvFieldTest, QuotesOnlyWhatNeedsItAndReadsBackTheSame) {
  EXPECT_EQ(CsvField("呼吸频率", ','), "呼吸频率");
  EXPECT_EQ(CsvField("a,b", ','), "\"a,b\"");
  EXPECT_EQ(CsvField("a,b", '\t'), "a,b");
  EXPECT_EQ(CsvField("说\"好\"", ','), "\"说\"\"好\"\"\"");
  EXPECT_EQ(CsvField(" 前后空格 ", ','), "\" 前后空格 \"");
  const std::vector<std::string> values = {"", "a,b", "x\"y", "行1\r\n行2", " t ", "普通"};
  std::string line;
  // Joins the quoted fields into one line. The values cover an empty field, a delimiter, a quote,
  // a CRLF inside a field and outer blanks, so reading back must give each value byte for byte,
  // the CRLF included.
  for (size_t i = 0; i < values.size(); ++i) line += (i ? "," : "") + CsvField(values[i], ',');
  TBankFaults faults;
  // The trailing CRLF must be taken as the end of the record, not kept in the last field.
  auto records = ParseCsv(line + "\r\n", ',', "q.csv", faults);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Fields, values);
  EXPECT_TRUE(faults.empty());
}
