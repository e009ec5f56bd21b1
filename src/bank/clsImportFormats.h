// clsImportFormats: `lorvane-bank import FORMAT FILE…` up to the questions —
// each file read, its encoding found (clsImportText) and handed to the reader
// of its format; Word and Excel files are read as bytes, never decoded as
// text.
#pragma once

#include <string>
#include <vector>

#include "bank/clsBankImport.h"
#include "bank/clsImportParagraph.h"

/// The formats import knows: "csv", "tsv", "gift", "aiken", "text" (the
/// layouts of Chinese banks, clsImportLayout), "docx", "xlsx", and "auto"
/// (each file's own, DetectImportFormat).
bool IsImportFormat(const std::string& Format);

/// The format of a file by its name and bytes: "docx" or "xlsx" for a zip
/// archive (by extension, else by the folder its parts are stored under);
/// for text (decoded as DecodeImportText does), "gift" when it has answer
/// braces holding "=" or "~", or a "::title::"; "aiken" when it has an
/// "ANSWER:" line; "csv" or "tsv" when its first line is a header the CSV
/// reader knows (or the extension is .csv / .tsv); else "text". Never throws.
std::string DetectImportFormat(const std::string& File, const std::string& Bytes);

/// Where questions of files that name no subject or chapter go (GIFT without
/// $CATEGORY, Aiken, a spreadsheet without those columns): Subject, else "导入题目"; Chapter, else the file's name
/// without its folder and from its first "." on.
struct TImportDefaults {
  std::string Subject;
  std::string Chapter;
  // Where the pictures of Word files are saved (the bank's image folder);
  // empty: they are only named, nothing is written. Initialised so that
  // callers giving subject and chapter alone need not name it.
  std::string PictureFolder = {};
};

/// Reads each file of Files in Format into Set, in order ("auto": each in
/// the format DetectImportFormat finds). A file that cannot be read
/// ("无法读取文件"), or (a text format) is neither UTF-8 nor GBK ("不是UTF-8或
/// GBK编码的文本……", with the line of the first unreadable byte), is one
/// fault; so is a Word or Excel file that is not one (clsImportDocx,
/// clsImportXlsx). A Word file's paragraphs are read as the layouts of a text
/// file (clsImportLayout), an Excel file's first worksheet as a CSV file's
/// rows. Never throws for bad input.
void ReadImportFiles(const std::string& Format, const std::vector<std::string>& Files, const TImportDefaults& Defaults,
                     TImportSet& Set);

/// The questions of a Word file's paragraphs, for File's questions without a
/// place of their own to go to Subject and Chapter.
void ReadDocxQuestions(const TImportParagraphs& Paragraphs, const std::string& File, const std::string& Subject,
                       const std::string& Chapter, TImportSet& Set);
