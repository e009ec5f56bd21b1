// apiSimulateExam: the operations of the simulated exam setup dialog's view
// (frmSimulateExam.js), and the style rows as JSON, which the score
// settings dialog's view shares.
#pragma once

#include "browser/clsApi.h"
#include "windows/ufrmSimulateExam.h"

/// OpenSimulateExamSetup {}  -> {window}: the entry of "[simulateexam]"; opens
///                              the dialog (its args are the state below).
/// simulateExam.ok {window, edtStyle: [14 texts], range: index of the checked
///                  radio button (-1 none), lvSubjectRange: [checked...],
///                  lvSourceRange: [checked...]}
///                           -> {ModalResult: 0, activePage, messages} when
///                              the dialog stays open: the view shows the tab,
///                              then the refusal's box (messages);
///                              {ModalResult: 1, test: window id} when it
///                              closed and the exam's test window opened.
///                              An exam without questions closes the dialog
///                              and answers with the builder's box.
/// state: {caption, btnOKCaption, width, fontSize, activePage,
///         pages: [caption], rows: StylePanelsToJson, ranges: [{id, caption,
///         checked}], lvSubjectRange / lvSourceRange: {column, columnWidth,
///         items: [{caption, checked}]}, error: text of a preparing error
///         (absent when none)}
/// The score settings dialog's operations (apiUserSetting) are registered
/// together with these.
void RegisterSimulateExamOperations(TApiRegistry& Registry);

/// The fourteen rows: [{n, visible, tag, left, top, width, height,
/// lblStyleF: {caption, left, top}, edtStyle: {text, left, width, height},
/// lblStyleB: {caption, left, top}}].
nlohmann::json StylePanelsToJson(const TStylePanels& Rows);
/// Puts the argument "edtStyle" (14 texts, null for an untouched hidden row)
/// into the edits; EApiBadRequest when it is not such a list.
void ReadStyleEdits(const TApiContext& Ctx, TStylePanels& Rows);
