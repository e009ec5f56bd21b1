// clsImportGift: questions from the plain-text quiz format whose answers
// stand in braces after the question ("…{=right ~wrong}"), as course quiz
// engines write it (docs/import-export.md).
#pragma once

#include <string>

#include "bank/clsBankImport.h"

/// Reads Text (decoded; File for the faults) into Set. Questions are
/// separated by blank lines; "//" lines are comments; "::title::" is dropped;
/// "$CATEGORY: subject/chapter" sends the questions after it to that subject
/// and chapter (one part: that chapter of Subject), before it they go to
/// Subject / Chapter. Kinds and the types they become:
///   {=a ~b ~%50%c}       one option of full credit   -> 单选题 (keyed with it)
///   {~%50%a ~%50%b ~c}   no full credit, several of some credit, or several
///   {=a =b ~c}           of full credit               -> 多选题 (keyed with those)
///   {T} {F} {TRUE} {FALSE}                            -> 判断题 (正确 / 错误)
///   {=a =b}              accepted answers              -> 填空题 ("a 或 b": FillInAlternativeMark)
///   {=x -> 1 =y -> 2}    matching pairs ("=" only)     -> 配伍题 (at most five different answers)
///   {} with "####text"   an essay and its reference text -> 简答题
/// Full credit is "=" or a weight of 100 % ("=%100%", "~%100%"); a negative
/// weight is never right; "->" in a block with "~" answers is text. Text after
/// the braces joins the stem around a blank "____". The explanation is the
/// general feedback ("####text") and then that of the right answers
/// ("#text"). A question marked [html] or [moodle], or holding tags without a
/// mark, is HTML and its texts become the text it shows (HtmlToImportText);
/// [markdown] and [plain] are taken as they are. Kinds no type holds
/// (numbers, essays without reference text, descriptions, more than six
/// options, matching with more than five answers) go to Set.Unmapped. Faults
/// (with File and the question's line, in words a learner reads): braces not
/// closed, a choice without a right option, a block of "=" answers of which
/// only some are pairs, and what AddImportQuestion finds.
void ReadImportGift(const std::string& Text, const std::string& File, const std::string& Subject,
                    const std::string& Chapter, TImportSet& Set);
