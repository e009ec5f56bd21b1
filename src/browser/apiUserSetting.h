// apiUserSetting: the operations of the score settings dialog's view
// (frmUserSetting.js).
#pragma once

#include "browser/clsApi.h"

/// OpenUserSetting {}     -> {window}: the entry of "[usersetting]"; opens the
///                           dialog with every style's score (args: {caption,
///                           width, pages, activePage, btnSetHTMLCaption, rows:
///                           StylePanelsToJson, fontSize, error?}).
/// userSetting.ok {window, edtStyle: [14 texts]}
///                        -> {ModalResult: 1, changed: number of styles
///                           stored}; a refused score answers with its box
///                           and the dialog stays open.
/// "考试界面设置..." opens the display settings dialog through its own
/// operations (setHTMLSetting.open).
void RegisterUserSettingOperations(TApiRegistry& Registry);
