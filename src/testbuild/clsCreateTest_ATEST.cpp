// clsCreateTest_ATEST: single-answer questions of one style.
#include "testbuild/clsCreateTest_ATEST.h"

#include "testbuild/prgSQL.h"

// The AllTest columns, the two aliases and Explain feed ReadQuestions; the ATest columns feed
// ReadTests. The WHERE forms of prgSQL are appended after this head.
const char* const ATESTSelectHead =
    "SELECT A.[AllTestID],A.EplID AS [AllTest_EplID],A.ImgID AS [AllTest_ImgID],B.[ATestID],B.[Maintitle],B.[A],B.[B],B.[C],B.[D],B.[E],B.[F],B.[Answer],B.[ItemNum],C.[Explain] FROM [AllTest] A INNER JOIN [ATest] B ON A.[TableID]=B.[ATestID] LEFT JOIN [Explain] C ON A.[EplID]=C.[EplID]";

std::string TCreateTest_ATEST::CreateTestByIDs(const std::string& IDs, TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectByIDsSQL(ATESTSelectHead, IDs, Num.StyleID)), Num);
}

std::string TCreateTest_ATEST::CreateTestByChapter(int CptID, TTestNumberRec& Num, const std::string& Extra) {
  return RenderTests(ReadTests(SelectByChapterSQL(ATESTSelectHead, CptID, Num.StyleID, Extra)), Num);
}

std::string TCreateTest_ATEST::CreateTestRandom(const TStyleNumRec& StyleNum, const std::string& Extra,
                                                TTestNumberRec& Num) {
  // StyleNum.Count here counts questions. ReadDrawnTests returns them in the order drawn, which
  // becomes their numbering.
  return RenderTests(
      ReadDrawnTests(ATESTSelectHead, StyleNum, Extra, [this](const std::string& SQL) { return ReadTests(SQL); }), Num);
}

TATestArr TCreateTest_ATEST::ReadTests(const std::string& SQL) {
  return ReadQuestions<TATestRec>(SQL, "正在生成单选题...", [](TLanDataSet& Data, TATestRec& T) {
    T.TestID = Data.FieldByName("ATestID").AsInteger();
    T.MainTitle = TextField(Data, "Maintitle");
    ReadOptionsAToF(Data, T);
    T.Answer = TextField(Data, "Answer");
    T.ItemNum = Data.FieldByName("ItemNum").AsInteger();
  });
}

std::string TCreateTest_ATEST::RenderTests(const TATestArr& Tests, TTestNumberRec& Num) {
  // Every question of this type renders as radio buttons, whatever Answer holds. Empty options
  // among A–F are dropped.
  return RenderQuestionSection(Tests, aiRadio, Num, [this](const TATestRec& T) { return OptionsAToF(T); });
}
