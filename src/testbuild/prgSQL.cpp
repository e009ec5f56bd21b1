// prgSQL: shared SQL texts of the question index and the page builders.
#include "testbuild/prgSQL.h"

#include "shell/prg.h"

// Page is 1-based, so page 1 gets OFFSET 0; for example Page 3 with PageSize 20 gives "LIMIT 20
// OFFSET 40".
std::string AddPageLimit(const std::string& SQL, const std::string& Order, int Page, int PageSize) {
  return Format("%s %s LIMIT %d OFFSET %d", SQL, Order, PageSize, PageSize * (Page - 1));
}

// Each piece goes through TryStrToInt and back through IntToStr, so only digits and commas reach
// the output. A piece that does not parse is skipped without a trace, so "3,,x,7" gives "3,7".
std::string CleanIDList(const std::string& IDs) {
  std::string Out;
  for (const std::string& Piece : SplitByChar(IDs, ',')) {
    int ID;
    if (!TryStrToInt(Piece, ID)) continue;
    if (!Out.empty()) Out += ",";
    Out += IntToStr(ID);
  }
  return Out;
}

std::string BuildSubjectWhere(const std::string& SbjIDs) {
  if (Trim(SbjIDs).empty()) return "";
  std::string IDs = CleanIDList(SbjIDs);
  if (IDs.empty()) return "";
  // The choice between IN and = is made on the raw text, not on how many ids survived the
  // cleaning. So "3,x" still gives " (A.[SbjID] IN (3)) AND ".
  if (SbjIDs.find(',') != std::string::npos) return Format(" (A.[SbjID] IN (%s)) AND ", IDs);
  return Format(" (A.[SbjID]=%s) AND ", IDs);
}

// The caller substitutes the placeholders. A3TEST and BTEST also join their item table, so a
// question with several matching items yields one row per matching item.
std::string KeywordTemplate(int StyleType) {
  switch (StyleType) {
    case ATEST:
      return " FROM [AllTest] A INNER JOIN [ATest] B ON A.[StyleID]=<StyleID> AND A.[TableID]=B.[ATestID] WHERE <SbjIDWhere> ((B.[Maintitle] LIKE <KeyWord>) OR (B.[A] LIKE <KeyWord>) OR (B.[B] LIKE <KeyWord>) OR (B.[C] LIKE <KeyWord>) OR (B.[D] LIKE <KeyWord>) OR (B.[E] LIKE <KeyWord>) OR (B.[F] LIKE <KeyWord>))";
    case XTEST:
      return " FROM [AllTest] A INNER JOIN [XTest] B ON A.[StyleID]=<StyleID> AND A.[TableID]=B.[XTestID] WHERE <SbjIDWhere> ((B.[Maintitle] LIKE <KeyWord>) OR (B.[A] LIKE <KeyWord>) OR (B.[B] LIKE <KeyWord>) OR (B.[C] LIKE <KeyWord>) OR (B.[D] LIKE <KeyWord>) OR (B.[E] LIKE <KeyWord>) OR (B.[F] LIKE <KeyWord>))";
    case PDTEST:
      return " FROM [AllTest] A INNER JOIN [PDTest] B ON A.[StyleID]=<StyleID> AND A.[TableID]=B.[PDTestID] WHERE <SbjIDWhere> ((B.[Maintitle] LIKE <KeyWord>) OR (B.[A] LIKE <KeyWord>) OR (B.[B] LIKE <KeyWord>))";
    case TKTEST:
      return " FROM [AllTest] A INNER JOIN [TKTest] B ON A.[StyleID]=<StyleID> AND A.[TableID]=B.[TKTestID] WHERE <SbjIDWhere> ((B.[Maintitle] LIKE <KeyWord>) OR (B.[Answer] LIKE <KeyWord>))";
    case JDTEST:
      return " FROM [AllTest] A INNER JOIN [JDTest] B ON A.[StyleID]=<StyleID> AND A.[TableID]=B.[JDTestID] WHERE <SbjIDWhere> ((B.[Maintitle] LIKE <KeyWord>) OR (B.[Answer] LIKE <KeyWord>))";
    case A3TEST:
      return " FROM [AllTest] A INNER JOIN [A3Test] B ON A.[StyleID]=<StyleID> AND A.[TableID]=B.[A3TestID] INNER JOIN [A3TestItem] C ON B.[A3TestID]=C.[A3TestID] WHERE <SbjIDWhere> ((B.[FrontTitle] LIKE <KeyWord>) OR (C.[Maintitle] LIKE <KeyWord>) OR (C.[A] LIKE <KeyWord>) OR (C.[B] LIKE <KeyWord>) OR (C.[C] LIKE <KeyWord>) OR (C.[D] LIKE <KeyWord>) OR (C.[E] LIKE <KeyWord>) OR (C.[F] LIKE <KeyWord>))";
    case BTEST:
      return " FROM [AllTest] A INNER JOIN [BTest] B ON A.[StyleID]=<StyleID> AND A.[TableID]=B.[BTestID] INNER JOIN [BTestItem] C ON B.[BTestID]=C.[BTestID] WHERE <SbjIDWhere> ((B.[Maintitle] LIKE <KeyWord>) OR (B.[A] LIKE <KeyWord>) OR (B.[B] LIKE <KeyWord>) OR (B.[C] LIKE <KeyWord>) OR (B.[D] LIKE <KeyWord>) OR (B.[E] LIKE <KeyWord>) OR (B.[F] LIKE <KeyWord>) OR (C.[BTitle] LIKE <KeyWord>))";
  }
  // Any StyleType outside the seven cases falls through the switch to this abort.
  ShowFmtAndAbort("不能处理ATestStyleType=%d的情况", StyleType);
}

