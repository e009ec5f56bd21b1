// clsCreateTest_XTEST: multiple-answer questions of one style.
#include "testbuild/clsCreateTest_XTEST.h"

#include "testbuild/prgSQL.h"

// This head carries the six option texts A-F and ItemNum besides the common columns.
const char* const XTESTSelectHead =
    "SELECT A.[AllTestID],A.EplID AS [AllTest_EplID],A.ImgID AS [AllTest_ImgID],B.[XTESTID],B.[Maintitle],B.[A],B.[B],B.[C],B.[D],B.[E],B.[F],B.[Answer],B.[ItemNum],C.[Explain] FROM [AllTest] A INNER JOIN  [XTEST] B ON A.[TableID]=B.[XTESTID] LEFT JOIN [Explain] C ON A.[EplID]=C.[EplID]";

// The query is narrowed to the listed ids and Num.StyleID.
std::string TCreateTest_XTEST::CreateTestByIDs(const std::string& IDs, TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectByIDsSQL(XTESTSelectHead, IDs, Num.StyleID)), Num);
}

std::string TCreateTest_XTEST::CreateTestByChapter(int CptID, TTestNumberRec& Num, const std::string& Extra) {
  return RenderTests(ReadTests(SelectByChapterSQL(XTESTSelectHead, CptID, Num.StyleID, Extra)), Num);
}

// This is the random path, drawing through the shared helper with this class's reader.
std::string TCreateTest_XTEST::CreateTestRandom(const TStyleNumRec& StyleNum, const std::string& Extra,
                                                TTestNumberRec& Num) {
  return RenderTests(
      ReadDrawnTests(XTESTSelectHead, StyleNum, Extra, [this](const std::string& SQL) { return ReadTests(SQL); }), Num);
}

// Every field named here must be in XTESTSelectHead.
TXTestArr TCreateTest_XTEST::ReadTests(const std::string& SQL) {
  return ReadQuestions<TXTestRec>(SQL, "正在生成多选题...", [](TLanDataSet& Data, TXTestRec& T) {
    T.TestID = Data.FieldByName("XTESTID").AsInteger();
    T.MainTitle = TextField(Data, "Maintitle");
    // The six option texts are filled by the shared helper.
    ReadOptionsAToF(Data, T);
    T.Answer = TextField(Data, "Answer");
    T.ItemNum = Data.FieldByName("ItemNum").AsInteger();
  });
}

// Check boxes let a reply pick several letters. The options come from the same A-F texts read
// above.
std::string TCreateTest_XTEST::RenderTests(const TXTestArr& Tests, TTestNumberRec& Num) {
  return RenderQuestionSection(Tests, aiCheckbox, Num, [this](const TXTestRec& T) { return OptionsAToF(T); });
}
