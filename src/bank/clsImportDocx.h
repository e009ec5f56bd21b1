// clsImportDocx: the paragraphs of a Word file (.docx) as the question
// readers take them (clsImportParagraph): the text of each paragraph with
// the numbers Word's automatic lists put before it, which characters are set
// in red, and the pictures standing in it, saved where the test pages find
// them.
#pragma once

#include <string>

#include "bank/clsBankSource.h"
#include "bank/clsImportParagraph.h"

/// Reads the Word file Bytes (File names it in faults). Each paragraph of
/// the body, of a table cell and of a text box becomes one paragraph; a line
/// or page break inside it starts another. Line counts the paragraphs so
/// made, from 1.
///   Text: the text of the paragraph's runs (tracked deletions, field codes
///   and hidden text left out), a tab as '\t', a non-breaking hyphen as '-',
///   symbols of the Symbol and Wingdings fonts as the characters they show
///   (a check mark as "√", a cross as "×"); the number of an automatic list
///   ("1.", "A、", "(一)", "①" …, counted per list and level, lower levels
///   starting again under a new upper number) comes first, followed by a
///   space unless the list puts nothing after it.
///   Red: the byte ranges of runs whose colour is a red (red high, green and
///   blue low: FF0000, C00000, E60000 …) or highlighted red; adjacent runs
///   make one range.
///   Pictures: each embedded JPEG, GIF or PNG picture (its kind read from its
///   bytes) as PicturePrefix + a hash of its bytes + ".jpg"/".gif"/".png",
///   written into PictureFolder unless a file of that name is there already;
///   with an empty PictureFolder only named (a preview).
/// Faults, in Chinese, with File and the paragraph's Line: a picture of
/// another kind (EMF, WMF …, skipped), one linked from outside the file or
/// missing in it (skipped), one that cannot be saved. A file that is no Word
/// file, is damaged or hostile (see TZipArchive), or lacks its document part
/// is one fault at line 0 and gives no paragraphs. Never throws for bad input.
TImportParagraphs ReadDocxParagraphs(const std::string& Bytes, const std::string& File,
                                     const std::string& PictureFolder, const std::string& PicturePrefix,
                                     TBankFaults& Faults);

/// The kind of picture Bytes holds, read from its first bytes: "jpg", "gif"
/// or "png" for those a page shows; else a name for the learner ("EMF",
/// "WMF", "BMP", "TIFF", "SVG"), or "" when unknown.
std::string PictureKindOf(const std::string& Bytes);
