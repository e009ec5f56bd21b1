// PageCommand: "lorvane page", which prints the test page of a chapter, of a
// past test or of a random exam to standard output, for inspection and for
// printing worksheets.
#pragma once

#include <functional>
#include <string>
#include <vector>

/// Prints the page text Html to the PDF file PdfFile; returns "" when the
/// file is written, else why not. Given by the program's main, which knows
/// the browser.
using TPdfPrinter = std::function<std::string(const std::string& Html, const std::string& PdfFile)>;

/// Args are those after "page":
///   --chapter CPTID              the chapter's practice page
///   --history HISTORYID          a past test shown again
///   --exam STYLEID:COUNT[,...]   a random exam, styles in the given order
///     [--range 0-4]              with a question range (1 new, 2 wrong,
///                                3 starred, 4 favourites)
///   [--menu-url URL]             the URL of Menu/ put into the page
///                                (default "/menu/"; e.g. file:///.../Menu/)
///   [--pdf OUT.pdf]              a worksheet (clsWorksheet) printed to
///                                OUT.pdf by PdfPrinter instead of the page
///                                on standard output; Menu/ is then reached
///                                as a file:// URL unless --menu-url is given
///   [--answers end|hidden]       the worksheet's answers: an answer key at
///                                the end (the default) or none; without
///                                --pdf the worksheet is printed as HTML
/// Start-up must be done (Globe set). Returns 0 and prints the page; a
/// message of the program ("此章节暂无试题。") or a failure (database, missing
/// template) goes to stderr with 1; wrong
/// arguments print the usage to stderr and return 2. A failed print to PDF
/// says why on stderr and returns 1 (also when PdfPrinter is empty).
int RunPageCommand(const std::vector<std::string>& args, const TPdfPrinter& PdfPrinter = {});
