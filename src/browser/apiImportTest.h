// apiImportTest: the operations of the window "导入题目".
#pragma once

#include "browser/clsApi.h"

/// OpenImportDialog {} -> the entry of "[importtest]": opens the window. Its
///     args: {caption, bank: {name, shipped}, subjects: [names of the bank in
///     use], types: [the seven type names], formats: caption of what can be read}.
/// import.add     {window, name, data} -> preview; data: the file's bytes in
///     base64. A file too large or of no known format: the box, nothing added.
/// import.remove  {window, index} -> preview (index of the file).
/// import.place   {window, subject, chapter} -> preview: where questions of
///     files naming none go (read again: mends are lost).
/// import.mend    {window, index, question} -> preview; question: {type,
///     stem, case, options: [6 texts], answer, explain, items: [{stem,
///     options, answer, explain}]} (case and items for groups only).
/// import.leaveout {window, index, out} -> preview.
/// import.ok      {window, target: "current"|"new", bankName}
///     -> {message, bank}: written (the window is closed); on a refusal the
///     box says why and the window stays.
/// The preview: {files: [{name, format}], rows: [{index, place, type, typeName,
///     stem, case, options, answer, explain, items, faults: [texts],
///     duplicate, leftOut, edited}], fileFaults: [texts], notImported:
///     [texts], summary, canImport}.
void RegisterImportTestOperations(TApiRegistry& Registry);
