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
///   {=a ~b ~c}           one right option       -> 单选题
///   {~%50%a ~%50%b ~c}   several right options  -> 多选题
///   {T} {F} {TRUE} {FALSE}                      -> 判断题 (正确 / 错误)
///   {=a =b}              accepted answers       -> 填空题 (the first; the others in the explanation)
///   {=x -> 1 =y -> 2}    matching pairs         -> 配伍题 (at most five different answers)
///   {} with "####text"   an essay and its reference text -> 简答题
/// Text after the braces joins the stem around a blank "____". Feedback
/// ("#text", general "####text") becomes the explanation. Kinds no type
/// holds (numbers, essays without reference text, descriptions, more than
/// six options, matching with more than five answers) go to Set.Unmapped.
/// Faults (with File and the question's line): braces not closed, a choice
/// without a right option, and what AddImportQuestion finds.
void ReadImportGift(const std::string& Text, const std::string& File, const std::string& Subject,
                    const std::string& Chapter, TImportSet& Set);
