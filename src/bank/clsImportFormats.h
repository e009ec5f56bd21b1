// clsImportFormats: `lorvane-bank import FORMAT FILE…` up to the questions —
// each file read, its encoding found (clsImportText) and handed to the reader
// of its format.
#pragma once

#include <string>
#include <vector>

#include "bank/clsBankImport.h"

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
};

/// Reads each file of Files in Format into Set, in order ("auto": each in
/// the format DetectImportFormat finds). A file that cannot be read
/// ("无法读取文件"), or is neither UTF-8 nor GBK ("不是UTF-8或GBK编码的
/// 文本……", with the line of the first unreadable byte), is one fault.
/// Never throws for bad input.
void ReadImportFiles(const std::string& Format, const std::vector<std::string>& Files, const TImportDefaults& Defaults,
                     TImportSet& Set);
