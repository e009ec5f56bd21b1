// clsCreateTest_XTEST: multiple-answer questions of one style.
#include "testbuild/clsCreateTest_XTEST.h"

#include "shell/prg.h"
#include "shell/ufrmProgress.h"
#include "testbuild/prgSQL.h"

const char* const XTESTSelectHead =
    "SELECT A.[AllTestID],A.EplID AS [AllTest_EplID],A.ImgID AS [AllTest_ImgID],B.[XTESTID],B.[Maintitle],B.[A],B.[B],B.[C],B.[D],B.[E],B.[F],B.[Answer],B.[ItemNum],C.[Explain] FROM [AllTest] A INNER JOIN  [XTEST] B ON A.[TableID]=B.[XTESTID] LEFT JOIN [Explain] C ON A.[EplID]=C.[EplID]";

std::string TCreateTest_XTEST::CreateTestByIDs(const std::string& IDs, TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectByIDsSQL(XTESTSelectHead, IDs, Num.StyleID)), Num);
}

std::string TCreateTest_XTEST::CreateTestByChapter(int CptID, TTestNumberRec& Num, const std::string& Extra) {
  return RenderTests(ReadTests(SelectByChapterSQL(XTESTSelectHead, CptID, Num.StyleID, Extra)), Num);
}

std::string TCreateTest_XTEST::CreateTestRandom(const TStyleNumRec& StyleNum, const std::string& Extra, TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectRandomSQL(XTESTSelectHead, StyleNum.StyleID, StyleNum.Count, Extra)), Num);
}

TXTestArr TCreateTest_XTEST::ReadTests(const std::string& SQL) {
  TXTestArr Tests;
  auto Data = GetDataSet(SQL);
  int Count = Data->RecordCount();
  if (Count == 0) return Tests;
  Tests.reserve(static_cast<size_t>(Count));
  int i = 0;
  for (Data->First(); !Data->Eof(); Data->Next(), ++i) {
    TXTestRec T;
    T.AllTestID = Data->FieldByName("AllTestID").AsInteger();
    T.EplID = Data->FieldByName("AllTest_EplID").AsInteger();
    T.ImgID = Data->FieldByName("AllTest_ImgID").AsInteger();
    T.XTestID = Data->FieldByName("XTESTID").AsInteger();
    T.MainTitle = Trim(Data->FieldByName("Maintitle").AsString());
    T.A = Trim(Data->FieldByName("A").AsString());
    T.B = Trim(Data->FieldByName("B").AsString());
    T.C = Trim(Data->FieldByName("C").AsString());
    T.D = Trim(Data->FieldByName("D").AsString());
    T.E = Trim(Data->FieldByName("E").AsString());
    T.F = Trim(Data->FieldByName("F").AsString());
    T.Answer = Trim(Data->FieldByName("Answer").AsString());
    T.ItemNum = Data->FieldByName("ItemNum").AsInteger();
    T.Explain = Trim(Data->FieldByName("Explain").AsString());
    Tests.push_back(std::move(T));
    ShowProgress(i, Count - 1, "正在生成多选题...");
  }
  return Tests;
}

std::string TCreateTest_XTEST::RenderTests(const TXTestArr& Tests, TTestNumberRec& Num) {
  if (Tests.empty()) return "";
  std::string Body;
  for (const TXTestRec& T : Tests) {
    TReplyItemArr Options;
    AddReplyItem("A", T.A, Options);
    AddReplyItem("B", T.B, Options);
    AddReplyItem("C", T.C, Options);
    AddReplyItem("D", T.D, Options);
    AddReplyItem("E", T.E, Options);
    AddReplyItem("F", T.F, Options);
    Body += RenderSingleQuestion(T.AllTestID, T.ImgID, T.MainTitle, Options, aiCheckbox, T.Answer, T.Explain, Num);
  }
  return FinishSection(Body, Num);
}
