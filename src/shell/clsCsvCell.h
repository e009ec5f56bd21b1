// clsCsvCell: one cell of a CSV file the program writes for spreadsheet
// programs (the bank tool's export, the notebook's export), and the text of
// such a cell read back. A spreadsheet runs a cell that starts like a formula
// — a file from a bank could make it fetch a web page or start a program — so
// such a cell is written with the text mark of spreadsheets, a leading "'",
// which reading takes off again.
#pragma once

#include <string>

/// Whether Text is written with the text mark: it starts with '=', '+', '-',
/// '@', a tab or a CR — or with one or more "'" followed by one of those, so
/// that a text which itself starts with the mark reads back as it was. A plain
/// negative number ("-1", "-0.5": '-', digits, at most one '.' between digits)
/// is not marked: a spreadsheet takes it as the number it is, which runs
/// nothing, and a column of numbers stays one a spreadsheet sorts and sums.
bool CsvNeedsTextMark(const std::string& Text);

/// Text as one field of a record for spreadsheets: marked when
/// CsvNeedsTextMark, then quoted (inner quotes doubled) when it holds the
/// delimiter, a quote, a line break, or blanks at either end.
std::string CsvField(const std::string& Text, char Delimiter);

/// The text of a field read from a file (its quotes already removed): one
/// leading "'" is taken off when what follows it is marked text (a start
/// CsvNeedsTextMark names, or more "'" before one), so CsvFieldText of a
/// CsvField reads the very text written. Any other field is returned as it is.
std::string CsvFieldText(const std::string& Field);
