// clsTestSubject: the subjects (table Subject), with a process-wide cache
// that lives until any TTestSubject is freed.
#pragma once

#include <string>
#include <vector>

#include "shell/dtTest.h"
#include "storage/clsLanBs_Main.h"

/// One line of a subject list with check boxes (the views' lvSubject).
struct TSubjectListItem {
  int SbjID = 0;
  std::string Caption;  // the subject's name
  bool Checked = false;
};
using TSubjectListItems = std::vector<TSubjectListItem>;

/// Same cache rules as TTestStyle; a lookup of an unknown id throws
/// std::out_of_range.
class TTestSubject : public TLanBs_Main {
 public:
  TTestSubject() = default;
  ~TTestSubject() override;

  std::string GetSubjectName(int SbjID);
  /// SbjID and Subject of every subject, by Sortid then SbjID (other fields
  /// default). An empty table leaves Subjects as it was.
  void GetSubjects(TTestSubjectArr& Subjects);
  /// Clears Items and adds one ticked line per subject, in GetSubjects order.
  void FillSubjectList(TSubjectListItems& Items);

  /// Drops the process-wide cache (as freeing an instance does).
  static void FreeCache();

 private:
  /// Every row of table Subject, by SortID then SbjID, names as stored.
  std::vector<TTestSubjectRec> ReadAllSubjects();
};
