// clsImportFormats: `lorvane-bank import FORMAT FILE…` up to the questions —
// each file read, its encoding found (clsImportText) and handed to the reader
// of its format; Word and Excel files are read as bytes, never decoded as
// text.
#pragma once

#include <string>
#include <vector>

#include "bank/clsBankImport.h"
#include "bank/clsImportParagraph.h"

/// The formats import knows: "csv", "tsv", "gift", "aiken", "docx", "xlsx".
bool IsImportFormat(const std::string& Format);

/// Where questions of files that name no subject or chapter go (GIFT without
/// $CATEGORY, Aiken): Subject, else "导入题目"; Chapter, else the file's name
/// without its folder and from its first "." on.
struct TImportDefaults {
  std::string Subject;
  std::string Chapter;
  // Where the pictures of Word files are saved (the bank's image folder);
  // empty: they are only named, nothing is written. Initialised so that
  // callers giving subject and chapter alone need not name it.
  std::string PictureFolder = {};
};

/// Reads each file of Files in Format into Set, in order. A file that cannot
/// be read, or (a text format) is neither UTF-8 nor GBK, is one fault (with
/// the line of the first unreadable byte); so is a Word or Excel file that is
/// not one (clsImportDocx, clsImportXlsx). An Excel file's first worksheet is
/// read as a CSV file's rows. Never throws for bad input.
void ReadImportFiles(const std::string& Format, const std::vector<std::string>& Files, const TImportDefaults& Defaults,
                     TImportSet& Set);

/// The questions of a Word file's paragraphs, for File's questions without a
/// place of their own to go to Subject and Chapter.
void ReadDocxQuestions(const TImportParagraphs& Paragraphs, const std::string& File, const std::string& Subject,
                       const std::string& Chapter, TImportSet& Set);
