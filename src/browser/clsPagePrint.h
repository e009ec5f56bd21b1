// clsPagePrint: a page printed to a PDF file by Chromium without a window
// (`lorvane page … --pdf`), so a worksheet comes out as the browser lays it
// out on paper.
#pragma once

#include <chrono>
#include <string>
#include <vector>

/// The command that prints the page file HtmlFile to PdfFile: Chromium
/// headless with its own profile folder ProfileDir (a running browser's
/// profile is locked), no GPU, no header and footer lines, --no-sandbox only
/// when AsRoot (Chromium refuses root without it), and the page as a file://
/// URL.
std::vector<std::string> PdfPrintCommand(const std::string& Chromium, const std::string& HtmlFile,
                                         const std::string& PdfFile, const std::string& ProfileDir, bool AsRoot);

/// Prints the page text Html to PdfFile with the first browser
/// FindChromiums finds (a Chromium on $PATH; Microsoft Edge or Chrome on
/// Windows): the page and the browser's profile go to a temporary
/// folder, removed afterwards; the PDF is written beside PdfFile and
/// renamed to it only when the browser made one ("%PDF" at its start), so a
/// failure leaves PdfFile as it was. A browser still running after Wait is
/// stopped. Returns "" on success, else why not (no Chromium, the
/// browser's exit and its last error line, a file that cannot be written).
std::string PrintPageToPdf(const std::string& Html, const std::string& PdfFile,
                           std::chrono::seconds Wait = std::chrono::seconds(120));
