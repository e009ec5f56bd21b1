// clsWorksheet: a built test page turned into a worksheet for paper — no
// scripts and no per-question tool links, the answers either hidden or
// gathered at the end as an answer key.
#pragma once

#include <string>

/// Where a worksheet puts the answers.
enum class TWorksheetAnswers {
  End,     // an answer key after the questions, on a page of its own
  Hidden,  // none: a sheet to hand out
};

/// "end" or "hidden" into Answers; false for any other text.
bool ParseWorksheetAnswers(const std::string& Text, TWorksheetAnswers& Answers);

/// Page (a test page as the page builders make it) as a worksheet: every
/// script element removed (paper does not answer clicks), a style sheet that
/// hides the tool links of each question (显示答案, 收藏本题, …) and sets
/// the printed margins, and with End an answer key before </body>: the
/// content of every answer block (id "…_Answer", hidden on the page) in page
/// order, each headed by the numbers of the questions it answers ("第3题",
/// "第22–26题"). The questions themselves are left exactly as built. A page
/// without </head> or </body> gets the parts at its start or end.
std::string MakeWorksheet(const std::string& Page, TWorksheetAnswers Answers);
