// Tests of the chapter tree, the chapter counters and the source list.
#include "storage/clsTestChapter.h"

#include <gtest/gtest.h>

#include <functional>

#include "shell/prg.h"
#include "storage/clsTestSource.h"
#include "support/TempBank.h"
#include "support/TestHelpers.h"

namespace {

// Each test starts from a fresh TTempBank that the inserts below fill.
class TestChapterTest : public ::testing::Test {
 protected:
  TTempBank Bank;
};

// Sources and chapters come back ordered by Sortid: SrcID 2 (Sortid 1) before 1, and CptID 4
// (Sortid 1) before 5. The chapter list keeps the name's blanks, while GetChapterName trims them.
// Two IncChapterTested calls give TestedNum 2. An unknown CptID gives "" from GetChapterName but
// aborts GetChapterPlace with a message naming the table and the id. GetSources, unlike
// GetChapterSources, includes source 3, first by its Sortid of 0.
TEST_F(TestChapterTest, ChapterTreeAndCounters) {
  Bank.Exec(
      "INSERT INTO Source (SrcID,Source,Sortid) VALUES (1,'真题',2),(2,'模拟',1),(3,'空',0);"
      "INSERT INTO Subject (SbjID,Subject,SortID) VALUES (1,'法规',1),(2,'实务',2);"
      "INSERT INTO Chapter (CptID,SrcID,SbjID,Chapter,Sortid) VALUES "
      "(5,1,1,' 第一章 ',2),(4,1,1,'第二章',1),(6,2,2,'第三章',1);");
  TTestChapter Chapter;
  TTestSourceArr Sources;
  Chapter.GetChapterSources(Sources);  // the empty source is left out
  ASSERT_EQ(Sources.size(), 2u);
  EXPECT_EQ(Sources[0].SrcID, 2);
  TTestSubjectArr Subjects;
  Chapter.GetSourceSubjects(1, Subjects);
  ASSERT_EQ(Subjects.size(), 1u);
  EXPECT_EQ(Subjects[0].Subject, "法规");
  TTestChapterArr Chapters;
  Chapter.GetChapters(1, 1, Chapters);
  ASSERT_EQ(Chapters.size(), 2u);
  EXPECT_EQ(Chapters[0].CptID, 4);
  EXPECT_EQ(Chapters[1].Chapter, " 第一章 ");

  Chapter.IncChapterTested(5);
  Chapter.IncChapterTested(5);
  Chapter.GetChapters(1, 1, Chapters);
  EXPECT_EQ(Chapters[1].TestedNum, 2);
  Chapter.GetChapters(9, 9, Chapters);  // no rows: left as it was
  EXPECT_EQ(Chapters.size(), 2u);

  EXPECT_EQ(Chapter.GetChapterName(5), "第一章");
  EXPECT_EQ(Chapter.GetChapterName(99), "");
  int Src = 0, Sbj = 0;
  Chapter.GetChapterPlace(6, Src, Sbj);
  EXPECT_EQ(Src, 2);
  EXPECT_EQ(Sbj, 2);
  EXPECT_EQ(AbortMessage([&] { Chapter.GetChapterPlace(99, Src, Sbj); }), "表Chapter不存在[CptID]=99的数据，请检查");

  TTestSource Source;
  Sources.clear();
  Source.GetSources(Sources);
  ASSERT_EQ(Sources.size(), 3u);
  EXPECT_EQ(Sources[0].Source, "空");
}

}  // namespace
