// apiImportTest: the operations of the window "导入题目".
#pragma once

#include "browser/clsApi.h"

/// OpenImportDialog {target?} -> the entry of "[importtest]" (and of 题库管理's
///     新建题库…, target "new"): opens the window. Its args: {caption, bank:
///     {name}, target: "current"|"new", subject, subjects and chapters: [the
///     bank in use's, to choose from], types: [the seven type names]}.
/// import.add     {window, name, data} -> preview; data: the file's bytes in
///     base64. A file too large or of no known format: the box, nothing added.
/// import.remove  {window, index} -> preview (index of the file).
/// import.place   {window, subject, chapter} -> preview: where questions of
///     files naming none go (mends and choices kept).
/// import.mend    {window, index, question} -> preview; question: {type,
///     stem, case, options: [6 texts], answer, explain, items: [{stem,
///     options, answer, explain}]} (case and items for groups only).
/// import.leaveout {window, index, out} -> preview.
/// import.target  {window, target} -> preview: duplicates are those of the
///     bank the questions go into (none for a new bank).
/// import.ok      {window, target: "current"|"new", bankName, ownDemo}
///     -> {question}: the bank in use is the shipped demo bank; asked, the
///        view calls again with ownDemo true;
///     -> {message, newBank?, openQuestion?}: written (the window is
///        forgotten); a new bank may be opened at once (import.opennewbank).
///     On a refusal the box says why and the window stays.
/// import.opennewbank {name} -> {reload, message}: the program works on
///     that bank of the library from now on.
/// The preview: {files: [{name, format}], rows: [{index, place, type, typeName,
///     stem, case, options, answer, explain, items, faults: [texts],
///     duplicate, leftOut, edited}], fileFaults: [texts], notImported:
///     [texts], summary, canImport}.
void RegisterImportTestOperations(TApiRegistry& Registry);
