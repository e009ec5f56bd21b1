// clsCreateTest_JDTEST: short-answer questions of one style.
#include "testbuild/clsCreateTest_JDTEST.h"

#include "shell/prg.h"
#include "shell/ufrmProgress.h"
#include "testbuild/prgSQL.h"

const char* const JDTESTSelectHead =
    "SELECT A.[AllTestID],A.EplID AS [AllTest_EplID],A.ImgID AS [AllTest_ImgID],B.[JDTESTID],B.[Maintitle],B.[Answer],C.[Explain] FROM [AllTest] A INNER JOIN  [JDTEST] B ON A.[TableID]=B.[JDTESTID] LEFT JOIN [Explain] C ON A.[EplID]=C.[EplID]";

std::string TCreateTest_JDTEST::CreateTestByIDs(const std::string& IDs, TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectByIDsSQL(JDTESTSelectHead, IDs, Num.StyleID)), Num);
}

std::string TCreateTest_JDTEST::CreateTestByChapter(int CptID, TTestNumberRec& Num, const std::string& Extra) {
  return RenderTests(ReadTests(SelectByChapterSQL(JDTESTSelectHead, CptID, Num.StyleID, Extra)), Num);
}

std::string TCreateTest_JDTEST::CreateTestRandom(const TStyleNumRec& StyleNum, const std::string& Extra, TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectRandomSQL(JDTESTSelectHead, StyleNum.StyleID, StyleNum.Count, Extra)), Num);
}

TJDTestArr TCreateTest_JDTEST::ReadTests(const std::string& SQL) {
  TJDTestArr Tests;
  auto Data = GetDataSet(SQL);
  int Count = Data->RecordCount();
  if (Count == 0) return Tests;
  Tests.reserve(static_cast<size_t>(Count));
  int i = 0;
  for (Data->First(); !Data->Eof(); Data->Next(), ++i) {
    TJDTestRec T;
    T.AllTestID = Data->FieldByName("AllTestID").AsInteger();
    T.EplID = Data->FieldByName("AllTest_EplID").AsInteger();
    T.ImgID = Data->FieldByName("AllTest_ImgID").AsInteger();
    T.JDTestID = Data->FieldByName("JDTESTID").AsInteger();
    T.MainTitle = Trim(Data->FieldByName("Maintitle").AsString());
    T.Answer = Trim(Data->FieldByName("Answer").AsString());
    T.Explain = Trim(Data->FieldByName("Explain").AsString());
    Tests.push_back(std::move(T));
    ShowProgress(i, Count - 1, "正在生成简答题...");
  }
  return Tests;
}

std::string TCreateTest_JDTEST::RenderTests(const TJDTestArr& Tests, TTestNumberRec& Num) {
  if (Tests.empty()) return "";
  std::string Body;
  for (const TJDTestRec& T : Tests) {
    TReplyItemArr Options;
    Body += RenderSingleQuestion(T.AllTestID, T.ImgID, T.MainTitle, Options, aiTextArea, T.Answer, T.Explain, Num);
  }
  return FinishSection(Body, Num);
}
