// clsImportAiken: questions from the one-question-per-paragraph format quiz
// engines use for choice questions: the question, options "A. text" (or
// "A) text", "A、text" as Chinese files write them), then "ANSWER: X" (or
// "答案：X") (docs/import-export.md).
#pragma once

#include <string>

#include "bank/clsBankImport.h"

/// Reads Text (decoded; File for the faults) into Set. Every question goes to
/// Subject / Chapter. Options are lines of a letter and ".", ")", ":", "、",
/// "．", "：" or "）", a blank after it or not (the stem's first line needs the
/// blank after "." ")" ":", so "A.B.型题……" stays a stem); the answer line is
/// "ANSWER: X", "答案：X", "正确答案：X", "【正确答案】X" or "【答案】X". One
/// answer letter makes a 单选题, several ("A,C" or "AC") a 多选题. Options
/// beyond F cannot be held: such a question goes to Set.Unmapped. Faults (with
/// File and line, in words a learner reads): an option out of order, a line
/// that is neither stem, option nor answer after the options, a question
/// without an answer line or without options, and what AddImportQuestion finds.
void ReadImportAiken(const std::string& Text, const std::string& File, const std::string& Subject,
                     const std::string& Chapter, TImportSet& Set);
