// clsImportLayout: questions from a bank laid out the way Chinese course banks
// are written — in a text file, a Word file or a spreadsheet cell: section
// headings (一、单项选择题, A3型题 …), numbered questions, options "A." "A、"
// "（A）", answers on their own lines, in the stem's brackets, set in red, or
// in an answer table at the end, shared-stem and shared-option groups
// (docs/import-export.md, "Text layouts").
#pragma once

#include <string>

#include "bank/clsBankImport.h"
#include "bank/clsImportParagraph.h"

/// The lines of Text as paragraphs (Line 1-based; a leading byte-order mark
/// dropped; LF, CR LF and lone CR all end a line), without red ranges or
/// pictures.
TImportParagraphs TextParagraphs(const std::string& Text);

/// Reads Paragraphs (File as given, for the faults) into Set, every question
/// going to Subject / Chapter through AddImportQuestion. A heading sets the
/// type of the questions under it; without one the type comes from the
/// question (options and one answer letter: 单选题, several letters: 多选题, a
/// true/false answer: 判断题, blanks: 填空题, else 简答题). Lines that are no
/// part of a question before the first one (a title, notes) are ignored.
/// What the reader finds wrong — no answer, answers that disagree, an answer
/// table naming a question that is not there, several letters under a
/// single-choice heading, a group without items, options broken across lines
/// — goes into the question's Faults (File, the line of the paragraph,
/// "第N题" when it is numbered) before AddImportQuestion; a fault that belongs
/// to no question goes to Set.Faults. One bad question never stops the rest.
/// Never throws for bad input.
void ReadImportLayout(const TImportParagraphs& Paragraphs, const std::string& File, const std::string& Subject,
                      const std::string& Chapter, TImportSet& Set);
