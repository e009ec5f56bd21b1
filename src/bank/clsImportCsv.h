// clsImportCsv: questions from a spreadsheet saved as CSV or TSV (UTF-8 or
// GBK): one question — or one item of a shared-stem group — per row, under a
// header row that names the columns in Chinese or English
// (docs/import-export.md). The same columns are what `export csv` writes.
#pragma once

#include <string>
#include <vector>

#include "bank/clsBankImport.h"
#include "bank/clsCsvTable.h"

/// The columns of the file, in the order an export writes them.
enum TCsvColumn : int {
  ccType,
  ccStyle,
  ccSource,
  ccSubject,
  ccChapter,
  ccGroup,
  ccCase,
  ccStem,
  ccA,
  ccB,
  ccC,
  ccD,
  ccE,
  ccF,
  ccAnswer,
  ccExplain,
  ccGroupExplain,
  CsvColumnCount
};

/// The header an export writes for each column (the first of its names).
extern const char* const CsvColumnHeaders[CsvColumnCount];

/// The column a header cell names: its Chinese or English name, letter case
/// and blanks around ignored; -1 for none.
int CsvColumnOf(const std::string& Header);

/// Reads Text (already decoded; File as given, for the faults) into Set:
/// Delimiter ',' or '\t' (a ',' file whose header has tabs and no comma is
/// read with tabs). The header needs stem and answer columns. Columns without
/// a name or of a name not known here (an index column, notes of one's own)
/// are passed over and told once in Set.Notes, never a fault. A column
/// 选项 / options holds a row's options in one cell, split at "|". Without a
/// type column (or with the cell empty) a row's type follows from it: options
/// and one answer letter a 单选题, several a 多选题, an answer 对/错 (正确,
/// 错误, √, ×, T, F …) a 判断题, no options a 填空题 when the stem has a
/// blank ("____", "（  ）") else a 简答题. Without subject or chapter columns
/// the questions go to Subject / Chapter (a missing column is a fault when
/// that is empty). Rows of 案例题 and 配伍题 with the same group value (in one
/// subject and chapter) form one group, the group's shared stem, shared
/// explanation and (配伍题) shared options given on any of its rows and equal
/// where repeated. A cell holding HTML tags becomes the text it shows
/// (HtmlToImportText). Every fault is added with File and the line of its
/// row, in words a learner reads; a faulty row leaves its whole question (or
/// group) out.
void ReadImportCsv(const std::string& Text, char Delimiter, const std::string& File, TImportSet& Set,
                   const std::string& Subject = "", const std::string& Chapter = "");

/// The questions of a spreadsheet's records, however they were read (a CSV
/// text through ParseCsv, an Excel sheet through ReadXlsxRows): the first
/// record is the header, the others rows as ReadImportCsv describes, each
/// fault given with File and the record's Line. No records is one fault
/// (no header row).
void ReadImportRows(const std::vector<TCsvRecord>& Records, const std::string& File, TImportSet& Set,
                    const std::string& Subject = "", const std::string& Chapter = "");
