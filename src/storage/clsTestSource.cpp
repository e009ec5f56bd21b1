// clsTestSource: the list of sources.
#include "storage/clsTestSource.h"

// Unlike TTestChapter::GetChapterSources, this lists sources that have no chapters too.
void TTestSource::GetSources(TTestSourceArr& Sources) {
  auto DS = GetDataSet("SELECT [SrcID],[Source] FROM [Source] ORDER BY [Sortid] ASC, [SrcID] ASC");
  if (DS->RecordCount() == 0) return;
  Sources.clear();
  for (DS->First(); !DS->Eof(); DS->Next())
    Sources.push_back({DS->FieldByName("SrcID").AsInteger(), DS->FieldByName("Source").AsString()});
}
