// clsCreateTest_History: pages of past tests shown again.
#include "testbuild/clsCreateTest_History.h"

#include "shell/prg.h"
#include "storage/clsLanBs_Main.h"
#include "storage/clsTestStyle.h"
#include "testbuild/clsCreateTest_Assembly.h"

// The few reads of the history store that a re-show needs, on one connection
// of its own.
class THistoryReader : public TLanBs_Main {
 public:
  // CptID and TestKind of the test; both stay 0 when the row is missing.
  void ReadHistory(int HistoryID, TTestHistoryRec& Rec) {
    auto Data =
        GetDataSet(Format("SELECT [CptID],[TestKind],[Caption] FROM [History] WHERE [HistoryID]=%d", HistoryID));
    // A missing row returns before any field is set.
    if (Data->RecordCount() == 0) return;
    Data->First();
    Rec.HistoryID = HistoryID;
    Rec.CptID = Data->Fields(0).AsInteger();
    Rec.TestKind = static_cast<TTestKind>(Data->Fields(1).AsInteger());
    // The caption is trimmed, so a caption of blanks counts as none when the page is captioned.
    Rec.Caption = Trim(Data->Fields(2).AsString());
  }
  // DISTINCT collapses the many logged replies of one style into one id. The ORDER BY fixes the
  // order of the sections.
  TStyleIDArr GetStylesOfHistory(int HistoryID) {
    TStyleIDArr IDs;
    auto Data = GetDataSet(Format(
        "SELECT DISTINCT A.[StyleID] FROM [AllTest] A INNER JOIN [ReplyLog] B  ON A.[AllTestID]=B.[AllTestID] WHERE B.[HistoryID]=%d ORDER BY A.[StyleID]",
        HistoryID));
    for (Data->First(); !Data->Eof(); Data->Next()) IDs.push_back(Data->Fields(0).AsInteger());
    return IDs;
  }
  // The result is a comma list for a by-ID query, with no leading comma. For example, ids 4 and 9
  // give "4,9".
  std::string GetTestIDsOfStyle(int HistoryID, int StyleID) {
    std::string IDs;
    auto Data = GetDataSet(Format(
        "SELECT A.[AllTestID] FROM [AllTest] A INNER JOIN [ReplyLog] B  ON A.[AllTestID]=B.[AllTestID] WHERE A.[StyleID]=%d AND B.[HistoryID]=%d",
        StyleID, HistoryID));
    for (Data->First(); !Data->Eof(); Data->Next()) {
      if (!IDs.empty()) IDs += ",";
      IDs += IntToStr(Data->Fields(0).AsInteger());
    }
    return IDs;
  }
};

std::string TCreateTest_History::CreateTest(int HistoryID) {
  TMainDbShare Share;
  THistoryReader History;
  TTestHistoryRec Rec;
  History.ReadHistory(HistoryID, Rec);
  TStyleIDArr StyleIDs = History.GetStylesOfHistory(HistoryID);
  TTestStyle Styles;
  TTestNumberRec Num;
  std::string Sections;
  for (int StyleID : StyleIDs) {
    TStyleQuery Query;
    // A chapter practice asks the chapter again for this style, so it shows its questions as they
    // are now. Every other kind uses exactly the ids logged under this history.
    if (Rec.TestKind == tkChapter) {
      Query.Kind = TStyleQuery::sqByChapter;
      Query.CptID = Rec.CptID;
    } else {
      Query.Kind = TStyleQuery::sqByIDs;
      Query.IDs = History.GetTestIDsOfStyle(HistoryID, StyleID);
    }
    Sections += BuildStyleSection(Styles, StyleID, Query, Num);
  }
  // An empty or blank stored caption falls back to SimulateExamCaption.
  return BuildTestPage(Rec.Caption.empty() ? std::string(SimulateExamCaption) : Rec.Caption, Sections);
}
