// clsCsvTable: the records of a CSV or TSV text (as spreadsheets write it).
// Small on purpose: quoted fields with doubled quotes and line breaks, any
// one-byte delimiter, and a fault with its line for every record that cannot
// be read. A field is written, and its text mark read, by shell/clsCsvCell.
#pragma once

#include <string>
#include <vector>

#include "bank/clsBankSource.h"
#include "shell/clsCsvCell.h"

/// One record: the line it starts on and its fields (quotes removed).
struct TCsvRecord {
  int Line = 0;
  std::vector<std::string> Fields;
  bool Bad = false;  // a fault was reported for it; its fields are not to be trusted
};

/// Splits Text into records. Records end at LF, CR LF or CR outside quotes; a
/// field that starts with '"' is quoted: '""' inside stands for one quote, and
/// line breaks and delimiters are part of it. A quote inside an unquoted field
/// is an ordinary character. Lines that are entirely empty are skipped.
/// Faults (appended with File): text between a closing quote and the next
/// delimiter (the record is marked Bad), a quote never closed (reported at the
/// line it opened; that record is dropped, since the rest of the file is
/// inside it).
std::vector<TCsvRecord> ParseCsv(const std::string& Text, char Delimiter, const std::string& File, TBankFaults& Faults);
