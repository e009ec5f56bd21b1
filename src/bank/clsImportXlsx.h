// clsImportXlsx: the rows of an Excel workbook (.xlsx) — its first
// worksheet — as the records of a question spreadsheet (clsImportCsv reads
// them as it reads a CSV file's).
#pragma once

#include <string>
#include <vector>

#include "bank/clsBankSource.h"
#include "bank/clsCsvTable.h"

/// The rows of the first worksheet of the Excel file Bytes (File names it in
/// faults), in order, each with its row number as Line and its cells by
/// column (a cell "C5" is field 2 of row 5; the cells between stay empty).
/// Rows without any text are left out, so the first row with text is the
/// header wherever it stands. A cell holds its text: shared and inline
/// strings (the runs of rich text joined, phonetic guides left out),
/// numbers as stored (with at most 15 significant digits, as Excel shows
/// them), TRUE/FALSE, error values as written; a formula gives its last
/// result. Dates are numbers in a workbook and come as such.
/// Faults, in Chinese, with File: a file that is no Excel file, is damaged or
/// hostile (see TZipArchive), has no worksheet, or more than 2,000,000 cells
/// (one fault at line 0; no rows); a cell reference that cannot be read or a
/// shared string that does not exist (at its row; the cell is left empty).
/// Never throws for bad input.
std::vector<TCsvRecord> ReadXlsxRows(const std::string& Bytes, const std::string& File, TBankFaults& Faults);
