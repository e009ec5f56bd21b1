// clsCreateTest_Chapter: chapter practice pages.
#include "testbuild/clsCreateTest_Chapter.h"

#include "shell/prg.h"
#include "storage/clsLanBs_Main.h"
#include "storage/clsTestChapter.h"
#include "storage/clsTestStyle.h"
#include "testbuild/clsCreateTest_Assembly.h"
#include "testbuild/clsTestAllTest.h"

// The braces end Index's life before any style is read. One Num is passed to every section in
// turn, so its state carries from one style to the next.
std::string BuildChapterSections(int CptID, const std::string& Extra) {
  TStyleIDArr StyleIDs;
  {
    TTestAllTest Index;
    Index.GetChapterStyleIDs(CptID, StyleIDs);
  }
  TTestStyle Styles;
  TTestNumberRec Num;
  std::string Sections;
  for (int StyleID : StyleIDs) {
    TStyleQuery Query;
    Query.Kind = TStyleQuery::sqByChapter;
    Query.CptID = CptID;
    Query.Extra = Extra;
    Sections += BuildStyleSection(Styles, StyleID, Query, Num);
  }
  return Sections;
}

std::string ChapterPage(int CptID, const std::string& Sections) {
  // The check comes before the chapter's name is read, so an empty chapter never reaches the name
  // lookup.
  if (Sections.empty()) ShowInfoAndAbort("此章节暂无试题。");
  std::string Caption;
  {
    TTestChapter Chapters;
    Caption = Chapters.GetChapterName(CptID);
  }
  return BuildTestPage(Caption, Sections);
}

std::string TCreateTest_Chapter::CreateTest(int CptID) {
  // Share lives until the page is returned, so it spans building the sections and reading the
  // caption.
  TMainDbShare Share;
  return ChapterPage(CptID, BuildChapterSections(CptID, ""));
}
