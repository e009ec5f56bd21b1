// apiReportTestError: the operations of the error report list's view.
#pragma once

#include "browser/clsApi.h"

/// OpenErrorReportList {}             -> {window}: the entry of
///   "[reporttesterror]"; opens the list (its args are its state).
/// reportTestError.state {window}     -> state
/// reportTestError.reportOne {window, row}
///   -> {ask: question} when the row was sent before: the view asks and
///      calls reportOneSend; else sends at once -> {state}.
/// reportTestError.reportOneSend {window, row, send} -> {state}
/// reportTestError.reportAll {window} -> asks "要反馈全部数据吗？..."; Yes runs
///   reportTestError.reportAllYes {window}, which sends and says the summary.
/// reportTestError.delete {window, row} -> asks "要删除此条数据吗？"; Yes runs
///   reportTestError.deleteYes {window, row}.
/// reportTestError.edit {window, row} -> {window: the entry dialog's id};
///   the dialog's OK is reportTestError.editok {window: dialog,
///   mmoRightAnswer, mmoOtherError}, which closes it.
/// reportTestError.export {window}    -> {FileName: proposed name}
/// reportTestError.exportTo {window, FileName} -> {FileName}; says where the
///   file is; a bad path answers "info" and the dialog stays.
/// row: the selected row's index, -1 for none.
/// state: {caption, columns: [{caption, width}], rows: [[6 texts]],
///         itemIndex, captions: {control: text}}
void RegisterReportTestErrorOperations(TApiRegistry& Registry);
