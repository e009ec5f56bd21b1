// Tests of a CSV cell for spreadsheets: text that a spreadsheet would run as a
// formula is written with the text mark, reading takes the mark off again,
// and every text reads back as it was written.
#include "shell/clsCsvCell.h"

#include <gtest/gtest.h>

namespace {

struct TCellCase {
  std::string Text;
  std::string Field;  // as written with ',' between fields
};

const TCellCase CellCases[] = {
    {"呼吸频率", "呼吸频率"},
    {"", ""},
    // The starts a spreadsheet takes for a formula.
    {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
    {"=HYPERLINK(\"http://x\",\"点我\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"点我\"\")\""},
    {"@SUM(A1:A2)", "'@SUM(A1:A2)"},
    {"+1", "'+1"},
    {"-2+3+cmd|' /C calc'!A0", "'-2+3+cmd|' /C calc'!A0"},
    {"\tx", "'\tx"},
    {"\rx", "\"'\rx\""},
    {"-", "'-"},
    {"-1e5", "'-1e5"},
    {"-1.", "'-1."},
    // A plain negative number is a number to a spreadsheet, and runs nothing.
    {"-1", "-1"},
    {"-0.5", "-0.5"},
    // Text that itself starts with the mark before such a start gets one more.
    {"'=1+1", "''=1+1"},
    {"''@x", "'''@x"},
    {"'-1", "''-1"},
    // The mark before anything else, and formula signs further in, stay.
    {"'abc", "'abc"},
    {"'", "'"},
    {"a=b", "a=b"},
    {" =1", "\" =1\""},
    {"＝1", "＝1"},
    {"a,b", "\"a,b\""},
};

TEST(CsvCell, FormulaStartsAreMarkedAndReadBackAsTheyWere) {
  for (const TCellCase& c : CellCases) {
    EXPECT_EQ(CsvField(c.Text, ','), c.Field) << c.Text;
    // The reader has taken the quotes off already.
    std::string unquoted = CsvField(c.Text, '\x01');
    if (unquoted.size() >= 2 && unquoted.front() == '"') {
      unquoted = unquoted.substr(1, unquoted.size() - 2);
      for (size_t p = unquoted.find("\"\""); p != std::string::npos; p = unquoted.find("\"\"", p + 1))
        unquoted.erase(p, 1);
    }
    EXPECT_EQ(CsvFieldText(unquoted), c.Text) << c.Field;
  }
}

TEST(CsvCell, AMarkWrittenByHandIsTakenOffOnlyBeforeMarkedText) {
  EXPECT_EQ(CsvFieldText("'=1+1"), "=1+1");
  EXPECT_EQ(CsvFieldText("'-1"), "'-1") << "a number needs no mark, so this one is the text's own";
  EXPECT_EQ(CsvFieldText("'abc"), "'abc");
  EXPECT_EQ(CsvFieldText("'"), "'");
  EXPECT_EQ(CsvFieldText("x'=1"), "x'=1");
}

}  // namespace
