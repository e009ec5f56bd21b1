// clsBankExport: `lorvane-bank export csv` — every question of a bank written
// back to the spreadsheet columns that `import csv` reads (clsImportCsv), so
// that importing the export gives the same questions.
#pragma once

#include <string>

/// Writes the questions of DbFile (locked or not; read through a private
/// unlocked copy, the file itself never written) to OutFile as CSV in UTF-8
/// with a byte-order mark (so spreadsheet programs take it as UTF-8), lines
/// ending CR LF: the header row of CsvColumnHeaders, then the chapters in
/// their sort order and in each its questions in their order, one row per
/// question or group item; a group's rows share a group number, and its
/// shared stem, shared explanation and (配伍题) shared options stand on its
/// first row. Texts that start like a spreadsheet formula carry the text mark
/// (CsvField, shell/clsCsvCell), which the import takes off again. Returns the
/// number of questions (a group counts once). Throws std::runtime_error or
/// ESQLiteException; OutFile is then not written. A failure to write OutFile
/// says what happened and what to do (WriteFailureText: a full disk, no
/// permission).
int ExportBankCsv(const std::string& DbFile, const std::string& OutFile);
