// apiGetTestError: the operations of the error entry dialog's view.
#pragma once

#include <string>

#include "browser/clsApi.h"

/// getTestError.report {AllTestID, Answer}                      -> {window}
///   ReportErrorFromTest: opens the entry dialog for the question (with the
///   texts of its earlier report, if any).
/// getTestError.ok {window, mmoRightAnswer, mmoOtherError}      -> {ModalResult: 1}
///   Checks, stores the report, closes the dialog and shows "数据保存成功。".
///   With both texts empty it answers with "请填写..." ("info") and the
///   dialog stays open.
/// 取消 closes the view, which forgets the window (form.close); nothing is stored.
void RegisterGetTestErrorOperations(TApiRegistry& Registry);

/// ReportErrorFromTest from inside another operation (the test window's
/// "[ReportError]" link): opens the entry dialog; returns its window id.
std::string OpenErrorEntryFromTest(TApiContext& Ctx, int AllTestID, const std::string& Answer);
