// clsCreateTest_TKTEST: fill-in questions of one style.
#include "testbuild/clsCreateTest_TKTEST.h"

#include "testbuild/prgSQL.h"

// The head is shared by the three query paths. It has no WHERE, and the LEFT JOIN keeps questions
// that have no explanation.
const char* const TKTESTSelectHead =
    "SELECT A.[AllTestID],A.EplID AS [AllTest_EplID],A.ImgID AS [AllTest_ImgID],B.[TKTESTID],B.[Maintitle],B.[Answer],C.[Explain] FROM [AllTest] A INNER JOIN  [TKTEST] B ON A.[TableID]=B.[TKTESTID] LEFT JOIN [Explain] C ON A.[EplID]=C.[EplID]";

// IDs is a comma list of AllTestIDs, limited to Num.StyleID.
std::string TCreateTest_TKTEST::CreateTestByIDs(const std::string& IDs, TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectByIDsSQL(TKTESTSelectHead, IDs, Num.StyleID)), Num);
}

std::string TCreateTest_TKTEST::CreateTestByChapter(int CptID, TTestNumberRec& Num, const std::string& Extra) {
  return RenderTests(ReadTests(SelectByChapterSQL(TKTESTSelectHead, CptID, Num.StyleID, Extra)), Num);
}

// ReadDrawnTests does the drawing and calls back into this class's ReadTests for the rows.
std::string TCreateTest_TKTEST::CreateTestRandom(const TStyleNumRec& StyleNum, const std::string& Extra,
                                                 TTestNumberRec& Num) {
  return RenderTests(
      ReadDrawnTests(TKTESTSelectHead, StyleNum, Extra, [this](const std::string& SQL) { return ReadTests(SQL); }),
      Num);
}

// The field names must match TKTESTSelectHead's columns, or FieldByName fails.
TTKTestArr TCreateTest_TKTEST::ReadTests(const std::string& SQL) {
  return ReadQuestions<TTKTestRec>(SQL, "正在生成填空题...", [](TLanDataSet& Data, TTKTestRec& T) {
    T.TestID = Data.FieldByName("TKTESTID").AsInteger();
    T.MainTitle = TextField(Data, "Maintitle");
    T.Answer = TextField(Data, "Answer");
  });
}

// A fill-in answer is one line of text, so no option builder is given.
std::string TCreateTest_TKTEST::RenderTests(const TTKTestArr& Tests, TTestNumberRec& Num) {
  return RenderQuestionSection(Tests, aiTextInput, Num);
}
