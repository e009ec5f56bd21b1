// prgSQL: SQL texts shared by the question index and the page builders —
// paging, the subject and keyword conditions of a search, and the three
// WHERE forms by which a builder chooses its questions.
#pragma once

#include <string>
#include <vector>

#include "shell/dtTest.h"

/// "<SQL> <Order> LIMIT <PageSize> OFFSET <PageSize*(Page-1)>" (page 1-based).
std::string AddPageLimit(const std::string& SQL, const std::string& Order, int Page, int PageSize);

/// The subject condition of a keyword search from a SbjID list text ("", "3"
/// or "3,5"): "" for an empty (trimmed) text, " (A.[SbjID] IN (3,5)) AND "
/// for a list, " (A.[SbjID]=3) AND " for one id. Only numbers reach the SQL:
/// pieces that are no integer are dropped (all dropped: no condition).
std::string BuildSubjectWhere(const std::string& SbjIDs);

/// The keyword template of a question type, with the placeholders
/// "<StyleID>", "<SbjIDWhere>" and "<KeyWord>". A value outside the seven
/// aborts with "不能处理ATestStyleType=%d的情况".
std::string KeywordTemplate(int StyleType);

/// KeyWord with every backslash, "%" and "_" preceded by a backslash, so that
/// a LIKE with ESCAPE '\' matches every character of it literally.
std::string EscapeLike(const std::string& KeyWord);
/// The LIKE pattern of a keyword, matched literally (a "%" or "_" in it is no
/// wildcard): "'%" + QuoteSQL(EscapeLike(KeyWord)) + "%' ESCAPE '\'".
std::string KeywordPattern(const std::string& KeyWord);

/// A comma list of ids rebuilt from its integer pieces ("3, 5,x,7" gives
/// "3,5,7"), so that a list handed in can only put numbers into SQL.
std::string CleanIDList(const std::string& IDs);

/// The three ways a builder chooses its questions, appended to its select
/// head: by ids (in the bank's order), by chapter (Extra, when not empty,
/// starts with " AND "; bank order), at random (at most Count, random order).
std::string SelectByIDsSQL(const std::string& Head, const std::string& IDs, int StyleID);
std::string SelectByChapterSQL(const std::string& Head, int CptID, int StyleID, const std::string& Extra);
std::string SelectRandomSQL(const std::string& Head, int StyleID, int Count, const std::string& Extra);
/// The AllTestIDs of a style under Extra (its conditions name columns of
/// AllTest), in no particular order: read from the style's index, without
/// the question tables. A candidate whose question row is missing is dropped
/// when the drawn ones are read (SelectByIDsSQL joins the question table).
std::string SelectCandidateIDsSQL(int StyleID, const std::string& Extra);
/// The ids joined by ",".
std::string JoinIDList(const std::vector<int>& IDs);
