// apiHistory: the operations of the history browser's view and of its search
// dialog's view.
#pragma once

#include "browser/clsApi.h"
#include "shell/dtTest.h"

/// OpenHistoryWindow {}               -> the entry of "[history]": opens the
///                                       window (its args are its state).
/// history.all    {window}            -> state; "显示全部".
/// history.today  {window}            -> state; "只显示今天".
/// history.rows   {window, first, count}
///                                    -> {count, version, rows: [{index,
///                                       historyID, caption, subItems,
///                                       picture}]}: the rows asked for that
///                                       exist (owner data).
/// history.change {window, selected}  -> {selected, btnShowTestEnabled};
///                                       selected: a row index, -1 none.
/// history.showtest {window}          -> {}: the selected test (or none) in a
///                                       new modal test window.
/// historyFind.open {}                -> {window}; opens the search dialog.
/// historyFind.change {window, control, edtCaption, cbbYear, cbbMonth, cbbDay}
///                                    -> dialog state after the OnChange of
///                                       control ("cbbYear" / "cbbMonth").
/// historyFind.ok {window, history, edtCaption, cbbYear, cbbMonth, cbbDay}
///                                    -> {ModalResult: 1, option}: the search
///                                       (HistoryFindOptionToJson). Invalid
///                                       input answers with its box ("info");
///                                       the dialog stays open.
/// history.retakewrong {window}     -> {test}: the selected test's questions
///                                     still in the notebook as a new test
///                                     "错题重做"; none selected or none left: the box.
/// history.review {window}           -> {review}: the selected test as it was
///                                     answered and marked, read only, in a
///                                     new window (TfrmTest_Review, view
///                                     frmTest_Review.js); none selected or no
///                                     reply log: the box.
/// history.find   {window, option}    -> state; the list of the search.
///
/// state: {caption, version, count, selected, btnShowTestEnabled, columns:
///         [{caption, width}], buttons: {id: caption}, rows: (the first ones)}
/// dialog state: {edtCaption, cbbYear: {text, items}, cbbMonth, cbbDay}
void RegisterHistoryOperations(TApiRegistry& Registry);

/// {KeyWord, Options, FirstDay, LastDay} (days "yyyy-mm-dd", only with the
/// date switch).
nlohmann::json HistoryFindOptionToJson(const THistory_FindOptionRec& Option);
/// The record back; EApiBadRequest for a missing field, a day that is no
/// date, or switches other than 1..3 (a search must have a condition).
THistory_FindOptionRec HistoryFindOptionFromJson(const nlohmann::json& Value);
