// Tests of the subject reader.
#include "storage/clsTestSubject.h"

#include <gtest/gtest.h>

#include "shell/prg.h"
#include "support/TempBank.h"

namespace {

// Each test gets a fresh TTempBank.
class TestSubjectTest : public ::testing::Test {
 protected:
  TTempBank Bank;
};

// GetSubjectName trims, while captions stay untrimmed. Both lists follow SortID, so SbjID 2 comes
// first. FillSubjectList discards the old item and checks every subject, including the one whose
// Enabled is 'FALSE'.
TEST_F(TestSubjectTest, SubjectsNamesListAndTickedItems) {
  Bank.Exec("INSERT INTO Subject (SbjID,Subject,SortID,Enabled) VALUES (1,' 法规 ',2,'TRUE'),(2,'实务',1,'FALSE');");
  TTestSubject Subject;
  EXPECT_EQ(Subject.GetSubjectName(1), "法规");
  TTestSubjectArr List;
  Subject.GetSubjects(List);
  ASSERT_EQ(List.size(), 2u);
  EXPECT_EQ(List[0].SbjID, 2);
  TSubjectListItems Items = {{9, "old", false}};
  Subject.FillSubjectList(Items);
  ASSERT_EQ(Items.size(), 2u);
  EXPECT_EQ(Items[1].Caption, " 法规 ");
  EXPECT_TRUE(Items[0].Checked && Items[1].Checked);
}

}  // namespace
