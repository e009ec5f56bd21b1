// apiTestFind: the operations of the question search — the search dialog
// (frmTest_Find.js) and its results window (frmTest_FindShow.js).
#pragma once

#include "browser/clsApi.h"
#include "shell/dtTest.h"

/// OpenTestFind {}                -> the entry of "[findtest]": opens the
///                                   search dialog; on OK its view runs
///                                   findShow.open with the option.
/// testFind.ok {window, edtKeyWord, lvSubjectRange: [bool]}
///                                -> {ModalResult, option}; a short keyword is
///                                   an error (400), no subject a box.
/// findShow.open   {option}       -> {window}: the results window.
/// findShow.state  {window}       -> state
/// findShow.tab    {window, index} -> state
/// findShow.page   {window, tag}  -> state
/// findShow.ok     {window}       -> {}; the current page in a test window
/// findShow.find   {window}       -> {window: the search dialog}; the results
///                                   view waits for it and, on OK, runs
/// findShow.search {window, option} -> state of the new search
///
/// option: {KeyWord, Subjects: [{SbjID, Subject}], Options}.
/// state: the list state of apiFavStar (TestListState) with list id
/// "lvFindTest", plus btnFind: {caption}; notices are the boxes to show after
/// rendering ("查找不到关键字=...").
void RegisterTestFindOperations(TApiRegistry& Registry);

nlohmann::json FindOptionToJson(const TTest_FindOptionRec& Option);
/// EApiBadRequest when Value is not such an option.
TTest_FindOptionRec FindOptionFromJson(const nlohmann::json& Value);
