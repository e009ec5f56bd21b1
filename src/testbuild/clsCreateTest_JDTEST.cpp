// clsCreateTest_JDTEST: short-answer questions of one style.
#include "testbuild/clsCreateTest_JDTEST.h"

#include "testbuild/prgSQL.h"

// The head has no WHERE; SelectByIDsSQL and SelectByChapterSQL add it. The LEFT JOIN keeps
// questions that have no explanation row. The AllTest EplID and ImgID are aliased, so they read by
// name apart from the other tables' columns.
const char* const JDTESTSelectHead =
    "SELECT A.[AllTestID],A.EplID AS [AllTest_EplID],A.ImgID AS [AllTest_ImgID],B.[JDTESTID],B.[Maintitle],B.[Answer],C.[Explain] FROM [AllTest] A INNER JOIN  [JDTEST] B ON A.[TableID]=B.[JDTESTID] LEFT JOIN [Explain] C ON A.[EplID]=C.[EplID]";

// IDs is the comma list of AllTestIDs, narrowed to Num.StyleID.
std::string TCreateTest_JDTEST::CreateTestByIDs(const std::string& IDs, TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectByIDsSQL(JDTESTSelectHead, IDs, Num.StyleID)), Num);
}

std::string TCreateTest_JDTEST::CreateTestByChapter(int CptID, TTestNumberRec& Num, const std::string& Extra) {
  return RenderTests(ReadTests(SelectByChapterSQL(JDTESTSelectHead, CptID, Num.StyleID, Extra)), Num);
}

// ReadDrawnTests is handed this class's reader, so the drawn rows are read with the same field
// mapping as the other two paths.
std::string TCreateTest_JDTEST::CreateTestRandom(const TStyleNumRec& StyleNum, const std::string& Extra,
                                                 TTestNumberRec& Num) {
  return RenderTests(
      ReadDrawnTests(JDTESTSelectHead, StyleNum, Extra, [this](const std::string& SQL) { return ReadTests(SQL); }),
      Num);
}

// The field names must match the column names of JDTESTSelectHead.
TJDTestArr TCreateTest_JDTEST::ReadTests(const std::string& SQL) {
  return ReadQuestions<TJDTestRec>(SQL, "正在生成简答题...", [](TLanDataSet& Data, TJDTestRec& T) {
    T.TestID = Data.FieldByName("JDTESTID").AsInteger();
    T.MainTitle = TextField(Data, "Maintitle");
    T.Answer = TextField(Data, "Answer");
  });
}

// Short answers take a free-text area, and no option list is passed, because there is nothing to
// choose.
std::string TCreateTest_JDTEST::RenderTests(const TJDTestArr& Tests, TTestNumberRec& Num) {
  return RenderQuestionSection(Tests, aiTextArea, Num);
}