std::string EscapeLike(const std::string& KeyWord) {
  std::string Out;
  Out.reserve(KeyWord.size());
  for (char C : KeyWord) {
    // The backslash itself must be escaped because it is the ESCAPE character. For example "50%_"
    // becomes "50\%\_".
    if (C == '\\' || C == '%' || C == '_') Out += '\\';
    Out += C;
  }
  return Out;
}

std::string KeywordPattern(const std::string& KeyWord) {
  // Escaping runs before quoting, and the outer % signs are added after both, so only those two
  // act as wildcards. For example "a_b" gives '%a\_b%' ESCAPE '\'.
  return "'%" + QuoteSQL(EscapeLike(KeyWord)) + "%' ESCAPE '\\'";
}

std::string SelectByIDsSQL(const std::string& Head, const std::string& IDs, int StyleID) {
  // The rows come in bank order (OrderID), not in the order the ids were listed.
  return Head + Format(" WHERE A.[StyleID]=%d AND [AllTestID] IN (%s)", StyleID, CleanIDList(IDs)) +
         " ORDER BY [A].[OrderID]";
}

std::string SelectByChapterSQL(const std::string& Head, int CptID, int StyleID, const std::string& Extra) {
  // Extra is pasted directly after the StyleID condition, so it must be empty or begin with " AND
  // ".
  return Head + Format(" WHERE A.[CptID]=%d AND A.[StyleID]=%d", CptID, StyleID) + Extra + " ORDER BY [A].[OrderID]";
}

std::string SelectRandomSQL(const std::string& Head, int StyleID, int Count, const std::string& Extra) {
  // Extra sits before ORDER BY RANDOM(), so it filters the rows before LIMIT takes Count of them.
  return Head + Format(" WHERE A.[StyleID]=%d %s ORDER BY RANDOM() LIMIT %d", StyleID, Extra, Count);
}

std::string SelectCandidateIDsSQL(int StyleID, const std::string& Extra) {
  return Format("SELECT A.[AllTestID] FROM [AllTest] A WHERE A.[StyleID]=%d %s", StyleID, Extra);
}

// No check is made on the ids; an empty vector gives "".
std::string JoinIDList(const std::vector<int>& IDs) {
  std::string Out;
  for (int ID : IDs) {
    if (!Out.empty()) Out += ",";
    Out += IntToStr(ID);
  }
  return Out;
}
