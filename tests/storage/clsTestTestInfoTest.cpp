// Tests of the exam documents and their page.
#include "storage/clsTestTestInfo.h"

#include <gtest/gtest.h>

#include "shell/prg.h"
#include "support/TempBank.h"

namespace {

// Each test gets a fresh TTempBank holding the template written below.
class TestTestInfoTest : public ::testing::Test {
 protected:
  TTempBank Bank;
};

// The template's placeholders take the local path, title and content, and a line ending is
// appended. The id is matched exactly as a bound value, so "a'b" finds its row. The quote-laden
// ids match nothing and give empty fields, and the table still holds 2 rows afterwards.
TEST_F(TestTestInfoTest, InfoPageBindsTheIdSoQuotesAreHarmless) {
  Bank.WriteFile("Menu/Model/TestInfo.html", "[LocalPath]|[标题]|[内容]");
  Bank.Exec("INSERT INTO TestInfo VALUES ('01','大纲','<p>一</p>'),('a''b','引号','<p>二</p>');");
  TTestTestInfo Info;
  TTestTestInfoArr List;
  Info.GetInfoList(List);
  ASSERT_EQ(List.size(), 2u);
  EXPECT_EQ(List[0].InfoID, "01");
  const struct {
    const char* Id;
    const char* Page;
  } Cases[] = {
      {"01", "/m/|大纲|<p>一</p>\r\n"},
      {"a'b", "/m/|引号|<p>二</p>\r\n"},
      {"x' OR '1'='1", "/m/||\r\n"},
      {"'; DROP TABLE TestInfo; --", "/m/||\r\n"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Info.GetInfoHTML(C.Id, "/m/"), C.Page) << C.Id;
  EXPECT_EQ(Bank.Value("SELECT COUNT(*) FROM TestInfo"), "2");
}

}  // namespace
