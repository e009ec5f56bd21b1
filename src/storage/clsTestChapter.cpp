// clsTestChapter: chapter reads, the practised counter, and the chapter tree.
#include "storage/clsTestChapter.h"

#include "shell/prg.h"

// Only the first row the query returns is read, so SrcID and SbjID both come from that one row.
void TTestChapter::GetChapterPlace(int CptID, int& SrcID, int& SbjID) {
  auto DS = GetDataSet(Format("SELECT [SrcID],[SbjID] FROM [Chapter] WHERE [CptID]=%d", CptID));
  if (DS->RecordCount() == 0) ShowFmtAndAbort("表Chapter不存在[CptID]=%d的数据，请检查", CptID);
  DS->First();
  SrcID = DS->FieldByName("SrcID").AsInteger();
  SbjID = DS->FieldByName("SbjID").AsInteger();
}

std::string TTestChapter::GetChapterName(int CptID) {
  auto DS = GetDataSet(Format("SELECT [Chapter] FROM [Chapter] WHERE [CptID]=%d", CptID));
  if (DS->RecordCount() == 0) return std::string();
  DS->First();
  return Trim(DS->FieldByName("Chapter").AsString());
}

// Both counts come from correlated subqueries in the same single-row query. For example, a chapter
// with 10 AllTest rows, 3 of them with TestedNum above 0, gives Total 10 and Done 3.
bool TTestChapter::GetChapterProgress(int CptID, std::string& Name, int& Done, int& Total) {
  auto DS =
      GetDataSet(Format("SELECT C.[Chapter],(SELECT COUNT(*) FROM [AllTest] A WHERE A.[CptID]=C.[CptID]) AS [Total],"
                        "(SELECT COUNT(*) FROM [AllTest] A WHERE A.[CptID]=C.[CptID] AND A.[TestedNum]>0) AS [Done] "
                        "FROM [Chapter] C WHERE C.[CptID]=%d",
                        CptID));
  // Returning here, before any assignment, is what leaves Name, Done and Total untouched for a
  // missing chapter.
  if (DS->RecordCount() == 0) return false;
  DS->First();
  Name = Trim(DS->FieldByName("Chapter").AsString());
  Total = DS->FieldByName("Total").AsInteger();
  Done = DS->FieldByName("Done").AsInteger();
  return true;
}

// The increment is done inside the database rather than read and written back here. An unknown
// CptID matches no row, so no counter changes.
void TTestChapter::IncChapterTested(int CptID) {
  ExecSQL(Format("UPDATE [Chapter] SET [TestedNum]=[TestedNum]+1 WHERE [CptID]=%d", CptID));
}

// The inner join keeps only sources that have a chapter. DISTINCT collapses a source with many
// chapters into one row.
void TTestChapter::GetChapterSources(TTestSourceArr& Sources) {
  auto DS = GetDataSet(
      "SELECT DISTINCT A.[SrcID],A.[Source] FROM [Source] A INNER JOIN [Chapter] B ON A.SrcID=B.SrcID "
      "ORDER BY A.[Sortid] ASC, A.[SrcID] ASC");
  if (DS->RecordCount() == 0) return;
  // The array is cleared only after a non-empty result, so its old contents are replaced as a
  // whole, not appended to.
  Sources.clear();
  for (DS->First(); !DS->Eof(); DS->Next())
    Sources.push_back({DS->FieldByName("SrcID").AsInteger(), DS->FieldByName("Source").AsString()});
}

// DISTINCT turns several chapters of one subject into a single entry, ordered by the subject's own
// Sortid.
void TTestChapter::GetSourceSubjects(int SrcID, TTestSubjectArr& Subjects) {
  auto DS = GetDataSet(
      Format("SELECT DISTINCT A.[SbjID],A.[Subject] FROM [Subject] A INNER JOIN [Chapter] B ON A.[SbjID]=B.[SbjID] "
             "WHERE B.[SrcID]=%d ORDER BY A.[Sortid] ASC, A.[SbjID] ASC",
             SrcID));
  if (DS->RecordCount() == 0) return;
  Subjects.clear();
  for (DS->First(); !DS->Eof(); DS->Next()) {
    TTestSubjectRec R;
    R.SbjID = DS->FieldByName("SbjID").AsInteger();
    R.Subject = DS->FieldByName("Subject").AsString();
    Subjects.push_back(std::move(R));
  }
}

// A chapter is listed only when both its SrcID and SbjID match.
void TTestChapter::GetChapters(int SrcID, int SbjID, TTestChapterArr& Chapters) {
  auto DS =
      GetDataSet(Format("SELECT [CptID],[Chapter],[TestedNum] FROM [Chapter] WHERE [SrcID]=%d AND [SbjID]=%d "
                        "ORDER BY [Sortid] ASC, [CptID] ASC",
                        SrcID, SbjID));
  if (DS->RecordCount() == 0) return;
  Chapters.clear();
  for (DS->First(); !DS->Eof(); DS->Next())
    Chapters.push_back({DS->FieldByName("CptID").AsInteger(), DS->FieldByName("Chapter").AsString(),
                        DS->FieldByName("TestedNum").AsInteger()});
}
