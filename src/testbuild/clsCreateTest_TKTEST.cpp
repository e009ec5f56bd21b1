// clsCreateTest_TKTEST: fill-in questions of one style.
#include "testbuild/clsCreateTest_TKTEST.h"

#include "shell/prg.h"
#include "shell/ufrmProgress.h"
#include "testbuild/prgSQL.h"

const char* const TKTESTSelectHead =
    "SELECT A.[AllTestID],A.EplID AS [AllTest_EplID],A.ImgID AS [AllTest_ImgID],B.[TKTESTID],B.[Maintitle],B.[Answer],C.[Explain] FROM [AllTest] A INNER JOIN  [TKTEST] B ON A.[TableID]=B.[TKTESTID] LEFT JOIN [Explain] C ON A.[EplID]=C.[EplID]";

std::string TCreateTest_TKTEST::CreateTestByIDs(const std::string& IDs, TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectByIDsSQL(TKTESTSelectHead, IDs, Num.StyleID)), Num);
}

std::string TCreateTest_TKTEST::CreateTestByChapter(int CptID, TTestNumberRec& Num, const std::string& Extra) {
  return RenderTests(ReadTests(SelectByChapterSQL(TKTESTSelectHead, CptID, Num.StyleID, Extra)), Num);
}

std::string TCreateTest_TKTEST::CreateTestRandom(const TStyleNumRec& StyleNum, const std::string& Extra, TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectRandomSQL(TKTESTSelectHead, StyleNum.StyleID, StyleNum.Count, Extra)), Num);
}

TTKTestArr TCreateTest_TKTEST::ReadTests(const std::string& SQL) {
  TTKTestArr Tests;
  auto Data = GetDataSet(SQL);
  int Count = Data->RecordCount();
  if (Count == 0) return Tests;
  Tests.reserve(static_cast<size_t>(Count));
  int i = 0;
  for (Data->First(); !Data->Eof(); Data->Next(), ++i) {
    TTKTestRec T;
    T.AllTestID = Data->FieldByName("AllTestID").AsInteger();
    T.EplID = Data->FieldByName("AllTest_EplID").AsInteger();
    T.ImgID = Data->FieldByName("AllTest_ImgID").AsInteger();
    T.TKTestID = Data->FieldByName("TKTESTID").AsInteger();
    T.MainTitle = Trim(Data->FieldByName("Maintitle").AsString());
    T.Answer = Trim(Data->FieldByName("Answer").AsString());
    T.Explain = Trim(Data->FieldByName("Explain").AsString());
    Tests.push_back(std::move(T));
    ShowProgress(i, Count - 1, "正在生成填空题...");
  }
  return Tests;
}

std::string TCreateTest_TKTEST::RenderTests(const TTKTestArr& Tests, TTestNumberRec& Num) {
  if (Tests.empty()) return "";
  std::string Body;
  for (const TTKTestRec& T : Tests) {
    TReplyItemArr Options;
    Body += RenderSingleQuestion(T.AllTestID, T.ImgID, T.MainTitle, Options, aiTextInput, T.Answer, T.Explain, Num);
  }
  return FinishSection(Body, Num);
}
