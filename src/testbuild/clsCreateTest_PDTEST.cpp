// clsCreateTest_PDTEST: true/false questions of one style.
#include "testbuild/clsCreateTest_PDTEST.h"

#include "testbuild/prgSQL.h"

// The head is as for the other styles, plus the two choice texts A and B.
const char* const PDTESTSelectHead =
    "SELECT A.[AllTestID],A.EplID AS [AllTest_EplID],A.ImgID AS [AllTest_ImgID],B.[PDTESTID],B.[Maintitle],B.[A],B.[B],B.[Answer],C.[Explain] FROM [AllTest] A INNER JOIN  [PDTEST] B ON A.[TableID]=B.[PDTESTID] LEFT JOIN [Explain] C ON A.[EplID]=C.[EplID]";

// The same query forms as the other styles, with this style's head.
std::string TCreateTest_PDTEST::CreateTestByIDs(const std::string& IDs, TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectByIDsSQL(PDTESTSelectHead, IDs, Num.StyleID)), Num);
}

std::string TCreateTest_PDTEST::CreateTestByChapter(int CptID, TTestNumberRec& Num, const std::string& Extra) {
  return RenderTests(ReadTests(SelectByChapterSQL(PDTESTSelectHead, CptID, Num.StyleID, Extra)), Num);
}

// Drawing goes through ReadDrawnTests, with this class's ReadTests as the reader.
std::string TCreateTest_PDTEST::CreateTestRandom(const TStyleNumRec& StyleNum, const std::string& Extra,
                                                 TTestNumberRec& Num) {
  return RenderTests(
      ReadDrawnTests(PDTESTSelectHead, StyleNum, Extra, [this](const std::string& SQL) { return ReadTests(SQL); }),
      Num);
}

// Each field name here must appear in PDTESTSelectHead; A and B hold the texts of the two choices.
TPDTestArr TCreateTest_PDTEST::ReadTests(const std::string& SQL) {
  return ReadQuestions<TPDTestRec>(SQL, "正在生成判断题...", [](TLanDataSet& Data, TPDTestRec& T) {
    T.PDTestID = Data.FieldByName("PDTESTID").AsInteger();
    T.MainTitle = TextField(Data, "Maintitle");
    T.A = TextField(Data, "A");
    T.B = TextField(Data, "B");
    T.Answer = TextField(Data, "Answer");
  });
}

// Each question becomes radio buttons, so only one reply can be chosen. Its options are built from
// A and B in that order.
std::string TCreateTest_PDTEST::RenderTests(const TPDTestArr& Tests, TTestNumberRec& Num) {
  return RenderQuestionSection(Tests, aiRadio, Num, [this](const TPDTestRec& T) {
    TReplyItemArr Options;
    AddReplyItem("A", T.A, Options);
    AddReplyItem("B", T.B, Options);
    return Options;
  });
}
