// clsCreateTest_ATEST: single-answer questions of one style.
#include "testbuild/clsCreateTest_ATEST.h"

#include "shell/prg.h"
#include "shell/ufrmProgress.h"
#include "testbuild/prgSQL.h"

const char* const ATESTSelectHead =
    "SELECT A.[AllTestID],A.EplID AS [AllTest_EplID],A.ImgID AS [AllTest_ImgID],B.[ATestID],B.[Maintitle],B.[A],B.[B],B.[C],B.[D],B.[E],B.[F],B.[Answer],B.[ItemNum],C.[Explain] FROM [AllTest] A INNER JOIN [ATest] B ON A.[TableID]=B.[ATestID] LEFT JOIN [Explain] C ON A.[EplID]=C.[EplID]";

std::string TCreateTest_ATEST::CreateTestByIDs(const std::string& IDs, TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectByIDsSQL(ATESTSelectHead, IDs, Num.StyleID)), Num);
}

std::string TCreateTest_ATEST::CreateTestByChapter(int CptID, TTestNumberRec& Num, const std::string& Extra) {
  return RenderTests(ReadTests(SelectByChapterSQL(ATESTSelectHead, CptID, Num.StyleID, Extra)), Num);
}

std::string TCreateTest_ATEST::CreateTestRandom(const TStyleNumRec& StyleNum, const std::string& Extra, TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectRandomSQL(ATESTSelectHead, StyleNum.StyleID, StyleNum.Count, Extra)), Num);
}

TATestArr TCreateTest_ATEST::ReadTests(const std::string& SQL) {
  TATestArr Tests;
  auto Data = GetDataSet(SQL);
  int Count = Data->RecordCount();
  if (Count == 0) return Tests;
  Tests.reserve(static_cast<size_t>(Count));
  int i = 0;
  for (Data->First(); !Data->Eof(); Data->Next(), ++i) {
    TATestRec T;
    T.AllTestID = Data->FieldByName("AllTestID").AsInteger();
    T.EplID = Data->FieldByName("AllTest_EplID").AsInteger();
    T.ImgID = Data->FieldByName("AllTest_ImgID").AsInteger();
    T.ATestID = Data->FieldByName("ATestID").AsInteger();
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
    ShowProgress(i, Count - 1, "正在生成单选题...");
  }
  return Tests;
}

std::string TCreateTest_ATEST::RenderTests(const TATestArr& Tests, TTestNumberRec& Num) {
  if (Tests.empty()) return "";
  std::string Body;
  for (const TATestRec& T : Tests) {
    TReplyItemArr Options;
    AddReplyItem("A", T.A, Options);
    AddReplyItem("B", T.B, Options);
    AddReplyItem("C", T.C, Options);
    AddReplyItem("D", T.D, Options);
    AddReplyItem("E", T.E, Options);
    AddReplyItem("F", T.F, Options);
    Body += RenderSingleQuestion(T.AllTestID, T.ImgID, T.MainTitle, Options, aiRadio, T.Answer, T.Explain, Num);
  }
  return FinishSection(Body, Num);
}
