// clsCreateTest_PDTEST: true/false questions of one style.
#include "testbuild/clsCreateTest_PDTEST.h"

#include "shell/prg.h"
#include "shell/ufrmProgress.h"
#include "testbuild/prgSQL.h"

const char* const PDTESTSelectHead =
    "SELECT A.[AllTestID],A.EplID AS [AllTest_EplID],A.ImgID AS [AllTest_ImgID],B.[PDTESTID],B.[Maintitle],B.[A],B.[B],B.[Answer],C.[Explain] FROM [AllTest] A INNER JOIN  [PDTEST] B ON A.[TableID]=B.[PDTESTID] LEFT JOIN [Explain] C ON A.[EplID]=C.[EplID]";

std::string TCreateTest_PDTEST::CreateTestByIDs(const std::string& IDs, TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectByIDsSQL(PDTESTSelectHead, IDs, Num.StyleID)), Num);
}

std::string TCreateTest_PDTEST::CreateTestByChapter(int CptID, TTestNumberRec& Num, const std::string& Extra) {
  return RenderTests(ReadTests(SelectByChapterSQL(PDTESTSelectHead, CptID, Num.StyleID, Extra)), Num);
}

std::string TCreateTest_PDTEST::CreateTestRandom(const TStyleNumRec& StyleNum, const std::string& Extra, TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectRandomSQL(PDTESTSelectHead, StyleNum.StyleID, StyleNum.Count, Extra)), Num);
}

TPDTestArr TCreateTest_PDTEST::ReadTests(const std::string& SQL) {
  TPDTestArr Tests;
  auto Data = GetDataSet(SQL);
  int Count = Data->RecordCount();
  if (Count == 0) return Tests;
  Tests.reserve(static_cast<size_t>(Count));
  int i = 0;
  for (Data->First(); !Data->Eof(); Data->Next(), ++i) {
    TPDTestRec T;
    T.AllTestID = Data->FieldByName("AllTestID").AsInteger();
    T.EplID = Data->FieldByName("AllTest_EplID").AsInteger();
    T.ImgID = Data->FieldByName("AllTest_ImgID").AsInteger();
    T.PDTestID = Data->FieldByName("PDTESTID").AsInteger();
    T.MainTitle = Trim(Data->FieldByName("Maintitle").AsString());
    T.A = Trim(Data->FieldByName("A").AsString());
    T.B = Trim(Data->FieldByName("B").AsString());
    T.Answer = Trim(Data->FieldByName("Answer").AsString());
    T.Explain = Trim(Data->FieldByName("Explain").AsString());
    Tests.push_back(std::move(T));
    ShowProgress(i, Count - 1, "正在生成判断题...");
  }
  return Tests;
}

std::string TCreateTest_PDTEST::RenderTests(const TPDTestArr& Tests, TTestNumberRec& Num) {
  if (Tests.empty()) return "";
  std::string Body;
  for (const TPDTestRec& T : Tests) {
    TReplyItemArr Options;
    AddReplyItem("A", T.A, Options);
    AddReplyItem("B", T.B, Options);
    Body += RenderSingleQuestion(T.AllTestID, T.ImgID, T.MainTitle, Options, aiRadio, T.Answer, T.Explain, Num);
  }
  return FinishSection(Body, Num);
}
