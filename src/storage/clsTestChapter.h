// clsTestChapter: chapters and the chapter tree source -> subject -> chapter.
#pragma once

#include <string>

#include "shell/dtTest.h"
#include "storage/clsLanBs_Main.h"

class TTestChapter : public TLanBs_Main {
 public:
  TTestChapter() = default;

  /// ShowFmtAndAbort "表Chapter不存在[CptID]=%d的数据，请检查" when no row.
  void GetChapterPlace(int CptID, int& SrcID, int& SbjID);
  /// Trimmed name; "" when there is no row.
  std::string GetChapterName(int CptID);
  /// How far the learner got in the chapter: its trimmed name, its questions
  /// (rows of AllTest, a shared-stem group counting once) and those of them
  /// answered at least once (AllTest.TestedNum > 0). False, with the outputs
  /// untouched, when the chapter has no row (removed from the bank).
  bool GetChapterProgress(int CptID, std::string& Name, int& Done, int& Total);
  void IncChapterTested(int CptID);
  /// Sources having at least one chapter. In the three array readers an
  /// empty result leaves the array as it was.
  void GetChapterSources(TTestSourceArr& Sources);
  /// Subjects having chapters in the source.
  void GetSourceSubjects(int SrcID, TTestSubjectArr& Subjects);
  /// CptID, Chapter (untrimmed), TestedNum, by Sortid then CptID.
  void GetChapters(int SrcID, int SbjID, TTestChapterArr& Chapters);
};
