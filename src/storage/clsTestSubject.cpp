// clsTestSubject: subject lookups through the process-wide cache of table
// Subject, and the subject lists.
#include "storage/clsTestSubject.h"

#include <memory>
#include <mutex>
#include <stdexcept>

#include "shell/clsHash.h"
#include "shell/prg.h"

namespace {

// The cache and its lock (instances may live on different threads, one at a time).
std::mutex CacheLock;
// Null until GetSubjectName first reads a non-empty table, and reset by FreeCache; it is only read
// or written while CacheLock is held.
std::unique_ptr<THash<TTestSubjectRec>> Cache;

}  // namespace

// Freeing any instance drops the cache that every instance shares, so the next lookup anywhere
// reads table Subject again.
TTestSubject::~TTestSubject() { FreeCache(); }

void TTestSubject::FreeCache() {
  std::lock_guard<std::mutex> L(CacheLock);
  Cache.reset();
}

std::string TTestSubject::GetSubjectName(int SbjID) {
  std::lock_guard<std::mutex> L(CacheLock);
  // The cache is built only when it is null. An empty table leaves it null, so each lookup queries
  // again and then throws out_of_range.
  if (!Cache) {
    auto DS =
        GetDataSet("SELECT [SbjID],[Subject],[SortID],[Enabled] FROM [Subject] ORDER BY [SortID] ASC, [SbjID] ASC");
    if (DS->RecordCount() > 0) {
      auto H = std::make_unique<THash<TTestSubjectRec>>();
      for (DS->First(); !DS->Eof(); DS->Next()) {
        TTestSubjectRec R;
        R.SbjID = DS->FieldByName("SbjID").AsInteger();
        // Names are trimmed in the cache, while GetSubjects returns them as stored.
        R.Subject = Trim(DS->FieldByName("Subject").AsString());
        R.SortID = DS->FieldByName("SortID").AsInteger();
        R.Enabled = DS->FieldByName("Enabled").AsBoolean();
        H->Put(IntToStr(R.SbjID), R);
      }
      Cache = std::move(H);
    }
  }
  // The id is turned into the same text key that Put used, for example 7 becomes "7".
  const TTestSubjectRec* R = Cache ? Cache->Find(IntToStr(SbjID)) : nullptr;
  if (!R) throw std::out_of_range(Format("表Subject不存在[SbjID]=%d的数据", SbjID));
  return R->Subject;
}

void TTestSubject::GetSubjects(TTestSubjectArr& Subjects) {
  auto DS = GetDataSet("SELECT [SbjID],[Subject] FROM [Subject] ORDER BY [Sortid] ASC, [SbjID] ASC");
  // Returning before clear() is what leaves Subjects unchanged when the table is empty.
  if (DS->RecordCount() == 0) return;
  Subjects.clear();
  for (DS->First(); !DS->Eof(); DS->Next()) {
    TTestSubjectRec R;
    R.SbjID = DS->FieldByName("SbjID").AsInteger();
    R.Subject = DS->FieldByName("Subject").AsString();
    Subjects.push_back(std::move(R));
  }
}

void TTestSubject::FillSubjectList(TSubjectListItems& Items) {
  TTestSubjectArr Subjects;
  GetSubjects(Subjects);
  // Items is cleared even when GetSubjects found no rows, because the local Subjects then stays
  // empty.
  Items.clear();
  for (const auto& S : Subjects) Items.push_back({S.SbjID, S.Subject, true});
}
